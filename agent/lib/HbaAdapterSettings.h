// What the console may change on a whole adapter: its alias, enabled state,
// personality and FC trunking; the trunk statistics (which have no data
// source) and the flash state. Each setting has a plain function that finds
// the adapter and calls the adapter access library, and a JSON entry point.
#ifndef AGENT_LIB_HBAADAPTERSETTINGS_H
#define AGENT_LIB_HBAADAPTERSETTINGS_H

#include <list>
#include <string>

#include <json/json.h>

#include "AgtLibExport.h"

typedef struct _dynamicStats_s {
    int id;
    std::string name;
    std::string value;
} dynamicStats_t;

AGT_EXPORTS_BEGIN

// 0; -1 when either argument is null; -3 when no adapter matches; the
// access library's last status when it refused the name (which then stays
// as it was wherever the refusal happened first).
int hba_setAdapterAlias(const char *indexStr, const char *alias);
// 0, or the failed call's status with its text in errStr; -1 for a null
// index; -3 when no adapter matches (errStr untouched).
int hba_setAdapterState(const char *indexStr, bool enable, std::string &errStr);
// 0, or the failed call's status with its text in errStr; -1 for an empty
// index, -3 when no adapter matches (both with a text in errStr).
int hba_setAdapterMode(const char *indexStr, const char *mode, std::string &errStr);
// 0, or the failed call's status with its text in errStr; -1 for a null index.
int hba_setFcTrunkingState(const char *indexStr, bool enable, std::string &errStr);
// Always 0: there is no data source, so nothing is added to the list.
int hba_getDynamicTrunkingStatistics(const char *indexStr, std::list<dynamicStats_t> &list);
// Always 0; does nothing.
int hba_resetTrunkingStatistics(const char *indexStr);
// True when the adapter's flash table reads and its first entry is good.
bool getAdapterFlashStatus(const char *indexStr);

AGT_EXPORTS_END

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
