// JSON entry points of the remote-port, initiator-target nexus and FCP
// initiator module statistics.
#ifndef AGENT_LIB_HBATARGETSTATS_H
#define AGENT_LIB_HBATARGETSTATS_H

#include <json/json.h>

#include "AgtLibExport.h"

AGT_JSON_ENTRY_POINTS_BEGIN
// Reads answer an array of {"id", "name", "value"} rows (null when there are
// none), resets {"status": 0}; or an error object (the members, checks and
// codes are in the table of HbaTargetStats.cpp).
Json::Value getDynamicRPortStatistics(const Json::Value &request);
Json::Value resetStatisticsForRPort(const Json::Value &request);
Json::Value getDynamicFcpimStatistics(const Json::Value &request);
Json::Value resetStatisticsForFcpim(const Json::Value &request);
Json::Value getDynamicFcpimModStatistics(const Json::Value &request);
Json::Value resetStatisticsForFcpimMod(const Json::Value &request);
AGT_JSON_ENTRY_POINTS_END

#endif
