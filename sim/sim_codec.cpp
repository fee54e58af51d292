// Field codecs of the simulator.
#include "sim_codec.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace qvtsim {

void put_text(char *dst, size_t cap, const Json::Value &v, const char *fallback)
{
    const char *s = v.isString() ? v.asCString() : fallback;
    snprintf(dst, cap, "%s", s);
}

uint64_t wwn_of(const Json::Value &v)
{
    uint8_t b[8] = {0};
    if (v.isString()) {
        unsigned x[8] = {0};
        if (sscanf(v.asCString(), "%x:%x:%x:%x:%x:%x:%x:%x", &x[0], &x[1], &x[2], &x[3], &x[4],
                   &x[5], &x[6], &x[7]) == 8)
            for (int i = 0; i < 8; i++)
                b[i] = (uint8_t)x[i];
    }
    uint64_t w;
    memcpy(&w, b, sizeof w);
    return w;
}

void mac_of(const Json::Value &v, uint8_t out[6])
{
    memset(out, 0, 6);
    if (!v.isString())
        return;
    unsigned x[6] = {0};
    if (sscanf(v.asCString(), "%x:%x:%x:%x:%x:%x", &x[0], &x[1], &x[2], &x[3], &x[4], &x[5]) == 6)
        for (int i = 0; i < 6; i++)
            out[i] = (uint8_t)x[i];
}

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
    static const char digits[] = "0123456789abcdef";
    size_t at = out.size();
    out.resize(at + 2 * len);
    const uint8_t *p = static_cast<const uint8_t *>(data);
    for (size_t i = 0; i < len; i++) {
        out[at + 2 * i] = digits[p[i] >> 4];
        out[at + 2 * i + 1] = digits[p[i] & 15];
    }
}

std::string to_hex(const void *data, size_t len)
{
    std::string s;
    append_hex(s, data, len);
    return s;
}

std::vector<uint8_t> from_hex(const std::string &text)
{
    auto val = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        c = (char)(c | 0x20);
        return c >= 'a' && c <= 'f' ? c - 'a' + 10 : 0;
    };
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
