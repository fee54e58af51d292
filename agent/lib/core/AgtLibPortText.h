// Filling the port records' fixed-size text fields: bounded copies that
// always terminate inside the field, whatever the source (agtCopyText from
// FixedText.h for text, the formatters below for WWNs and MACs).
#ifndef AGENT_LIB_AGTLIBPORTTEXT_H
#define AGENT_LIB_AGTLIBPORTTEXT_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "AgtLibCommon.h"
#include "FixedText.h"
#include "qvt_defs.h"

template <size_t N>
void agtWwnText(char (&dst)[N], wwn_t wwn)
{
    wwn_to_str(wwn, dst, static_cast<int>(N));
}

template <size_t N>
void agtMacText(char (&dst)[N], mac_t mac)
{
    mac_to_str(mac, dst, static_cast<int>(N));
}

// `none` for no class; else "Class-1 ", "Class-2 ", "Class-3 " for each
// class bit set, in that order.
inline std::string agtClassOfServiceText(uint32_t mask, const char *none)
{
    if (mask == 0)
        return none;
    std::string s;
    if (mask & 2)
        s += "Class-1 ";
    if (mask & 4)
        s += "Class-2 ";
    if (mask & 8)
        s += "Class-3 ";
    return s;
}

#endif
