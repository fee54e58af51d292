// IO-latency profile entry points: what is profiled (added, removed,
// cleared), the configured profiles, and the reset of their data.
#include <strings.h>

#include <list>
#include <string>
#include <vector>

#include "AgtLibCommon.h"
#include "AgtLibEntry.h"
#include "AgtLibLog.h"
#include "HbaAgentError.h"
#include "HbaTarget.h"
#include "JsonValues.h"

namespace {

// Eight two-digit bytes and seven separators: 8 * 2 + 7 = 23. readProfileEntry uses the length to
// tell a single remote port from a word such as "ALL".
constexpr size_t kWwnTextLength = 23;

// Only the first three characters count, in either case: "all" and "ALL ports" match, "AL" does
// not.
bool startsWithAll(const std::string &text)
{
    return text.size() >= 3 && strncasecmp(text.c_str(), "ALL", 3) == 0;
}

// The same prefix test with four characters, used for the first text of a LUN selection.
bool startsWithNone(const std::string &text)
{
    return text.size() >= 4 && strncasecmp(text.c_str(), "NONE", 4) == 0;
}

// A port choice: a WWN text, or a text beginning "ALL" for every port. An
// empty text stands for none given.
bool isPortChoice(const std::string &text)
{
    return text.empty() || startsWithAll(text) || validateWWN(text) == 0;
}

// The index string check shared by the four entry points. False with the
// error in result.
bool checkIndex(const Json::Value &request, const char *endLine, std::string &index,
                Json::Value &result)
{
    // The type is tested ahead of agtReadRequest, so a missing or non-string index is answered
    // with ErrorBadWwn; malformed texts get the error agtReadRequest chose. The caller's end line
    // is traced only on this path.
    const Json::Value &value = jsonMember(request, "indexStr");
    if (!value.isString()) {
        AGT_LOG(AGT_LOG_TRACE, "%s", endLine);
        updateErrorDetails(ErrorBadWwn(), result);
        return false;
    }
    const auto req = agtReadRequest(
        request, {agtIndexField("indexStr", kAgtBadMacLine, kAgtBadWwnLine, AGT_LOG_ERROR)});
    // The text is handed out even when the check failed, so callers may use it only after a true
    // return.
    index = req[0].text;
    if (!req.ok())
        result["error"] = req.error["error"];
    return req.ok();
}

// The LUN selection of one profile entry, read and checked.
struct ProfileEntry {
    std::string lport;
    std::string rport;
    // Empty when no LUN was given. With endLun set, the front element is the start of the range.
    std::list<std::string> luns;
    // Empty when the entry names no range.
    std::string endLun;
};

// Whether the texts of a LUN selection can be sent: at most what one remote
// port's selection holds, each a LUN text, except that the first may begin
// with "NONE" or "ALL" when `choiceWords` allows them.
bool lunTextsUsable(const std::list<std::string> &luns, bool choiceWords)
{
    if (luns.size() > kAgtMaxProfileLuns)
        return false;
    // Only the first text may be a word. With choiceWords set, "ALL" passes in first place, while
    // in second place it has to pass agtIsLunText like a number. An empty list is usable.
    bool first = true;
    for (const std::string &text : luns) {
        const bool word = first && choiceWords && (startsWithAll(text) || startsWithNone(text));
        if (!word && !agtIsLunText(text))
            return false;
        first = false;
    }
    return true;
}

// Reads one profile entry; `adding` applies the rules of an addition. False
// with the error in result.
bool readProfileEntry(const Json::Value &entry, bool adding, ProfileEntry &out, Json::Value &result)
{
    if (!entry.isObject()) {
        AGT_LOG(AGT_LOG_ERROR, "Bad profile entry");
        updateErrorDetails(ErrorBadValue(), result);
        return false;
    }
    out.lport = jsonText(jsonMember(entry, "lportWwn"));
    out.rport = jsonText(jsonMember(entry, "rportWwn"));
    // Judged by length alone at this point; the WWN format is checked at the end of the method, so
    // a text of the right length may still be refused there.
    const bool oneRport = out.rport.size() == kWwnTextLength;
    // Logs the reason, fills in ErrorBadValue and returns false, so that a failed check can leave
    // the method in one statement.
    auto refuse = [&](const char *line) {
        AGT_LOG(AGT_LOG_ERROR, "%s", line);
        updateErrorDetails(ErrorBadValue(), result);
        return false;
    };

    const Json::Value &lunId = jsonMember(entry, "lunId");
    if (!lunId.isNull()) {
        if (!lunId.isArray())
            return refuse("Bad Lun Id");
        // An addition that names LUNs needs one remote port, unless the first LUN is exactly "ALL"
        // in either case. With rportWwn "ALL", a lunId of ["ALL"] goes on and ["3"] is refused.
        // Removals skip this rule because the final check demands a full WWN from them anyway.
        if (adding && !lunId.empty() && !oneRport) {
            const Json::Value &first = lunId[0];
            if (!first.isString() || strcasecmp(first.asCString(), "ALL") != 0)
                return refuse("Invalid Rport");
        }
        for (const Json::Value &text : lunId)
            out.luns.push_back(jsonText(text));
    }
    const Json::Value &start = jsonMember(entry, "startLunRange");
    if (!start.isNull()) {
        if (!start.isString())
            return refuse("Bad startLunRange");
        // A start of range replaces whatever lunId gave: lunId ["1", "2"] with startLunRange "4"
        // leaves only "4". An empty text counts as not given and keeps the lunId list.
        if (!start.asString().empty()) {
            out.luns.assign(1, start.asString());
            if (adding && !oneRport)
                return refuse("Invalid Rport");
        }
    }
    const Json::Value &end = jsonMember(entry, "endLunRange");
    if (!end.isNull()) {
        if (!end.isString())
            return refuse("Bad endLunRange");
        if (adding && !end.asString().empty() && !oneRport)
            return refuse("Invalid Rport");
        out.endLun = end.asString();
    }
    // An end needs a start. The start is the front of the list, which comes from startLunRange or,
    // without that, from the first lunId element. The emptiness test must stay ahead of front(),
    // which is undefined on an empty list.
    const bool rangeUsable = out.endLun.empty() || (agtIsLunText(out.endLun) && !out.luns.empty() &&
                                                    agtIsLunText(out.luns.front()));
    if (!lunTextsUsable(out.luns, true) || !rangeUsable)
        return refuse("Bad Lun Id");

    // "ALL" is a port choice for additions only; a removal has to name both ports by WWN. Both
    // results are worked out before the test because the log line shows both texts.
    const bool lportOk = (adding && startsWithAll(out.lport)) || validateWWN(out.lport) == 0;
    const bool rportOk = (adding && startsWithAll(out.rport)) || validateWWN(out.rport) == 0;
    if (!lportOk || !rportOk) {
        AGT_LOG(AGT_LOG_ERROR, "Invalid Lportwwn=%s or Rportwwn=%s", out.lport.c_str(),
                out.rport.c_str());
        updateErrorDetails(ErrorBadWwn(), result);
        return false;
    }
    return true;
}

// Applies the entries of one list with `action`. False with the error of
// `Failure` (its message the data layer's text) in result.
template <typename Failure>
bool applyProfiles(const Json::Value &list, qvtj_io_profile_conf_t action, const std::string &index,
                   Json::Value &result)
{
    // An absent or null list means nothing to do and counts as success.
    if (list.isNull())
        return true;
    // Each entry is read and sent before the next one is read. If the second of three entries is
    // malformed, the first has already been applied and the third is never looked at; nothing is
    // rolled back.
    for (const Json::Value &element : list) {
        ProfileEntry entry;
        if (!readProfileEntry(element, action == QVTJ_IO_PROFILE_ADD, entry, result))
            return false;
        std::string errText;
        if (hba_setAdvIoProfile(action, index, entry.lport, entry.rport, entry.luns, entry.endLun,
                                errText) != 0) {
            AGT_LOG(AGT_LOG_TRACE, "setAdvIoProfile End");
            // The template argument decides which error is reported, so removals and additions
            // share this loop and still answer differently. The text from the data layer becomes
            // its message.
            Failure failure;
            failure.setErrorString(errText);
            updateErrorDetails(failure, result);
            return false;
        }
    }
    return true;
}

// The success answer shared by the set, clear and reset entry points.
Json::Value statusZero()
{
    Json::Value ok(Json::objectValue);
    ok["status"] = 0;
    return ok;
}

}  // namespace

