// Filling the port records' fixed-size text fields: bounded copies that
// always terminate inside the field, whatever the source.
#ifndef AGENT_LIB_AGTLIBPORTTEXT_H
#define AGENT_LIB_AGTLIBPORTTEXT_H

#include <cstddef>
#include <cstring>

#include "AgtLibCommon.h"
#include "qvt_defs.h"

// Copies at most srcCap bytes of src (which need not be terminated inside
// them) into dst, cut to fit and terminated. A null src gives "".
template <size_t N>
void agtCopyText(char (&dst)[N], const char* src, size_t srcCap = N)
{
    size_t n = src != nullptr ? strnlen(src, srcCap) : 0;
    if (n > N - 1)
        n = N - 1;
    if (n)
        memcpy(dst, src, n);
    dst[n] = '\0';
}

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

#endif
