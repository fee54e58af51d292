// vNIC statistics of the data layer: the counters of the Ethernet function
// that owns a MAC, as dynamic-statistics rows (written by AgtLibVnicRows.h),
// their six graph sums, and their reset.
#ifndef AGENT_LIB_AGTLIBVNICSTATS_H
#define AGENT_LIB_AGTLIBVNICSTATS_H

#include <list>
#include <string>

#include <json/json.h>

#include "AgtLibVnicRows.h"

// Appends the IOC statistics rows, then the vNIC rows, of the function of
// `mac`. Returns 0, -4, or the status of the IOC statistics read (nothing
// appended then). A failed vNIC read shows the zeros of a cleared record.
int cna_getvNICStatistics(const char *mac, Json::Value &out);

// Appends the six graph rows of the function of `mac`. Returns 0 or -4.
int cna_getvNICStatisticsForGraph(const char *mac, Json::Value &out);

// Clears the vNIC counters of the function of `mac`. Returns 0, -4 (nothing
// listed) or the status, whose text goes to `errors`.
int cna_resetvNICStatistics(const char *mac, std::list<std::string> &errors);

#endif
