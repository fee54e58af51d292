// JSON entry points of the FCoE statistics of a converged port.
#ifndef AGENT_LIB_CNAFCOESTATS_H
#define AGENT_LIB_CNAFCOESTATS_H

#include <json/json.h>

#include "AgtLibExport.h"

AGT_JSON_ENTRY_POINTS_BEGIN
// {"indexStr": FCoE MAC or port WWN} -> the FCoE counter rows; or the error
// object of ErrorBadMac (56), ErrorBadWwn (52) or ErrorFetchFcoeStats (2502).
Json::Value getDynamicFcoeStatistics(const Json::Value &request);
// {"indexStr"} -> {"status": 0}; or ErrorBadMac (56), ErrorBadWwn (52) or
// ErrorResetFcoeStats (2503).
Json::Value resetFcoeStatistics(const Json::Value &request);
AGT_JSON_ENTRY_POINTS_END

#endif
