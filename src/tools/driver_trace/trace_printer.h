// Turns trace rings and firmware logs into text.
#pragma once

#include <cstdint>
#include <ostream>

#include "trace_filemaps.h"
#include "trace_input.h"

namespace qvttrc {

// Prints one ring: its header, then its records from the walk's start up to
// (not including) tail, or the garbage line when head, tail or ntrc cannot
// describe a walk inside the ring. ring holds the 32-byte header and capacity
// records, in little-endian order. Reads nothing outside those bytes. Returns 0.
int print_traces(const uint8_t *ring, uint32_t capacity, const TraceFileMaps &maps,
                 std::ostream &out);

// Prints the firmware-log section at section_offset of in: per ring in use
// its pair's timestamp, the ring and a separator. Returns 0, or -1 when the
// section header cannot be read or has a bad signature, or a ring is cut
// short; what was printed before that stays printed.
int print_fw_log_traces(TraceInput &in, uint64_t section_offset, const TraceFileMaps &maps,
                        std::ostream &out);

// Prints a whole trace file: a firmware log when the low 32 bits of its size
// are 131072, else a trace dump (one ring, swapped to little-endian when its
// head or tail reads out of range). A corrupted firmware-log section is
// reported on err and the other section still printed. Returns 0.
int print_trace_file(TraceInput &in, const TraceFileMaps &maps, std::ostream &out,
                     std::ostream &err);

}  // namespace qvttrc
