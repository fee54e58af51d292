/*
 * Changes adapter settings and reads the trunk statistics and flash state. Each entry point takes
 * its members from the request, checks the index string where a check is made, and passes it to
 * one library call. The setters turn a zero return code into the statusZero reply and a nonzero
 * one into an error object; where the library also gives a text, errorWithText puts it into that
 * object. No state is kept here, so the entry points need no order among themselves.
 */
#include "HbaAdapterSettings.h"

#include "AgtLibEntry.h"
#include "AgtLibLog.h"
#include "HbaAgentError.h"
#include "JsonValues.h"

namespace {

// Both texts are used as format strings with the index text as their one argument, so each must
// keep exactly one %s. kBadWwn also goes straight to AGT_LOG in checkTrunkIndex.
const char *const kBadMac = "mac %s is not in proper format ";
const char *const kBadWwn = "wwn %s is not in proper format ";

// The error object of `error` with `message` in place of its own text; an
// empty message (no failed call to tell of) keeps the class's own.
Json::Value errorWithText(HbaAgentError error, const std::string &message)
{
    // The error comes in by value, so the new text changes this copy and not the caller's object.
    Json::Value result;
    if (!message.empty())
        error.setErrorString(message);
    updateErrorDetails(error, result);
    return result;
}

Json::Value statusZero()
{
    Json::Value result;
    result["status"] = 0;
    return result;
}

}  // namespace

// Here the index string is in the member "wwn", not "indexStr", though a MAC is accepted too. The
// alias is read first, so an alias that jsonText refuses ends the call before the index is
// checked. The alias text itself is passed on unchecked.
Json::Value setAdapterAlias(const Json::Value &request)
{
    return agtGuardedEntry("setAdapterAlias", [&] {
        Json::Value result;
        std::string alias = jsonText(jsonMember(request, "alias"));
        const auto req = agtReadRequest(request, {agtIndexField("wwn", kBadMac, kBadWwn)});
        if (!req.ok())
            return req.error;
        std::string index = req[0].text;
        int rc = hba_setAdapterAlias(index.c_str(), alias.c_str());
        if (rc != 0) {
            AGT_LOG(AGT_LOG_WARN, "hba_setAdapterAlias returned error: %d", rc);
            updateErrorDetails(ErrorAdapterAliasSet(), result);
            return result;
        }
        return statusZero();
    });
}

// An absent "enableState" is refused rather than read as "disable": the
// adapter is only switched off when the request says so.
Json::Value setAdapterState(const Json::Value &request)
{
    return agtGuardedEntry("setAdapterState", [&] {
        Json::Value result;
        const Json::Value &state = jsonMember(request, "enableState");
        const auto req = agtReadRequest(request, {agtIndexField("indexStr", kBadMac, kBadWwn)});
        if (!req.ok())
            return req.error;
        std::string index = req[0].text;
        // An explicit null counts as absent too. The test comes after the index check, so a
        // malformed index is reported first, and before jsonBool, which therefore gets a real
        // value to convert.
        if (state.isNull()) {
            AGT_LOG(AGT_LOG_WARN, "setAdapterState: no enableState for %s", index.c_str());
            updateErrorDetails(ErrorAdapterStatusSet(), result);
            return result;
        }
        bool enable = jsonBool(state, JsonBoolRule::Typed);
        std::string errStr;
        int rc = hba_setAdapterState(index.c_str(), enable, errStr);
        if (rc != 0) {
            AGT_LOG(AGT_LOG_WARN, "hba_setAdapterState() returned error: %d", rc);
            return errorWithText(ErrorAdapterStatusSet(), errStr);
        }
        return statusZero();
    });
}