Json::Value setAdvIoProfile(const Json::Value &request)
{
    return agtGuardedEntry("setAdvIoProfile", [&] {
        AGT_LOG(AGT_LOG_TRACE, "setAdvIoProfile Begin");
        Json::Value result;
        const Json::Value &index = jsonMember(request, "indexStr");
        // The checks run in a fixed order that decides which error is answered: index type,
        // presence of a list, type of the lists, then index format in checkIndex. Only after all
        // four is anything sent.
        if (!index.isString()) {
            AGT_LOG(AGT_LOG_TRACE, "setAdvIoProfile End");
            updateErrorDetails(ErrorBadWwn(), result);
            return result;
        }
        // Presence is what counts, not content: a request with one list set to null passes,
        // changes nothing and answers status 0.
        const bool hasRemoved = request.isMember("removedAdvancedIoProfiles");
        const bool hasAdded = request.isMember("addedAdvancedIoProfiles");
        if (!hasRemoved && !hasAdded) {
            AGT_LOG(AGT_LOG_TRACE, "setAdvIoProfile End");
            updateErrorDetails(ErrorBadValue(), result);
            return result;
        }
        const Json::Value &added = jsonMember(request, "addedAdvancedIoProfiles");
        const Json::Value &removed = jsonMember(request, "removedAdvancedIoProfiles");
        // Both lists are tested before either is applied, so a wrongly typed added list cannot
        // leave the removals already done.
        for (const Json::Value *list : {&added, &removed}) {
            if (!list->isNull() && !list->isArray()) {
                AGT_LOG(AGT_LOG_TRACE, "setAdvIoProfile End");
                updateErrorDetails(ErrorBadJsonArray(), result);
                return result;
            }
        }
        AGT_LOG(AGT_LOG_TRACE, "Size = %u isObject = %d Add size = %u Remove size = %u",
                request.size(), request.isObject() ? 1 : 0, added.size(), removed.size());
        std::string indexStr;
        if (!checkIndex(request, "setAdvIoProfile End", indexStr, result))
            return result;
        // Removals come first, so a profile named in both lists is removed and then added again.
        // The || stops at the first failure: when a removal fails, no addition is tried and result
        // already holds the error.
        if (!applyProfiles<ErrorRemoveAdvFcpIoProfile>(removed, QVTJ_IO_PROFILE_REMOVE, indexStr,
                                                       result) ||
            !applyProfiles<ErrorAddAdvFcpIoProfile>(added, QVTJ_IO_PROFILE_ADD, indexStr, result))
            return result;
        AGT_LOG(AGT_LOG_TRACE, "setAdvIoProfile End");
        return statusZero();
    });
}

