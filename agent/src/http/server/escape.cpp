/*
 * Builds the escaped copy in a new string, one byte at a time, and leaves the input unchanged.
 */
#include "escape.h"

#include <cstdio>
#include <cstring>

std::string HTMLEscape(const std::string &text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string URLEncodePath(const std::string &path)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(path.size());
    // Unsigned, so that bytes from 0x80 up still index kHex within 0 to 15: 0xE9 becomes %E9.
    for (unsigned char c : path) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                     strchr("-._~/", c) != nullptr;
        // strchr also finds the terminating zero of its set, so a zero byte counts as plain above;
        // this test sends it to the %00 form.
        if (plain && c != '\0') {
            out += char(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}
