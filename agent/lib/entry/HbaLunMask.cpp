// LUN mask and port log entry points. Every member's type is checked before
// the first command; the texts are checked in request order, where a bad one
// stops the walk.
#include "HbaLunMask.h"

#include <list>
#include <string>
#include <utility>
#include <vector>

#include "AgtLibCommon.h"
#include "AgtLibEntry.h"
#include "AgtLibLog.h"
#include "AgtLibLunMask.h"
#include "AgtLibPortSettings.h"
#include "FixedText.h"
#include "HbaAgentError.h"
#include "HbaPortRequest.h"
#include "JsonValues.h"

namespace {

// One entry of a request list as plain texts. The types have been checked by the time it exists,
// the WWN and LUN formats have not; applyEntries does that.
struct MaskEntry {
    std::string lportWwn;
    std::string rportWwn;
    std::string lun;
};

// The entries of one list; throws JsonConversionError for a list that is
// not an array or an entry or member of the wrong type.
std::vector<MaskEntry> maskEntries(const Json::Value &list)
{
    std::vector<MaskEntry> out;
    // An absent list is the same as an empty one.
    if (list.isNull())
        return out;
    if (!list.isArray())
        throw JsonConversionError("a LUN mask list is not an array");
    for (const Json::Value &e : list) {
        if (!e.isObject())
            throw JsonConversionError("a LUN mask entry is not an object");
        // A member of the wrong type makes the conversion throw, which drops the whole list and
        // not just this entry.
        out.push_back({jsonText(jsonMember(e, "lportWwn")), jsonText(jsonMember(e, "rportWwn")),
                       jsonText(jsonMember(e, "lunNumber"))});
    }
    return out;
}

// Applies the entries with `action` in order. False with the error in
// `result` at the first malformed entry.
bool applyEntries(const std::vector<MaskEntry> &entries, AgtLunMaskAction action,
                  const std::string &index, int &status, Json::Value &result)
{
    for (const MaskEntry &e : entries) {
        // The format is checked entry by entry between the calls, so the entries ahead of a
        // malformed one have already been sent.
        if (validateWWN(e.lportWwn) != 0 || validateWWN(e.rportWwn) != 0) {
            AGT_LOG(AGT_LOG_WARN,
                    action == AGT_LUNMASK_ADD
                        ? "lportwwn-%s or rportwwn=%s is not in proper format in add list"
                        : "lportwwn=%s or rportwwn=%s is not in proper format in remove list",
                    e.lportWwn.c_str(), e.rportWwn.c_str());
            updateErrorDetails(ErrorBadWwn(), result);
            return false;
        }
        if (!agtIsLunText(e.lun)) {
            AGT_LOG(AGT_LOG_WARN, "lunNumber %s is not in proper format", e.lun.c_str());
            updateErrorDetails(ErrorBadValue(), result);
            return false;
        }
        // A failing call does not end the walk; only a malformed entry does. The remaining entries
        // are still sent.
        const int rc = hba_setLunMaskParam(action, index.c_str(), e.lportWwn.c_str(),
                                           e.rportWwn.c_str(), e.lun.c_str());
        // Keeps the first nonzero value across all calls: returns of 0, 5, 0 and 7 leave 5. The
        // caller passes the same variable for removals and additions, so an earlier failure
        // carries over.
        if (status == 0)
            status = rc;
    }
    return true;
}

}  // namespace

