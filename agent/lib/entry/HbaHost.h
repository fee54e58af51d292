// JSON entry points for the host and its clock, and the version text.
#ifndef AGENT_LIB_HBAHOST_H
#define AGENT_LIB_HBAHOST_H

#include <json/json.h>

#include "AgtLibExport.h"

// The agent's version number, and the full version text with the build
// date and time.
#define QVTJ_AGENT_VERSION "3.2.1.0"

AGT_JSON_ENTRY_POINTS_BEGIN
// The host description: twelve string members; ErrorHost (100) on failure.
Json::Value getHost(const Json::Value &request);
// The current time in seconds since the epoch, as a bare number.
Json::Value getServerTime(const Json::Value &request);
// The version text, owned by the library and never changed.
char *get_agt_version(void);
AGT_JSON_ENTRY_POINTS_END

#endif
