// The firmware counters of the PCI function (IOC) behind a port, group by
// group.
#ifndef AGENT_LIB_AGTLIBFIRMWARESTATS_H
#define AGENT_LIB_AGTLIBFIRMWARESTATS_H

#include <string>

#include <json/json.h>

// Appends the firmware rows of the function the index string names (MAC
// first, Ethernet function as fallback): IOC rows; unless Ethernet, IOC FC
// rows, the initiator and/or target IO rows by the roles of the logical
// ports of virtual fabric 0, the port rows, and the aggregate-port and trunk
// rows of a trunked port; then the chip-module, MAC-module and Ethernet
// send/receive rows on the converged chip. Returns 0, 1 when no port
// matches, else the failing status (rows already appended stay).
extern "C" int adapter_getDynamicFirmwareStatistics(std::string indexStr, Json::Value &rows);
// The same, saying through *portFound whether a port matched, so that a
// driver status of 1 is not taken for a missing port.
int agtReadFirmwareStatistics(const std::string &indexStr, Json::Value &rows, bool *portFound);
// Clears the firmware counters: 1 when no port matches, else the status.
extern "C" int adapter_resetFirmwareStatistics(const char *indexStr);

#endif
