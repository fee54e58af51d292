#include "CnaFcoeStats.h"

#include <string>

#include "AgtLibEntry.h"
#include "AgtLibLog.h"
#include "AgtLibPortStats.h"
#include "JsonValues.h"

namespace {

const char kBadMac[] = "Mac %s is not in proper format ";
const char kBadWwn[] = "wwn %s is not in proper format ";

// Checks the index text (MAC of 17 characters, logged at WARN; else WWN,
// logged at ERROR).
bool checkIndex(const std::string &index, Json::Value &result)
{
    const AgtLogLevel level = index.size() == 17 ? AGT_LOG_WARN : AGT_LOG_ERROR;
    return checkIndexStr(index, result, kBadMac, kBadWwn, level);
}

}  // namespace

Json::Value getDynamicFcoeStatistics(const Json::Value &request)
{
    return agtGuardedEntry("getDynamicFcoeStatistics", [&] {
        const std::string index = jsonText(jsonMember(request, "indexStr"));
        Json::Value result;
        if (!checkIndex(index, result))
            return result;
        Json::Value rows;
        if (cna_getFcoeStatistics(index.c_str(), rows) != 0) {
            updateErrorDetails(ErrorFetchFcoeStats(), result);
            return result;
        }
        if (rows.isArray() && !rows.empty())
            result = rows;
        return result;
    });
}

Json::Value resetFcoeStatistics(const Json::Value &request)
{
    return agtGuardedEntry("resetFcoeStatistics", [&] {
        const std::string index = jsonText(jsonMember(request, "indexStr"));
        Json::Value result;
        if (!checkIndex(index, result))
            return result;
        const int rc = cna_resetFcoeStatistics(index.c_str());
        if (rc != 0) {
            AGT_LOG(AGT_LOG_WARN, "cna_resetFcoeStatistics returned error: %d", rc);
            updateErrorDetails(ErrorResetFcoeStats(), result);
            return result;
        }
        AGT_LOG(AGT_LOG_TRACE, "resetFcoeStatistics Succeeded.");
        result["status"] = 0;
        return result;
    });
}
