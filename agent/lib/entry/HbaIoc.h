// JSON entry points of the IOC statistics.
#ifndef AGENT_LIB_HBAIOC_H
#define AGENT_LIB_HBAIOC_H

#include <json/json.h>

#include "AgtLibExport.h"

AGT_JSON_ENTRY_POINTS_BEGIN
// {"pwwn": WWN text} -> the dynamic-statistics array of the IOC counters, or
// the error object of ErrorBadWwn (52) or ErrorFetchIocStats (1801).
Json::Value getDynamicIocStatistics(const Json::Value &request);
// {"pwwn": WWN text} -> {"status": 0}, or the error object of ErrorBadWwn (52)
// or ErrorResetIocStats (1802).
Json::Value resetStatisticsForIoc(const Json::Value &request);
AGT_JSON_ENTRY_POINTS_END

#endif
