// The adapter JSON entry points: the summary of all adapters, one adapter's
// description, the boot-code version on its flash, and the index strings and
// ids by which adapters and ports are named.
#ifndef AGENT_LIB_HBAADAPTER_H
#define AGENT_LIB_HBAADAPTER_H

#include <json/json.h>

#include <string>

#include "AgtLibExport.h"

typedef struct _advAdapterInfo_s {
    char flashBiosVersion[64];
} advAdapterInfo_t;

// 0 and the boot-code version of the adapter named by indexStr; -1 for a
// null argument; -3 when no adapter matches. A failed read is only logged.
int hba_getAdvAdapterData(const char *indexStr, advAdapterInfo_t *info);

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