Json::Value setAdapterMode(const Json::Value &request)
{
    return agtGuardedEntry("setAdapterMode", [&] {
        // The mode is read first, as it always was: a mode of the wrong type
        // is the error even when the index is malformed too.
        const auto req = agtReadRequest(request, {{.member = "adapterMode", .kind = AgtField::Text},
                                                  agtIndexField("indexStr", kBadMac, kBadWwn)});
        if (!req.ok())
            return req.error;
        // The positions follow the order of the field list above: 0 is "adapterMode", 1 is
        // "indexStr". A change to that list must change these too. The references stay valid
        // because `req` lives to the end of the body.
        const std::string &mode = req[0].text;
        const std::string &index = req[1].text;
        std::string errStr;
        int rc = hba_setAdapterMode(index.c_str(), mode.c_str(), errStr);
        if (rc != 0) {
            AGT_LOG(AGT_LOG_WARN, "hba_setAdapterMode() returned error: %d", rc);
            return errorWithText(ErrorAdapterModeSet(), errStr);
        }
        AGT_LOG(AGT_LOG_TRACE, "hba_setAdapterMode(%s) Succeeded.", mode.c_str());
        return statusZero();
    });
}

// Only a text of a WWN's length is checked; others go on and name nothing.
static bool checkTrunkIndex(const std::string &index, Json::Value &result)
{
    // 23 characters are eight two-digit bytes with seven separators: 8 * 2 + 7. A MAC in the same
    // style has 17 and so passes unchecked. On false, `result` holds the error object for the
    // caller to return; on true it is left untouched.
    if (index.size() == 23 && validateWWN(index) != 0) {
        AGT_LOG(AGT_LOG_WARN, kBadWwn, index.c_str());
        updateErrorDetails(ErrorBadWwn(), result);
        return false;
    }
    return true;
}

// "enableState" is converted before the index is looked at, so a failure to convert it ends the
// call first. The index goes through checkTrunkIndex and not agtReadRequest, which lets texts of
// other lengths reach the library.
Json::Value setFcTrunkingState(const Json::Value &request)
{
    return agtGuardedEntry("setFcTrunkingState", [&] {
        Json::Value result;
        bool enable = jsonBool(jsonMember(request, "enableState"), JsonBoolRule::Typed);
        std::string index = jsonText(jsonMember(request, "indexStr"));
        if (!checkTrunkIndex(index, result))
            return result;
        std::string errStr;
        int rc = hba_setFcTrunkingState(index.c_str(), enable, errStr);
        if (rc != 0) {
            AGT_LOG(AGT_LOG_WARN, "hba_setFcTrunkingState() returned error: %d", rc);
            return errorWithText(ErrorFcTrunkingStatusSet(), errStr);
        }
        return statusZero();
    });
}

Json::Value getDynamicTrunkingStatistics(const Json::Value &request)
{
    return agtGuardedEntry("getDynamicTrunkingStatistics", [&] {
        Json::Value result;
        std::string index = jsonText(jsonMember(request, "indexStr"));
        if (!checkTrunkIndex(index, result))
            return result;
        std::list<dynamicStats_t> list;
        int rc = hba_getDynamicTrunkingStatistics(index.c_str(), list);
        if (rc != 0)
            AGT_LOG(AGT_LOG_ERROR, "hba_getDynamicTrunkingStatistics returned error: %d", rc);
        // The reply is itself the array of {"name", "value"} rows, in the order of the list. With
        // an empty list nothing is appended and the reply stays null.
        for (const dynamicStats_t &s : list) {
            Json::Value e;
            e["name"] = s.name;
            e["value"] = s.value;
            result.append(e);
        }
        return result;
    });
}

Json::Value resetTrunkingStatistics(const Json::Value &request)
{
    return agtGuardedEntry("resetTrunkingStatistics", [&] {
        Json::Value result;
        const auto req = agtReadRequest(request, {agtIndexField("indexStr", kBadMac, kBadWwn)});
        if (!req.ok())
            return req.error;
        std::string index = req[0].text;
        int rc = hba_resetTrunkingStatistics(index.c_str());
        if (rc != 0)
            AGT_LOG(AGT_LOG_WARN, "hba_resetTrunkingStatistics returned error: %d", rc);
        return statusZero();
    });
}

// The index string is passed on without a check of its form, and the value the library returns
// becomes "flashStatus" unchanged, so a client has to read any failure from that value.
Json::Value getFlashInfo(const Json::Value &request)
{
    return agtGuardedEntry("getFlashInfo", [&] {
        Json::Value result;
        std::string index = jsonText(jsonMember(request, "indexStr"));
        result["flashStatus"] = getAdapterFlashStatus(index.c_str());
        return result;
    });
}
