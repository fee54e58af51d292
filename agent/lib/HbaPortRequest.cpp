/*
 * Judges request texts by length and by character, leaving them unchanged.
 */
#include "HbaPortRequest.h"

#include <cctype>
#include <cstring>

bool agtIsLunText(const std::string &text)
{
    if (text.size() != 19)
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        // Passes 0000-0000-0000-0000: four groups of four hex digits, in either case.
        const bool separator = i == 4 || i == 9 || i == 14;
        if (separator ? text[i] != '-' : !isxdigit(static_cast<unsigned char>(text[i])))
            return false;
    }
    return true;
}

bool agtIsStorableName(const std::string &text, size_t maxLength, const char *alsoRefused)
{
    if (text.size() > maxLength)
        return false;
    for (char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        // The pointer alsoRefused must not be null, though it may be empty; an empty name passes.
        if (u < 0x20 || u == 0x7F || c == '"' || c == ';' || strchr(alsoRefused, c) != nullptr)
            return false;
    }
    return true;
}
