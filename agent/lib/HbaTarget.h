// JSON entry points of remote ports, their LUNs and IO-latency profiles.
// Each takes the request object and returns the result, or the error object
// {"error": {...}}; none throws. Every query runs on virtual fabric 0.
#ifndef AGENT_LIB_HBATARGET_H
#define AGENT_LIB_HBATARGET_H

#include <string>

#include <json/json.h>

#include "AgtLibExport.h"
#include "AgtLibTarget.h"

AGT_JSON_ENTRY_POINTS_BEGIN
// {"pPortWwn", "lPortWwn"} -> [{"remotePortWwn"}...], null when none;
// ErrorBadWwn (52), ErrorFetchRPort (1302).
Json::Value getAllRemotePorts(const Json::Value &request);

// {"pPortWwn", "lPortWwn", "rPortWwn"} -> {"deviceData", "fcpimProperties"
// (null when the nexus cannot be read), "lunList", "resultLogList"};
// ErrorBadWwn (52), ErrorFetchRPort (1302).
Json::Value getCompleteRemotePort(const Json::Value &request);

// {"pPortWwn", "lPortWwn", "rPortWwn"} -> the short LUN list, null when
// there is none; ErrorBadValue (50), ErrorFetchLUN (1402).
Json::Value getAllLunsByRemotePort(const Json::Value &request);

// {"indexStr", "removedAdvancedIoProfiles", "addedAdvancedIoProfiles"}:
// removals, then additions -> {"status": 0}; 50, 52, 54, 56, 1310, 1311.
Json::Value setAdvIoProfile(const Json::Value &request);

// {"indexStr", optional "lPortWwn", "rPortWwn", "lunId" (array)}: clears or
// stops profiles at the deepest level named -> {"status": 0}; 50, 52, 56,
// 1312 (with the data layer's text).
Json::Value clearAdvIoProfile(const Json::Value &request);

// {"indexStr"} -> the configured profiles, null when none; 52, 56, 1309.
Json::Value getAdvIoProfile(const Json::Value &request);

// {"indexStr", optional "lPortWwn", "rPortWwn", "lunId", "endLunRange"}:
// resets the data at the deepest level named -> {"status": 0}; 50, 52, 56,
// 1312.
Json::Value resetDataForAdvIoProf(const Json::Value &request);

// The IO-profile data of a physical port, logical port, nexus or LUN ->
// {"fcpimIoCompletionData", "fcpimIoData", "fcpimTotalIoLatencyAvg",
// "scsiStatsData"}; ErrorBadWwn (52), ErrorBadValue (50: a "lunId" that is
// no LUN text, nothing sent), ErrorFetchFcpimIopStats (1308, with the
// status text as message).
Json::Value getDynamicAdvancedIoDataAtPPort(const Json::Value &request);
Json::Value getDynamicAdvancedIoDataAtLPort(const Json::Value &request);
Json::Value getDynamicAdvancedIoDataAtRPort(const Json::Value &request);
Json::Value getDynamicAdvancedIoDataAtLun(const Json::Value &request);
// The same as getDynamicAdvancedIoDataAtRPort.
Json::Value getDynamicFcpimIopStatistics(const Json::Value &request);
AGT_JSON_ENTRY_POINTS_END

// Exported only under their C++ symbol names, which the daemon does not bind.
// Reads its three members and returns null.
Json::Value getCompleteRemotePortByVF(const Json::Value &request);
// Reads the IO-profile data at `level` (0-3) and builds the result of the
// data entry points.
Json::Value getDynamicAdvancedIoData(const std::string &pwwn, const std::string &lpwwn,
                                     const std::string &rpwwn, const std::string &lun,
                                     qvtj_io_profile_data_at_t level);

#endif
