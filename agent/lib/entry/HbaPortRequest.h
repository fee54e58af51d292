// Checks of request texts shared by the port entry points.
#ifndef AGENT_LIB_HBAPORTREQUEST_H
#define AGENT_LIB_HBAPORTREQUEST_H

#include <string>

// True when `text` may be written into the adapter's configuration file as a
// name: at most maxLength characters, no control character, no '"' or ';',
// and none of `alsoRefused`.
bool agtIsStorableName(const std::string &text, size_t maxLength, const char *alsoRefused = "");

// Longest port alias and virtual-port symbolic name the driver fields hold.
const size_t kAgtMaxAliasLength = 63;
const size_t kAgtMaxSymbolicNameLength = 127;

#endif
