// The guard every JSON entry point of the library runs its body in: nothing
// may throw across the library boundary, so any exception (a request member
// of the wrong type, a failed allocation) becomes the error object of
// ErrorBadValue (50) and is logged. The core's own entry points (start and
// stop) use it as the entry layer's do.
#ifndef AGENT_LIB_AGTLIBGUARD_H
#define AGENT_LIB_AGTLIBGUARD_H

#include <exception>

#include <json/json.h>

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

#endif
