// The JSON entry point of an adapter's PCI-function layouts.
#ifndef AGENT_LIB_HBAPCIFN_H
#define AGENT_LIB_HBAPCIFN_H

#include <json/json.h>

#include <list>

#include "AgtLibExport.h"
#include "AgtLibPciFn.h"

// Appends one object per record to `value`, which becomes an array.
void getPciFnObj(const std::list<adapterPciFnInfo_t> &list, Json::Value &value);

AGT_JSON_ENTRY_POINTS_BEGIN
// {"indexStr"} -> {"activePciFunctions", "configuredPciFunctions"}: arrays,
// or null for a layout without functions. ErrorBadMac or ErrorBadWwn for a
// malformed index, ErrorAdapterPciFn when no adapter matches.
Json::Value getAdapterPciFnData(const Json::Value &request);
AGT_JSON_ENTRY_POINTS_END

#endif
