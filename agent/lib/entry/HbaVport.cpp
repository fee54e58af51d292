// Virtual port entry points: WWN texts are checked, the data layer does the
// work, its failure texts become the error messages.
#include "HbaVport.h"

#include <list>
#include <string>
#include <utility>
#include <vector>

#include "AgtLibCommon.h"
#include "AgtLibEntry.h"
#include "AgtLibLog.h"
#include "AgtLibVport.h"
#include "FixedText.h"
#include "HbaAgentError.h"
#include "HbaPortRequest.h"
#include "JsonValues.h"

namespace {

// Limit, in characters, on the message deleteVport stores for a malformed entry. The client's own
// text leads that message and can be of any length, so the cut bounds what one entry adds to the
// error.
const size_t kMaxMessageLength = 129;

// An empty indentation makes the writer put the whole value on one line, so that it fits into a
// log line or an error text.
std::string compactJson(const Json::Value &v)
{
    Json::StreamWriterBuilder b;
    b["indentation"] = "";
    return Json::writeString(b, v);
}

// createVport and deleteVport both read the id through here, so they narrow it to 16 bits in the
// same way.
uint16_t vfIdOf(const Json::Value &request)
{
    return static_cast<uint16_t>(jsonInt(jsonMember(request, "vfId")));
}

}  // namespace

// getVPort and getAllVPorts both build their objects here, so a member added here appears in both
// replies.
void qvtj_fillVportInfo(const vPortInfo_t &vPort, Json::Value &npivs)
{
    npivs["vfID"_key] = vPort.vfId;
    npivs["enabled"_key] = vPort.enabled;
    npivs["fcId"_key] = fcid_to_str(vPort.fcId);
    npivs["portWwn"_key] = agtFieldValue(vPort.wwn);
    npivs["nodeWwn"_key] = agtFieldValue(vPort.nwwn);
    npivs["state"_key] = vPort.state;
    npivs["isBasePort"_key] = vPort.isBasePort;
    npivs["roles"_key] = agtFieldValue(vPort.roles);
    npivs["symbolicName"_key] = agtFieldValue(vPort.symName);
    npivs["stateStr"_key] = agtFieldValue(vPort.stateStr);
    npivs["switchNWwn"_key] = agtFieldValue(vPort.switchNWwn);
    npivs["switchIpAddress"_key] = agtFieldValue(vPort.switchIpAddress);
    npivs["isSyntheticFCPort"_key] = vPort.isSyntheticFCPort;
    // This member and the next are left out when the field starts with NUL, so a client has to
    // test for their presence, not for an empty text.
    if (vPort.isPreBootCreated[0] != '\0')
        npivs["preBootCreated"_key] = agtFieldValue(vPort.isPreBootCreated);
    if (vPort.fpma_mac_str[0] != '\0')
        npivs["fpmaMacAddress"_key] = agtFieldValue(vPort.fpma_mac_str);
}

Json::Value getVPort(const Json::Value &request)
{
    return agtGuardedEntry("getVPort", [&] {
        Json::Value result;
        const std::string pwwn = jsonText(jsonMember(request, "pPortWwn"));
        const std::string lwwn = jsonText(jsonMember(request, "lPortWwn"));
        // Both names must pass before the data layer is called. The log line shows the two
        // together because the test does not tell which one failed.
        if (validateWWN(pwwn) != 0 || validateWWN(lwwn) != 0) {
            AGT_LOG(AGT_LOG_WARN, "wwn %s or %s is not in proper format ", pwwn.c_str(),
                    lwwn.c_str());
            updateErrorDetails(ErrorBadWwn(), result);
            return result;
        }
        // Zeroed so that a field hba_getVport does not set reads as empty; qvtj_fillVportInfo
        // tests the first character of two of them.
        vPortInfo_t info{};
        const int rc = hba_getVport(pwwn.c_str(), lwwn.c_str(), &info);
        if (rc != 0) {
            AGT_LOG(AGT_LOG_WARN, "hba_getVport returned error: %d", rc);
            updateErrorDetails(ErrorPort(), result);
            return result;
        }
        // The result is filled only after the call has succeeded, so an error reply carries no
        // port members.
        qvtj_fillVportInfo(info, result);
        AGT_LOG(AGT_LOG_TRACE, "vPortInfo_t is returned");
        return result;
    });
}

Json::Value getAllVPorts(const Json::Value &request)
{
    return agtGuardedEntry("getAllVPorts", [&] {
        Json::Value result;
        const auto req = agtReadRequest(request, {agtWwnField("wwn")});
        if (!req.ok())
            return req.error;
        const std::string pwwn = req[0].text;
        std::vector<vPortInfo_t> list;
        const int rc = hba_getAllVports(pwwn.c_str(), list);
        if (rc != 0) {
            AGT_LOG(AGT_LOG_WARN, "hba_getAllVports returned error: %d", rc);
            updateErrorDetails(ErrorPort(), result);
            return result;
        }
        // The first append turns the null result into an array. With no ports the loop does not
        // run and the reply stays null.
        for (const vPortInfo_t &info : list) {
            Json::Value one;
            qvtj_fillVportInfo(info, one);
            result.append(std::move(one));
        }
        AGT_LOG(AGT_LOG_TRACE, "Array of vPortInfo_t is returned: %d",
                static_cast<int>(list.size()));
        return result;
    });
}

