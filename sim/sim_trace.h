#ifndef QVTSIM_TRACE_H
#define QVTSIM_TRACE_H

// The trace rings the simulated drivers deliver through their debugfs files
// (drvtrc, fwtrc, fwsave): one ring of 4096 16-byte records behind a 32-byte
// header, 65568 bytes, in host byte order, as the drivers' debug files give
// them and the trace decoder reads them.

#include <cstdint>
#include <string>

namespace qvtsim {

enum class TraceFile {
    driver,
    firmware,
    firmware_saved
};

// The trace a debugfs file name holds ("drvtrc", "fwtrc", "fwsave"); false
// for any other name.
bool trace_file_of(const std::string &leaf, TraceFile &kind);

// The ring of `kind` for a function of the FC driver ("qvt") or of the
// Ethernet driver (`ethernet_driver`): a few records of that driver's or of
// the firmware's source files, written from index 0 (head 0, tail after the
// last one). `ticks` goes into the header (the reads so far); `stopped` marks
// a driver trace that was switched off.
std::string trace_ring(TraceFile kind, bool ethernet_driver, uint32_t ticks, bool stopped);

}  // namespace qvtsim

#endif
