// The JSON entry point of the adapter flash update (AgtLibFlashUpdate.h).
#ifndef AGENT_LIB_HBAFLASHUPDATE_H
#define AGENT_LIB_HBAFLASHUPDATE_H

#include <json/json.h>

#include "AgtLibExport.h"
#include "AgtLibFlashUpdate.h"

AGT_JSON_ENTRY_POINTS_BEGIN
Json::Value adapterUpdateFlash(const Json::Value &request);
AGT_JSON_ENTRY_POINTS_END

#endif