Json::Value clearAdvIoProfile(const Json::Value &request)
{
    return agtGuardedEntry("clearAdvIoProfile", [&] {
        AGT_LOG(AGT_LOG_TRACE, "clearAdvIoProfile Begin");
        Json::Value result;
        std::string index;
        if (!checkIndex(request, "clearAdvIoProfile End", index, result))
            return result;
        // Without any selecting member the clear covers the whole physical port. Each member
        // present then replaces the action with its own, and the last one wins: lunId over
        // rPortWwn over lPortWwn.
        qvtj_io_profile_conf_t action = QVTJ_CLEAR_IO_PROFILE_AT_PHYSICAL_PORT;
        std::string lport, rport;
        const struct {
            const char *key;
            const char *line;
            std::string *text;
            qvtj_io_profile_conf_t action;
        } ports[] = {
            {"lPortWwn", "Lport wwn is not in proper format", &lport,
             QVTJ_CLEAR_IO_PROFILE_AT_LPORT},
            {"rPortWwn", "Rport wwn is not in proper format", &rport,
             QVTJ_CLEAR_IO_PROFILE_AT_RPORT},
        };
        // The table order is part of the logic: the remote port follows the local port so that its
        // narrower action is the one kept when both are given.
        for (const auto &p : ports) {
            if (!request.isMember(p.key))
                continue;
            const Json::Value &value = request[p.key];
            // A typo must not widen the clear to every port.
            if (!value.isString() || !isPortChoice(value.asString())) {
                AGT_LOG(AGT_LOG_ERROR, "%s", p.line);
                updateErrorDetails(ErrorBadWwn(), result);
                return result;
            }
            *p.text = value.asString();
            // The action follows from the member being present, even with an empty text:
            // {"rPortWwn": ""} still selects the remote port action and passes an empty rport.
            action = p.action;
        }
        std::list<std::string> luns;
        if (request.isMember("lunId")) {
            const Json::Value &lunId = request["lunId"];
            // Holds the first reason found. An empty array is refused here instead of being read
            // as no LUN selection, which would leave the wider port action in force.
            const char *bad = nullptr;
            if (!lunId.isArray())
                bad = "Bad Lun Id";
            else if (lunId.empty())
                bad = "No LUNs recived";
            else
                for (const Json::Value &text : lunId)
                    luns.push_back(jsonText(text));
            // The words "ALL" and "NONE" get no special treatment in a clear; every text has to
            // pass agtIsLunText.
            if (bad == nullptr && !lunTextsUsable(luns, false))
                bad = "Bad Lun Id";
            if (bad != nullptr) {
                AGT_LOG(AGT_LOG_ERROR, "%s", bad);
                updateErrorDetails(ErrorBadValue(), result);
                return result;
            }
            action = QVTJ_CLEAR_IO_PROFILE_OF_LUN;
        }
        std::string errText;
        // The empty text is the end of range: a clear takes a list of LUNs but no range.
        const int rc = hba_setAdvIoProfile(action, index, lport, rport, luns, "", errText);
        AGT_LOG(AGT_LOG_TRACE, "clearAdvIoProfile End");
        if (rc != 0) {
            ErrorClearAdvFcpIoProfile failure;
            failure.setErrorString(errText);
            updateErrorDetails(failure, result);
            return result;
        }
        return statusZero();
    });
}

