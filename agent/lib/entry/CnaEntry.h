// What the Ethernet and CNA entry points share: reading and checking the
// request's "mac", and the entry points that read or reset counters by it.
#ifndef AGENT_LIB_CNAENTRY_H
#define AGENT_LIB_CNAENTRY_H

#include <json/json.h>

#include <list>
#include <string>

#include "AgtLibCommon.h"
#include "AgtLibEntry.h"
#include "AgtLibLog.h"
#include "FixedText.h"
#include "HbaAgentError.h"
#include "JsonValues.h"

// Reads the request's "mac" as text into `mac` (a missing member reads "").
// When validateMAC refuses it, logs "mac %s is not in proper format" at
// `level`, writes ErrorBadMac into `result` and returns false. A "mac" that
// is not text throws JsonConversionError, as every request member does.
inline bool cnaRequestMac(const Json::Value &request, Json::Value &result, std::string &mac,
                          AgtLogLevel level = AGT_LOG_WARN)
{
    const auto req =
        agtReadRequest(request, {agtMacField("mac", "mac %s is not in proper format", level)});
    mac = req[0].text;
    if (!req.ok())
        result["error"_key] = req.error["error"_key];
    return req.ok();
}

// As above, the checked text copied into the caller's MAC field.
inline bool cnaRequestMac(const Json::Value &request, Json::Value &result, char (&mac)[18])
{
    std::string text;
    if (!cnaRequestMac(request, result, text))
        return false;
    agtCopyText(mac, text);
    return true;
}

// One counter read entry point over `read`; a failure logs "<name> returned
// error: %d" (when `name` is given) and writes `Error` over the null result.
template <typename Error, typename Read>
Json::Value cnaReadByMac(const char *entry, const char *name, const Json::Value &request, Read read)
{
    return agtGuardedEntry(entry, [&] {
        Json::Value result;
        char mac[18];
        if (!cnaRequestMac(request, result, mac))
            return result;
        Json::Value rows;
        const int rc = read(mac, rows);
        if (rc != 0) {
            if (name)
                AGT_LOG(AGT_LOG_WARN, "%s returned error: %d", name, rc);
            updateErrorDetails(Error(), result);
            return result;
        }
        return rows;
    });
}

// One reset entry point over `reset`, which may list failure texts; on
// failure logs "<name> returned error: %d" and writes `Error`, with the list
// in brackets when `withList`.
template <typename Error, typename Reset>
Json::Value cnaResetByMac(const char *entry, const char *name, const Json::Value &request,
                          bool withList, Reset reset)
{
    return agtGuardedEntry(entry, [&] {
        Json::Value result;
        char mac[18];
        if (!cnaRequestMac(request, result, mac))
            return result;
        std::list<std::string> errors;
        const int rc = reset(mac, errors);
        if (rc != 0) {
            AGT_LOG(AGT_LOG_WARN, "%s returned error: %d", name, rc);
            Error error;
            if (withList)
                error.appendErrorString(getFormatedErrorString(errors));
            updateErrorDetails(error, result);
            return result;
        }
        result["status"_key] = 0;
        return result;
    });
}

#endif
