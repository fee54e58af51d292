// What the Ethernet and CNA entry points share: reading and checking the
// request's "mac".
#ifndef AGENT_LIB_CNAENTRY_H
#define AGENT_LIB_CNAENTRY_H

#include <json/json.h>

#include <string>

#include "AgtLibCommon.h"
#include "AgtLibLog.h"
#include "HbaAgentError.h"
#include "JsonValues.h"

// Reads the request's "mac" as text into `mac` (a missing member reads "").
// When validateMAC refuses it, logs "mac %s is not in proper format" at
// `level`, writes ErrorBadMac into `result` and returns false. A "mac" that
// is not text throws JsonConversionError, as every request member does.
inline bool cnaRequestMac(const Json::Value &request, Json::Value &result, std::string &mac,
                          AgtLogLevel level = AGT_LOG_WARN)
{
    mac = jsonText(jsonMember(request, "mac"));
    if (validateMAC(mac) != 0) {
        AGT_LOG(level, "mac %s is not in proper format", mac.c_str());
        updateErrorDetails(ErrorBadMac(), result);
        return false;
    }
    return true;
}

#endif