Json::Value setLunMaskData(const Json::Value &request)
{
    return agtGuardedEntry("setLunMaskData", [&] {
        const Json::Value &added = jsonMember(request, "addedLunMaskData");
        const Json::Value &removed = jsonMember(request, "removedLunMaskData");
        // This trace runs before the lists are type-checked, so a size is taken only from a real
        // array and shown as 0 otherwise.
        AGT_LOG(AGT_LOG_TRACE,
                "\nIn %s at %d: Size = %u isObject = %d add_array size = %u remove_array size = "
                "%u\n",
                "setLunMaskData", __LINE__, request.size(), request.isObject() ? 1 : 0,
                added.isArray() ? added.size() : 0u, removed.isArray() ? removed.size() : 0u);
        Json::Value result;
        const auto req = agtReadRequest(request, {agtIndexField("indexStr")});
        if (!req.ok())
            return req.error;
        const std::string index = req[0].text;
        const bool clear = jsonBool(jsonMember(request, "clearLunMaskData"), JsonBoolRule::Typed);
        // Both lists are converted before the clear is sent. A wrong type in the added list
        // therefore throws while the table is still untouched, and the guarded entry turns that
        // into an error answer.
        const std::vector<MaskEntry> removals = maskEntries(removed);
        const std::vector<MaskEntry> additions = maskEntries(added);

        // The first failure stays the answer: a later success must not hide
        // a failed change.
        int status = 0;
        // A failed clear is remembered in status but does not stop the removals and additions.
        if (clear)
            status = hba_setLunMaskParam(AGT_LUNMASK_CLEAR, index.c_str(), "", "", "");
        // Removals go first, so an entry in both lists is deleted and then added. On a malformed
        // entry result holds the error object and the collected status is dropped.
        if (!applyEntries(removals, AGT_LUNMASK_DELETE, index, status, result) ||
            !applyEntries(additions, AGT_LUNMASK_ADD, index, status, result))
            return result;
        AGT_LOG(AGT_LOG_TRACE, "setLunMAskData End\n");
        result["status"_key] = status;
        return result;
    });
}

Json::Value getLunMaskData(const Json::Value &request)
{
    return agtGuardedEntry("getLunMaskData", [&] {
        Json::Value result;
        const auto req = agtReadRequest(request, {agtIndexField("indexStr")});
        if (!req.ok())
            return req.error;
        const std::string index = req[0].text;
        std::list<lunMaskList_t> list;
        const int rc = hba_getLunMaskData(index, list);
        // The port lookup runs only for a return of 1, the one value with two meanings; any other
        // failure is reported as ErrorFetchLUN directly.
        if (rc != 0) {
            AGT_LOG(AGT_LOG_ERROR, "hba_getLunMaskData returned error: %d", rc);
            // 1 is also a status a failed query may answer.
            if (rc == 1 && !hba_hasLunMaskPort(index))
                updateErrorDetails(ErrorPort(), result);
            else
                updateErrorDetails(ErrorFetchLUN(), result);
            return result;
        }
        // result is still null here and becomes an array with the first append, so a table without
        // entries answers null.
        for (const lunMaskList_t &e : list) {
            Json::Value o;
            o["lportWwn"_key] = agtFieldValue(e.lp_wwn);
            o["rportWwn"_key] = agtFieldValue(e.rp_wwn);
            o["lunNumber"_key] = agtFieldValue(e.lun);
            result.append(std::move(o));
        }
        AGT_LOG(AGT_LOG_TRACE, "getLunMaskData() is returned.");
        return result;
    });
}

Json::Value clearLogsForPort(const Json::Value &request)
{
    return agtGuardedEntry("clearLogsForPort", [&] {
        Json::Value result;
        const Json::Value &list = jsonMember(request, "propArray");
        if (!list.isNull() && !list.isArray())
            throw JsonConversionError("propArray is not an array");
        // The first pass only checks types and copies the texts, so a non-string anywhere in the
        // array throws before any log is cleared. An absent propArray gives no indices and ends in
        // status 0.
        std::vector<std::string> indices;
        for (const Json::Value &e : list) {
            if (!e.isString())
                throw JsonConversionError("a port index is not a text");
            indices.push_back(e.asString());
        }
        std::list<std::string> errors;
        bool failed = false;
        for (const std::string &index : indices) {
            // The format is checked just before each port's clear. A malformed text ends the
            // request at once with its own error, whatever happened to the ports before it.
            if (!checkIndexStr(index, result, "Invalid MAC - %s", "Invalid WWN - %s", AGT_LOG_WARN,
                               AGT_LOG_WARN))
                return result;
            // A failing port does not stop the loop. Its text is gathered in errors, which is
            // shared by all ports, and one combined error is answered after the last port.
            const int rc = adapter_clearPortLog(index.c_str(), errors);
            if (rc != 0) {
                AGT_LOG(AGT_LOG_WARN, "adapter_clearPortLog returned error: %d", rc);
                failed = true;
            }
        }
        if (failed) {
            ErrorClearPortLog error;
            error.appendErrorString(getFormatedErrorString(errors));
            updateErrorDetails(error, result);
            return result;
        }
        AGT_LOG(AGT_LOG_TRACE, "adapter_clearPortLog Succeeded.");
        result["status"_key] = 0;
        return result;
    });
}
