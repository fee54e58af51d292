// The guard every JSON entry point of the library runs its body in: nothing
// may throw across the library boundary, so any exception (a request member
// of the wrong type, a failed allocation) becomes the error object of
// ErrorBadValue (50) and is logged.
#ifndef AGENT_LIB_AGTLIBENTRY_H
#define AGENT_LIB_AGTLIBENTRY_H

#include <exception>

#include <json/json.h>

#include <string>

#include "AgtLibCommon.h"
#include "AgtLibLog.h"
#include "HbaAgentError.h"

// Returns body() or, when it throws, a fresh result holding only the
// ErrorBadValue object. `name` is the entry point's name, for the log line.
template <typename Body>
Json::Value agtGuardedEntry(const char *name, Body body) noexcept
{
    try {
        try {
            return body();
        } catch (const std::exception &e) {
            AGT_LOG(AGT_LOG_ERROR, "%s: bad request: %s", name, e.what());
        } catch (...) {
            AGT_LOG(AGT_LOG_ERROR, "%s: bad request", name);
        }
        Json::Value result;
        updateErrorDetails(ErrorBadValue(), result);
        return result;
    } catch (...) {
        // Even the error object could not be built (no memory): answer null.
        return Json::Value();
    }
}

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
