/*
 * Answers two requests about the FCoE counters of a port named by MAC or WWN: one reads the rows,
 * the other resets them. Both take the index through the same constant row, so a malformed index
 * is refused before the adapter is called. A failed adapter call becomes the error object of its
 * own entry, and the two share no changing state.
 */
#include "CnaFcoeStats.h"

#include <string>

#include "AgtLibEntry.h"
#include "AgtLibLog.h"
#include "AgtLibPortStats.h"
#include "JsonValues.h"

namespace {

// The index row: a malformed MAC is logged at WARN, a malformed WWN at ERROR.
constexpr AgtRequestField kIndex[] = {agtIndexFieldLevels(
    "indexStr", "Mac %s is not in proper format ", AGT_LOG_WARN, kAgtBadWwnLine, AGT_LOG_ERROR)};

}  // namespace

Json::Value getDynamicFcoeStatistics(const Json::Value &request)
{
    return agtGuardedEntry("getDynamicFcoeStatistics", [&] {
        const auto req = agtReadRequest(request, kIndex);
        if (!req.ok())
            return req.error;
        const std::string &index = req[0].text;
        Json::Value result;
        Json::Value rows;
        if (cna_getFcoeStatistics(index.c_str(), rows) != 0) {
            updateErrorDetails(ErrorFetchFcoeStats(), result);
            return result;
        }
        // An empty or non-array answer leaves the result null instead of []. The swap hands the
        // rows over without copying them.
        if (rows.isArray() && !rows.empty())
            result.swap(rows);
        return result;
    });
}

Json::Value resetFcoeStatistics(const Json::Value &request)
{
    return agtGuardedEntry("resetFcoeStatistics", [&] {
        const auto req = agtReadRequest(request, kIndex);
        if (!req.ok())
            return req.error;
        const std::string &index = req[0].text;
        Json::Value result;
        const int rc = cna_resetFcoeStatistics(index.c_str());
        if (rc != 0) {
            AGT_LOG(AGT_LOG_WARN, "cna_resetFcoeStatistics returned error: %d", rc);
            updateErrorDetails(ErrorResetFcoeStats(), result);
            return result;
        }
        AGT_LOG(AGT_LOG_TRACE, "resetFcoeStatistics Succeeded.");
        result["status"_key] = 0;
        return result;
    });
}
