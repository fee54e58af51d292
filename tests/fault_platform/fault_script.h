// A script of faults in the drivers' replies, as the fault platform library
// (fault_platform.cpp) applies them: which reply of which kind of call, which
// part of it, and what happens to its bytes.
//
// Encoding, at the front of a fuzz input: one byte whose low three bits give
// the number of rules (0 to 7), then six bytes per rule:
//   0  part (low three bits, Part below); bit 3 set: `which` is a code byte
//      (the command number of a driver command, the CDB opcode of a SCSI
//      command, the vendor number or first request byte of a bsg request, the
//      ethtool command) and the rule strikes every such call; clear: `which`
//      counts calls of the part's kind from the script's start (commands,
//      file reads, link reads) and the rule strikes that one call
//   1  which
//   2  action (Action below, modulo its count)
//   3  offset, little-endian 16 bits, taken modulo the room of the part (for
//   4  the header part: which of the header's output fields)
//   5  value: the byte for byte actions; for wider ones its low four bits
//      pick a value class (value_of)
#ifndef TESTS_FAULT_PLATFORM_FAULT_SCRIPT_H
#define TESTS_FAULT_PLATFORM_FAULT_SCRIPT_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qvtfault {

enum class Part : uint8_t {
    record,        // a driver command's payload record as the driver wrote it
    header,        // the output fields of a SCSI generic or bsg header
    data,          // the data a pass-through brought back
    sense,         // the sense or response bytes of a pass-through
    file,          // the bytes a file read returned, or its count
    fail_command,  // the command fails with an errno (value picks it)
    fail_read,     // the read fails with an errno
    link,          // the text a link read returned, or its length
};

enum class Action : uint8_t {
    flip,
    set8,
    set16,
    set32,
    set64,
    length,
    count
};

struct Rule {
    Part part;
    bool by_code;
    uint8_t which;
    Action action;
    uint16_t offset;
    uint8_t value;
};

// The kind of call a part belongs to, counted separately.
enum class Kind : uint8_t {
    command,
    read,
    link
};
Kind kind_of(Part part);

// Parses the script at the front of `data` into `rules`; returns the bytes it
// took (a script cut short keeps the rules that are whole).
size_t parse(const uint8_t *data, size_t size, std::vector<Rule> *rules);

// The value of a wide action for a part whose room is `room` bytes: by the
// value byte's low four bits 0, 1, all ones, the largest and smallest signed
// numbers, the room, the room and one, twice the room, 0x10000, 64, 512,
// 4096, else the byte's high four bits.
uint64_t value_of(const Rule &rule, size_t room);

// Applies a byte action of `rule` to the `room` bytes at `bytes`; a wide
// value is stored little-endian at an offset where it fits (nothing when the
// room is narrower).
void strike(const Rule &rule, uint8_t *bytes, size_t room);

// Applies `rule` to one integer field `width` bytes wide; `room` is the size
// of what the field measures (for the value classes).
void strike_field(const Rule &rule, void *field, size_t width, size_t room);

// The errno a failing rule gives.
int errno_of(const Rule &rule);

}  // namespace qvtfault

#endif
