// IOC statistics of the data layer: the driver's IOC counters of the PCI
// function behind a port WWN or an Ethernet MAC, as a dynamic-statistics array.
#ifndef AGENT_LIB_AGTLIBIOC_H
#define AGENT_LIB_AGTLIBIOC_H

#include <json/json.h>

// Appends the IOC counters of the function with port WWN `portWwn` to `out`.
// Returns 0; 1 when no function has that WWN; else the access library's
// status. On failure `out` is left untouched.
int hba_getIocStatistics(const char *portWwn, Json::Value &out);

// Resets the IOC counters of the function with port WWN `portWwn`. Returns 0;
// -4 when no function has that WWN; else the access library's status.
int hba_resetStatisticsForIoc(const char *portWwn);

// As hba_getIocStatistics for the Ethernet function with MAC `mac`; -4 when
// no Ethernet function has it.
int cna_getEthIocStatistics(const char *mac, Json::Value &out);

// Resets the IOC counters of the Ethernet function with MAC `mac`. Returns
// 0; -4 when no Ethernet function has it; else the access library's status.
int cna_resetIocEthStatistics(const char *mac);

#endif
