// What every JSON entry point of the library shares: the guard it runs its
// body in (AgtLibGuard.h) and the checks of the request's members.
#ifndef AGENT_LIB_AGTLIBENTRY_H
#define AGENT_LIB_AGTLIBENTRY_H

#include <json/json.h>

#include <string>

#include "AgtLibCommon.h"
#include "AgtLibGuard.h"
#include "AgtLibLog.h"
#include "HbaAgentError.h"

// Checks an index string by the 17-character rule (a MAC, else a WWN); on a
// bad text logs it with macLog or wwnLog at `level`, writes ErrorBadMac or
// ErrorBadWwn into result and returns false. result is untouched otherwise.
inline bool checkIndexStr(const std::string &s, Json::Value &result, const char *macLog,
                          const char *wwnLog, AgtLogLevel level = AGT_LOG_ERROR)
{
    if (s.size() == 17) {
        if (validateMAC(s) != 0) {
            AGT_LOG(level, macLog, s.c_str());
            updateErrorDetails(ErrorBadMac(), result);
            return false;
        }
    } else if (validateWWN(s) != 0) {
        AGT_LOG(level, wwnLog, s.c_str());
        updateErrorDetails(ErrorBadWwn(), result);
        return false;
    }
    return true;
}

#endif