// Appends one object per profile to `profiles`, which stays untouched when the read fails. With no
// profiles a null value passed in stays null instead of becoming an empty array.
int hba_getAdvIoProfile(std::string indexStr, Json::Value &profiles)
{
    std::vector<hbaIoProfileEntry_t> entries;
    const int rc = hba_readAdvIoProfiles(indexStr, entries);
    if (rc != 0)
        return rc;
    for (const hbaIoProfileEntry_t &e : entries) {
        Json::Value entry(Json::objectValue);
        entry["portWwn"] = indexStr;
        entry["lportWwn"] = e.lportWwn;
        entry["rportWwn"] = e.rportWwn;
        Json::Value lun(Json::arrayValue);
        // lunId is an array even for a single LUN, and a profile without one shows ["None"].
        lun.append(e.hasLun ? e.lun : std::string("None"));
        entry["lunId"] = lun;
        // The active flag is looked at only when there is a LUN; without one the status is "Not
        // Applicable" whatever the flag says.
        entry["status"] = !e.hasLun ? "Not Applicable" : e.active ? "Active" : "Inactive";
        profiles.append(entry);
    }
    return 0;
}

Json::Value getAdvIoProfile(const Json::Value &request)
{
    return agtGuardedEntry("getAdvIoProfile", [&] {
        AGT_LOG(AGT_LOG_TRACE, "getAdvIoProfile Begin");
        Json::Value result;
        std::string index;
        if (!checkIndex(request, "getAdvIoProfile End", index, result))
            return result;
        // Kept apart from result, which carries errors only; the success answer is the bare list.
        Json::Value profiles;
        const int rc = hba_getAdvIoProfile(index, profiles);
        AGT_LOG(AGT_LOG_TRACE, "getAdvIoProfile End");
        if (rc != 0) {
            updateErrorDetails(ErrorFetchAdvFcpIoProfile(), result);
            return result;
        }
        return profiles;
    });
}

Json::Value resetDataForAdvIoProf(const Json::Value &request)
{
    return agtGuardedEntry("resetDataForAdvIoProf", [&] {
        AGT_LOG(AGT_LOG_TRACE, "resetDataForAdvIoProf Begin");
        Json::Value result;
        std::string index;
        if (!checkIndex(request, "resetDataForAdvIoProf End", index, result))
            return result;
        std::string lport, rport, lun, endLun;
        // The starting level is the whole physical port, kept when none of the four members is
        // present.
        qvtj_io_profile_data_at_t level = QVTJ_IO_PROFILE_DATA_RESET_PPORT;
        const struct {
            const char *key;
            const char *line;
            bool isPort;
            std::string *text;
            qvtj_io_profile_data_at_t level;
        } members[] = {
            {"lPortWwn", "Lport wwn is not in proper format", true, &lport,
             QVTJ_IO_PROFILE_DATA_RESET_LPORT},
            {"rPortWwn", "Rport wwn is not in proper format", true, &rport,
             QVTJ_IO_PROFILE_DATA_RESET_RPORT},
            {"lunId", "Bad Lun Id", false, &lun, QVTJ_IO_PROFILE_DATA_RESET_LUN},
            {"endLunRange", "Bad Lun Id", false, &endLun, QVTJ_IO_PROFILE_DATA_RESET_LUN_RANGE},
        };
        // The table runs from the widest level to the narrowest, and the last member present sets
        // the level. A request with lPortWwn and lunId ends at the LUN level, with both texts
        // passed on.
        for (const auto &m : members) {
            if (!request.isMember(m.key))
                continue;
            const Json::Value &value = request[m.key];
            bool usable = value.isString();
            if (usable) {
                const std::string text = value.asString();
                // An empty text is accepted as none given, yet its member still moves the level,
                // because only presence is tested.
                usable = m.isPort ? isPortChoice(text) : text.empty() || agtIsLunText(text);
            }
            if (!usable) {
                AGT_LOG(AGT_LOG_ERROR, "%s", m.line);
                if (m.isPort)
                    updateErrorDetails(ErrorBadWwn(), result);
                else
                    updateErrorDetails(ErrorBadValue(), result);
                return result;
            }
            *m.text = value.asString();
            level = m.level;
        }
        const int rc = hba_resetDataForAdvIoProf(index, lport, rport, lun, endLun, level);
        AGT_LOG(AGT_LOG_TRACE, "resetDataForAdvIoProf End");
        if (rc != 0) {
            updateErrorDetails(ErrorClearAdvFcpIoProfile(), result);
            return result;
        }
        return statusZero();
    });
}
