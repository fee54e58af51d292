/*
 * Reads and resets the IOC counters of the port named by "pwwn". Both entry points follow one
 * path: agtReadRequest checks the WWN, the data layer is called with the checked text, and a
 * nonzero return becomes an error object. A malformed WWN ends the request before any data layer
 * call.
 */
#include "HbaIoc.h"

#include <string>

#include "AgtLibCommon.h"
#include "AgtLibEntry.h"
#include "AgtLibIoc.h"
#include "AgtLibLog.h"
#include "JsonValues.h"
#include "HbaAgentError.h"

Json::Value getDynamicIocStatistics(const Json::Value &request)
{
    return agtGuardedEntry("getDynamicIocStatistics", [&] {
        const auto req =
            agtReadRequest(request, {agtWwnField("pwwn", "wwn is not in proper format")});
        Json::Value result;
        // agtReadRequest has already built the error object, so it is passed on unchanged.
        if (!req.ok())
            return req.error;
        const std::string pwwn = req[0].text;
        // On failure nothing was appended, so the result is still null.
        if (hba_getIocStatistics(pwwn.c_str(), result) != 0) {
            AGT_LOG(AGT_LOG_WARN, "hba_getIocStatistics failed in getDynamicIocStatistics.");
            updateErrorDetails(ErrorFetchIocStats(), result);
        }
        return result;
    });
}

Json::Value resetStatisticsForIoc(const Json::Value &request)
{
    return agtGuardedEntry("resetStatisticsForIoc", [&] {
        const auto req =
            agtReadRequest(request, {agtWwnField("pwwn", "pwwn: %s is not in proper format ")});
        Json::Value result;
        if (!req.ok())
            return req.error;
        const std::string pwwn = req[0].text;
        const int rc = hba_resetStatisticsForIoc(pwwn.c_str());
        // The code goes only to the log; the caller gets the same ErrorResetIocStats for every
        // nonzero value.
        if (rc != 0) {
            AGT_LOG(AGT_LOG_WARN, "hba_resetStatisticsForIoc returned error: %d", rc);
            updateErrorDetails(ErrorResetIocStats(), result);
            return result;
        }
        result["status"_key] = 0;
        return result;
    });
}
