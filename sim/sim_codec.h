#ifndef QVTSIM_CODEC_H
#define QVTSIM_CODEC_H

// Field codecs of the simulator: texts of the state into record fields, WWN
// and MAC texts into their binary form, and the one hex codec the state, the
// journal and the flash use.

#include <json/json.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qvtsim {

// Copies a text value into `dst` (at most cap-1 bytes, always terminated);
// `fallback` when the value is not a text.
void put_text(char *dst, size_t cap, const Json::Value &v, const char *fallback = "");
// "aa:bb:...:hh" as the 8 wire-order bytes of a WWN; 0 when not a WWN text.
uint64_t wwn_of(const Json::Value &v);
// "aa:bb:cc:dd:ee:ff" into `out`; zeros when not a MAC text.
void mac_of(const Json::Value &v, uint8_t out[6]);
// A number, or a number text ("0x0B21"); `fallback` for anything else.
uint32_t uint_of(const Json::Value &v, uint32_t fallback);

// Lower-case hex of `len` bytes, and appending it to `out`.
std::string to_hex(const void *data, size_t len);
void append_hex(std::string &out, const void *data, size_t len);
// The bytes of a hex text; an odd last digit and non-hex digits read as 0.
std::vector<uint8_t> from_hex(const std::string &text);

// "0xC008C201": the key of a command code in forced-result tables.
std::string code_key(uint32_t code);

}  // namespace qvtsim

#endif