Json::Value createVport(const Json::Value &request)
{
    return agtGuardedEntry("createVport", [&] {
        Json::Value result;
        const std::string pwwn = jsonText(jsonMember(request, "pwwn"));
        const std::string vwwn = jsonText(jsonMember(request, "vwwn"));
        const std::string nwwn = jsonText(jsonMember(request, "nwwn"));
        const uint16_t vfId = vfIdOf(request);
        const std::string symName = jsonText(jsonMember(request, "symbolicName"));
        // Pairs each text with its log format. They are checked in this order, and the first
        // malformed one ends the call.
        const std::pair<const char *, const std::string *> wwns[] = {
            {"pwwn: %s ", &pwwn}, {"vwwn: %s ", &vwwn}, {"nwwn: %s ", &nwwn}};
        for (const auto &w : wwns) {
            // Only nwwn may be empty. The test compares addresses, not texts, so an empty pwwn or
            // vwwn still goes to validateWWN.
            if (w.second == &nwwn && nwwn.empty())
                continue;
            if (validateWWN(*w.second) != 0) {
                AGT_LOG(AGT_LOG_WARN, w.first, w.second->c_str());
                updateErrorDetails(ErrorBadWwn(), result);
                return result;
            }
        }
        // A name the driver record cannot carry whole is refused here; one
        // the configuration file cannot hold is refused by the access
        // library before anything is sent, as a creation failure.
        if (symName.size() > kAgtMaxSymbolicNameLength || symName.find('\0') != std::string::npos) {
            // Two cases end here with the same error: a name over the length limit and one with a
            // NUL inside, which C string handling would cut short.
            AGT_LOG(AGT_LOG_WARN, "symbolic name of %s refused: too long", vwwn.c_str());
            updateErrorDetails(ErrorBadValue(), result);
            return result;
        }
        std::list<std::string> errors;
        const int rc =
            hba_createVport(pwwn.c_str(), vfId, nwwn.c_str(), vwwn.c_str(), symName, errors);
        if (rc != 0) {
            AGT_LOG(AGT_LOG_WARN, "hba_createVport for vf %d is returned error: %d", vfId, rc);
            // Only the first collected text reaches the client; if there is none, the error keeps
            // the message it was built with.
            ErrorVportCreate error;
            if (!errors.empty())
                error.appendErrorString(errors.front());
            updateErrorDetails(error, result);
            return result;
        }
        AGT_LOG(AGT_LOG_TRACE, "hba_createVport Succeeded.");
        result["status"_key] = 0;
        return result;
    });
}

Json::Value deleteVport(const Json::Value &request)
{
    return agtGuardedEntry("deleteVport", [&] {
        Json::Value result;
        const auto req = agtReadRequest(request, {agtWwnField("pwwn", "pwwn: %s ")});
        if (!req.ok())
            return req.error;
        const std::string pwwn = req[0].text;
        const uint16_t vfId = vfIdOf(request);
        const Json::Value &entries = jsonMember(request, "vportArray");
        std::list<std::string> errors;
        // Every entry is tried even after one has failed, so some ports may be gone although the
        // reply is an error. If vportArray is not an array, nothing is deleted and the reply is
        // status 0.
        for (Json::ArrayIndex i = 0; entries.isArray() && i < entries.size(); ++i) {
            const Json::Value &entry = entries[i];
            // An entry that is no text is listed by its JSON form.
            const std::string text = entry.isString() ? entry.asString() : compactJson(entry);
            // A value that is no text is refused whatever its JSON form looks like; that form
            // serves only the log and the message.
            if (!entry.isString() || validateWWN(text) != 0) {
                AGT_LOG(AGT_LOG_WARN, "vwwn[%d]: %s ", static_cast<int>(i), text.c_str());
                errors.push_back((text + "| Invalid WWN format").substr(0, kMaxMessageLength));
                continue;
            }
            // The call is handed the same error list. Its return code goes only to the log, while
            // the reply is decided by whether the list is empty.
            const int rc = hba_deleteVport(pwwn.c_str(), vfId, text.c_str(), errors);
            if (rc != 0)
                AGT_LOG(AGT_LOG_WARN, "%u: hba_deleteVport for %s returned error: %d", i,
                        text.c_str(), rc);
        }
        if (!errors.empty()) {
            // The whole list is formatted into one message, unlike createVport, which passes on
            // just the first text.
            ErrorVportDelete error;
            error.appendErrorString(getFormatedErrorString(errors));
            updateErrorDetails(error, result);
            return result;
        }
        AGT_LOG(AGT_LOG_TRACE, "hba_deleteVport is Succeeded.");
        result["status"_key] = 0;
        return result;
    });
}
