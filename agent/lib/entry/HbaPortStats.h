// JSON entry points of the port statistics: the plain port counters, and the
// reads and resets of the port, QoS, virtual-port, logical-port, fabric,
// authentication, firmware and vHBA counters.
#ifndef AGENT_LIB_HBAPORTSTATS_H
#define AGENT_LIB_HBAPORTSTATS_H

#include <json/json.h>

#include "AgtLibExport.h"

AGT_JSON_ENTRY_POINTS_BEGIN
// {"indexStr"} -> twenty link counters as decimal texts; or the error object
// of ErrorBadMac (56), ErrorBadWwn (52) or ErrorFetchPortStats (1107).
Json::Value getPortStatistics(const Json::Value &request);

// Each read answers an array of {"id", "name", "value"} rows (null when
// there are none), each reset {"status": 0}; or an error object (the
// members, checks and codes are in the table of HbaPortStats.cpp).
Json::Value getDynamicPortStatistics(const Json::Value &request);
Json::Value resetStatisticsForPort(const Json::Value &request);
Json::Value getDynamicQosStatistics(const Json::Value &request);
Json::Value resetStatisticsForQos(const Json::Value &request);
Json::Value getDynamicVPortStatistics(const Json::Value &request);
Json::Value resetStatisticsForVPort(const Json::Value &request);
Json::Value getDynamicLogicalPortStatistics(const Json::Value &request);
Json::Value resetStatisticsForLPort(const Json::Value &request);
Json::Value getDynamicFabricStatistics(const Json::Value &request);
Json::Value resetStatisticsForFabric(const Json::Value &request);
Json::Value getDynamicPortAuthStatistics(const Json::Value &request);
Json::Value resetStatisticsForPortAuth(const Json::Value &request);
Json::Value getDynamicFirmwareStatistics(const Json::Value &request);
Json::Value resetFirmwareStatistics(const Json::Value &request);
Json::Value getDynamicvHBAStatistics(const Json::Value &request);
Json::Value resetvHBAStatistics(const Json::Value &request);
AGT_JSON_ENTRY_POINTS_END

#endif
