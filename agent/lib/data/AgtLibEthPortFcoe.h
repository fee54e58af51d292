// The FCoE function of a converged port, enabled or disabled as a whole
// (part of the Ethernet data layer; the FCoE port entry points use it).
#ifndef AGENT_LIB_AGTLIBETHPORTFCOE_H
#define AGENT_LIB_AGTLIBETHPORTFCOE_H

#include <list>
#include <string>

// Enables or disables the FCoE function named by indexStr (a port WWN of 23
// characters or an FCoE MAC of 17, already checked by the caller). Returns
// the command's status ("portStatus:" and its text listed on failure); -1
// for a null text; -4 for another length or when no function matches
// (nothing listed).
int cna_setFcoePort(const char *indexStr, bool enableFcoePort, std::list<std::string> &errStrings);

// Whether indexStr (as above) names an FC or FCoE function; nothing is sent.
bool cna_hasFcoePort(const char *indexStr);

#endif
