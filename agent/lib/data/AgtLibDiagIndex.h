// What the diagnostics data layer shares between its units: the handle
// lookups by index string and the filling of the user's text buffer.
#ifndef AGENT_LIB_AGTLIBDIAGINDEX_H
#define AGENT_LIB_AGTLIBDIAGINDEX_H

#include <string>

#include "AgtLibDiag.h"
#include "qvtl_types.h"

// The index string as the lookups take it: the text itself, or "" (which
// names nothing) when it does not fit the 32-character buffer the tests
// copy it into.
std::string agtDiagIndex(const std::string &indexStr);

// The handle of the port an index string names: for 17 characters the
// port's first FC or FCoE function, else (when ethFallback) its Ethernet
// function; for other texts the port WWN's function. Null when none. The
// caller holds the inventory's read side while it uses the handle.
qvtl_t *agtDiagPortHandle(const std::string &indexStr, bool ethFallback);

// Writes text into the buffer's output, cut to at most `bound` - 1 of its
// characters and terminated. A null buffer is left alone.
void agtDiagSetText(hbaFcDiagInfo_t *info, const std::string &text, size_t bound = 1024);

#endif
