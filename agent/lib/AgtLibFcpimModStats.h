// Statistics of the FCP initiator module of a PCI function: its IO counters
// with the throughput row and the counters kept over deleted nexuses, alone
// or behind the function's IOC counters (the vHBA view).
#ifndef AGENT_LIB_AGTLIBFCPIMMODSTATS_H
#define AGENT_LIB_AGTLIBFCPIMMODSTATS_H

#include <string>

#include <json/json.h>

#include "AgtLibExport.h"

AGT_EXPORTS_BEGIN

// Appends the module's IO rows, the throughput row and the deleted-nexus
// rows of the FC or FCoE function the index string names (17 characters: a
// MAC, with no Ethernet fallback; else the first 23 characters of a port
// WWN). Returns 0, -4 when no port matches, else the failing status (rows
// already appended stay).
int hba_getDynamicFcpimModStatistics(std::string indexStr, Json::Value &rows);
// Clears the module's counters: -4, else the status.
int hba_resetStatisticsForFcpimMod(const char *indexStr);

// Appends the IOC rows, then the module rows as above, of the function with
// port WWN `portWwn`. Returns 0, -4 when none has it, else the failing
// status (earlier rows stay).
int hba_getDynamicvHBAStatistics(char *portWwn, Json::Value &rows);
// Clears the IOC counters and then the module's counters; both are always
// tried. Returns -4, else the first non-zero status, else 0.
int hba_resetvHBAStatistics(char *portWwn);

AGT_EXPORTS_END

#endif
