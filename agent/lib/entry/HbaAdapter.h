// The adapter JSON entry points: the summary of all adapters, one adapter's
// description, the boot-code version on its flash, and the index strings and
// ids by which adapters and ports are named.
#ifndef AGENT_LIB_HBAADAPTER_H
#define AGENT_LIB_HBAADAPTER_H

#include <json/json.h>

#include "AgtLibAdapterAttr.h"
#include "AgtLibExport.h"

AGT_JSON_ENTRY_POINTS_BEGIN
Json::Value getGlobalInfo(const Json::Value &request);
Json::Value getHbaByWwn(const Json::Value &request);
Json::Value getHbaByMac(const Json::Value &request);
Json::Value getAdvAdapterData(const Json::Value &request);
Json::Value getAllAdaptersIndexString(const Json::Value &request);
Json::Value getFcPhyPortIndicesByAdapter(const Json::Value &request);
Json::Value getEthPhyPortIndicesByAdapter(const Json::Value &request);
Json::Value getAdapterId(const Json::Value &request);
Json::Value getAdapterIdByPort(const Json::Value &request);
AGT_JSON_ENTRY_POINTS_END

#endif
