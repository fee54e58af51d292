// Field codecs of the simulator.
#include "sim_codec.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace qvtsim {

// snprintf cuts a long text and still terminates it: with cap 8, "abcdefghij" is stored as
// "abcdefg".
void put_text(char *dst, size_t cap, const Json::Value &v, const char *fallback)
{
    const char *s = v.isString() ? v.asCString() : fallback;
    snprintf(dst, cap, "%s", s);
}

namespace {

// Returns -1 for a non-digit, including the terminating zero, which lets the parser below stop at
// the end of the text.
int hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = (char)(c | 0x20);
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// "aa:bb:..." of exactly `n` bytes (one or two digits each) into `out`;
// false (out untouched) for anything else.
bool parse_colon_bytes(const Json::Value &v, uint8_t *out, size_t n)
{
    if (!v.isString())
        return false;
    const char *p = v.asCString();
    // Collects the bytes here first, so that a failure halfway leaves out untouched. Its size
    // limits n to 8.
    uint8_t b[8];
    for (size_t i = 0; i < n; i++) {
        int hi = hex_digit(*p);
        if (hi < 0)
            return false;
        p++;
        // The second digit is optional: "a:1b" gives 0x0A and 0x1B.
        int lo = hex_digit(*p);
        if (lo >= 0) {
            b[i] = (uint8_t)(hi << 4 | lo);
            p++;
        } else {
            b[i] = (uint8_t)hi;
        }
        // A colon must follow every byte but the last, and the text must end after that one, so
        // extra bytes are refused too.
        if (*p != (i + 1 < n ? ':' : '\0'))
            return false;
        p++;
    }
    memcpy(out, b, n);
    return true;
}

}  // namespace

// The copy keeps the text's byte order in memory, so the integer's numeric value depends on the
// host; treat it as eight bytes, not as a number.
uint64_t wwn_of(const Json::Value &v)
{
    uint8_t b[8] = {0};
    parse_colon_bytes(v, b, 8);
    uint64_t w;
    memcpy(&w, b, sizeof w);
    return w;
}

void mac_of(const Json::Value &v, uint8_t out[6])
{
    memset(out, 0, 6);
    parse_colon_bytes(v, out, 6);
}

// A negative number wraps, -1 giving 0xFFFFFFFF, and one that fits neither 32-bit type gives the
// fallback. Base 0 reads "0x0B21" as hex and "010" as octal 8. A text without a number gives 0,
// not the fallback.
uint32_t uint_of(const Json::Value &v, uint32_t fallback)
{
    if (v.isUInt())
        return v.asUInt();
    if (v.isInt())
        return (uint32_t)v.asInt();
    if (v.isString())
        return (uint32_t)strtoul(v.asCString(), nullptr, 0);
    return fallback;
}

void append_hex(std::string &out, const void *data, size_t len)
{
    // Two digits per table entry: one load per byte.
    static const struct Pairs {
        char t[256][2];
        Pairs()
        {
            static const char digits[] = "0123456789abcdef";
            for (int i = 0; i < 256; i++) {
                t[i][0] = digits[i >> 4];
                t[i][1] = digits[i & 15];
            }
        }
    } pairs;
    size_t at = out.size();
    out.resize(at + 2 * len);
    // Taken after the resize, which may move the string's buffer.
    char *dst = &out[at];
    const uint8_t *p = static_cast<const uint8_t *>(data);
    for (size_t i = 0; i < len; i++)
        memcpy(dst + 2 * i, pairs.t[p[i]], 2);
}

std::string to_hex(const void *data, size_t len)
{
    std::string s;
    append_hex(s, data, len);
    return s;
}

// Bad digits count as 0 instead of failing, so "1g" gives 0x10. The size is halved rounding down:
// "abc" gives the single byte 0xAB.
std::vector<uint8_t> from_hex(const std::string &text)
{
    auto val = [](char c) { return hex_digit(c) < 0 ? 0 : hex_digit(c); };
    std::vector<uint8_t> out(text.size() / 2);
    for (size_t i = 0; i < out.size(); i++)
        out[i] = (uint8_t)(val(text[2 * i]) << 4 | val(text[2 * i + 1]));
    return out;
}

std::string code_key(uint32_t code)
{
    char b[16];
    snprintf(b, sizeof b, "0x%08X", code);
    return b;
}

}  // namespace qvtsim
