// The JSON entry points over the adapter settings of AgtLibAdapterSettings.h:
// alias, enabled state, personality and FC trunking, the trunk statistics
// and the flash state.
#ifndef AGENT_LIB_HBAADAPTERSETTINGS_H
#define AGENT_LIB_HBAADAPTERSETTINGS_H

#include <json/json.h>

#include "AgtLibAdapterSettings.h"
#include "AgtLibExport.h"

AGT_JSON_ENTRY_POINTS_BEGIN
Json::Value setAdapterAlias(const Json::Value &request);
Json::Value setAdapterState(const Json::Value &request);
Json::Value setAdapterMode(const Json::Value &request);
Json::Value setFcTrunkingState(const Json::Value &request);
Json::Value getDynamicTrunkingStatistics(const Json::Value &request);
Json::Value resetTrunkingStatistics(const Json::Value &request);
Json::Value getFlashInfo(const Json::Value &request);
AGT_JSON_ENTRY_POINTS_END

#endif
