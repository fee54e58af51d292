/*
 * Accepts or refuses a name in one length check and one pass over its characters; an empty text
 * passes.
 */
#include "HbaPortRequest.h"

#include <cctype>
#include <cstring>

bool agtIsStorableName(const std::string &text, size_t maxLength, const char *alsoRefused)
{
    if (text.size() > maxLength)
        return false;
    for (char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        // The unsigned copy matters: a UTF-8 byte such as 0xC3 could be negative as a char and
        // fail the control-character test.
        if (u < 0x20 || u == 0x7F || c == '"' || c == ';' || strchr(alsoRefused, c) != nullptr)
            return false;
    }
    return true;
}
