// Remote port and LUN entry points: the remote ports a logical port sees,
// one remote port with its nexus properties and LUNs, and its LUNs alone.
#include "HbaTarget.h"

#include <list>
#include <utility>
#include <vector>

#include "AgtLibCommon.h"
#include "AgtLibEntry.h"
#include "AgtLibLog.h"
#include "FixedText.h"
#include "HbaAgentError.h"
#include "JsonValues.h"

namespace {

// The request's WWN members, in order, until the first one that is not a
// WWN text; false then, with the error of `Error` in result.
template <typename Error>
bool checkWwns(const Json::Value &request, std::initializer_list<const char *> keys,
               std::vector<std::string> &wwns, Json::Value &result)
{
    // Texts are stored before they are checked, so after a failure wwns also holds the bad one and
    // nothing behind it. With three keys and a bad second one it ends with two elements; callers
    // may index it only after true.
    for (const char *key : keys) {
        wwns.push_back(jsonText(jsonMember(request, key)));
        if (validateWWN(wwns.back()) != 0) {
            AGT_LOG(AGT_LOG_WARN, "wwn is not in proper format");
            // Callers return result as it is when they get false, so the error has to be in it by
            // now.
            updateErrorDetails(Error(), result);
            return false;
        }
    }
    return true;
}

// "none", or the names of the classes 1-3 set in the mask joined by ", ".
std::string classOfServiceText(uint32_t mask)
{
    // Only a mask of zero gives "none". Bits other than the three listed below are skipped without
    // a trace.
    if (mask == 0)
        return "none";
    std::string text;
    // Class n has the bit 1 << n: class 1 is 0x2, class 2 is 0x4, class 3 is 0x8.
    const struct {
        uint32_t bit;
        const char *name;
    } classes[] = {{0x2, "Class-1"}, {0x4, "Class-2"}, {0x8, "Class-3"}};
    // For 0xC the first bit test fails, 0x4 gives "Class-2" and 0x8 adds ", Class-3", so the text
    // is "Class-2, Class-3".
    for (const auto &c : classes) {
        if ((mask & c.bit) == 0)
            continue;
        // The separator goes in front of every name but the first, so none is left at the end.
        if (!text.empty())
            text += ", ";
        text += c.name;
    }
    return text;
}

// Builds the "deviceData" part of getCompleteRemotePort. WWNs and the FC ID are turned into text;
// the casts to Json::UInt pick the unsigned constructor, so a 32-bit value above 2147483647 does
// not come out negative.
Json::Value deviceData(const hbaTargetInfo_t &t)
{
    Json::Value d(Json::objectValue);
    d["nodeWwn"_key] = hba_wwn_to_std_str(t.PortAttr.NodeWWN);
    d["remotePortWwn"_key] = hba_wwn_to_std_str(t.PortAttr.PortWWN);
    d["fcID"_key] = fcid_to_str(t.PortAttr.PortFcId);
    d["portSupportedClassofService"_key] =
        classOfServiceText(t.PortAttr.PortSupportedClassofService);
    d["portSymbolicName"_key] = agtFieldValue(t.PortAttr.PortSymbolicName);
    d["frameSize"_key] = Json::UInt(t.PortAttr.PortMaxFrameSize);
    d["isTarget"_key] = t.isTarget;
    d["state"_key] = agtFieldValue(t.State);
    d["vendor"_key] = agtFieldValue(t.VendorId);
    d["productId"_key] = agtFieldValue(t.ProductId);
    d["productRevision"_key] = agtFieldValue(t.ProductRevisionLevel);
    d["type"_key] = agtFieldValue(t.DeviceType);
    d["qosPriority"_key] = agtFieldValue(t.QosPriority);
    d["qosFlowId"_key] = Json::UInt(t.QosFlowId);
    d["currentSpeed"_key] = Json::UInt(t.CurrentSpeed);
    d["trlEnforced"_key] = agtFieldValue(t.TRLEnforced);
    d["bus"_key] = Json::UInt(t.busNumber);
    d["targetID"_key] = Json::UInt(t.targetId);
    d["stateValue"_key] = t.stateValue;
    d["stateMofValue"_key] = t.stateMofValue;
    return d;
}

// Called only after the nexus read succeeded; otherwise the caller leaves the whole object out and
// answers null in its place.
Json::Value fcpimProperties(const hbaFcpimInfo_t &f)
{
    Json::Value p(Json::objectValue);
    p["fcpImState"_key] = agtFieldValue(f.state);
    p["dataRetransSupport"_key] = f.retry;
    p["taskRetryIdentiSupport"_key] = f.taskRetryId;
    p["recSupport"_key] = f.recSupport;
    p["confirmedCompletionSupport"_key] = f.confCompSupport;
    p["profileState"_key] = f.ioProfile;
    p["ioStartTime"_key] = Json::UInt(f.ioStartTime);
    return p;
}

// Derives the number from the first dword of the LUN id alone. Both LUN forms below use it, so a
// LUN carries the same "number" in either answer.
int lunNumber(const hbaLunInfo_t &lun)
{
    return static_cast<int>(getLunNumberRepresentation(lun.LunId.dword[0]));
}

// The long form, for getCompleteRemotePort. Its "capacity" is a text, while shortLunObject gives a
// number, so a client can't read both with the same code.
Json::Value lunObject(const hbaLunInfo_t &lun)
{
    Json::Value l(Json::objectValue);
    char id[24];
    convertLunToString(lun.LunId.value, id, sizeof id);
    l["lunId"_key] = id;
    l["number"_key] = lunNumber(lun);
    l["capacity"_key] = ctr64_to_str(static_cast<int64_t>(lun.Capacity));
    l["blockSize"_key] = Json::UInt(lun.BlockSize);
    l["vendor"_key] = agtFieldValue(lun.VendorId);
    l["productID"_key] = agtFieldValue(lun.ProductId);
    l["productRevision"_key] = agtFieldValue(lun.ProductRevisionLevel);
    l["productSerialNumber"_key] = agtFieldValue(lun.ProductSerialNumber);
    l["osDeviceName"_key] = agtFieldValue(lun.OsDeviceName);
    l["lunDescIdType"_key] = static_cast<int>(lun.lunDescIdType);
    // The member is absent, not empty, when the device identification page is not available;
    // readers must test for it.
    if (lun.isDevIdPageAvailable)
        l["lunDescription"_key] = agtFieldValue(lun.lunDescription);
    return l;
}

// The short form, for getAllLunsByRemotePort: no "lunId", OS device name or description, so
// "number" is what identifies the LUN.
Json::Value shortLunObject(const hbaLunInfo_t &lun)
{
    Json::Value l(Json::objectValue);
    l["blockSize"_key] = Json::UInt(lun.BlockSize);
    l["capacity"_key] = Json::UInt64(lun.Capacity);  // MiB; 2^32 MiB is only 4 PiB
    l["number"_key] = lunNumber(lun);
    l["productID"_key] = agtFieldValue(lun.ProductId);
    l["productRevision"_key] = agtFieldValue(lun.ProductRevisionLevel);
    l["productSerialNumber"_key] = agtFieldValue(lun.ProductSerialNumber);
    l["vendor"_key] = agtFieldValue(lun.VendorId);
    return l;
}

}  // namespace

Json::Value getAllRemotePorts(const Json::Value &request)
{
    return agtGuardedEntry("getAllRemotePorts", [&] {
        Json::Value result;
        std::vector<std::string> wwn;
        if (!checkWwns<ErrorBadWwn>(request, {"pPortWwn", "lPortWwn"}, wwn, result))
            return result;
        std::list<std::string> rports;
        if (hba_getAllRports(wwn[0], wwn[1], 0, rports) != 0) {
            AGT_LOG(AGT_LOG_WARN, "hba_getRPortAttributes failed.");
            updateErrorDetails(ErrorFetchRPort(), result);
            return result;
        }
        // result is still null here and becomes an array with the first append. A logical port
        // that sees no remote ports therefore answers null, not [].
        for (const std::string &rport : rports) {
            Json::Value entry(Json::objectValue);
            entry["remotePortWwn"_key] = rport;
            result.append(std::move(entry));
        }
        AGT_LOG(AGT_LOG_TRACE, "Returned array of remote ports %u",
                static_cast<unsigned>(rports.size()));
        return result;
    });
}

// Makes two separate reads for the same three WWNs. Only the second, for the attributes and LUNs,
// decides whether the request fails.
Json::Value getCompleteRemotePort(const Json::Value &request)
{
    return agtGuardedEntry("getCompleteRemotePort", [&] {
        Json::Value result;
        std::vector<std::string> wwn;
        if (!checkWwns<ErrorBadWwn>(request, {"pPortWwn", "lPortWwn", "rPortWwn"}, wwn, result))
            return result;
        hbaFcpimInfo_t fcpim{};
        Json::Value nexus;
        // A failure here is tolerated: nexus stays null and goes out as "fcpimProperties": null,
        // with the rest of the answer intact.
        if (hba_getFcpimProperties(wwn[0], wwn[1], wwn[2], 0, &fcpim) == 0)
            nexus = fcpimProperties(fcpim);

        hbaTargetInfo_t target{};
        std::vector<hbaLunInfo_t> luns;
        std::list<std::string> resultLog;
        // One call fills the target, its LUNs and the log texts. Its failure drops the nexus
        // properties too, since only the error is answered.
        if (hba_getRportAttrWithLuns(wwn[0], wwn[1], wwn[2], 0, &target, luns, resultLog) != 0) {
            AGT_LOG(AGT_LOG_WARN, "hba_getRportAttrWithLuns failed.");
            updateErrorDetails(ErrorFetchRPort(), result);
            return result;
        }
        result["deviceData"_key] = deviceData(target);
        result["fcpimProperties"_key] = std::move(nexus);
        // Made an array from the start, so a remote port without LUNs gives [] here; the same goes
        // for the log list below.
        Json::Value lunList(Json::arrayValue);
        for (const hbaLunInfo_t &lun : luns)
            lunList.append(lunObject(lun));
        result["lunList"_key] = std::move(lunList);
        Json::Value log(Json::arrayValue);
        for (const std::string &text : resultLog)
            log.append(text);
        result["resultLogList"_key] = std::move(log);
        AGT_LOG(AGT_LOG_TRACE, "returned complete RPort of hbaTargetInfo_t and lunInfo.");
        return result;
    });
}

// A malformed WWN gives ErrorBadValue here, not the ErrorBadWwn of the other two lookups.
Json::Value getAllLunsByRemotePort(const Json::Value &request)
{
    return agtGuardedEntry("getAllLunsByRemotePort", [&] {
        Json::Value result;
        std::vector<std::string> wwn;
        if (!checkWwns<ErrorBadValue>(request, {"pPortWwn", "lPortWwn", "rPortWwn"}, wwn, result))
            return result;
        std::vector<hbaLunInfo_t> luns;
        if (hba_getLunAttributes(wwn[0], wwn[1], wwn[2], 0, luns) != 0) {
            AGT_LOG(AGT_LOG_TRACE, "hba_getLunAttributes returend error.");
            updateErrorDetails(ErrorFetchLUN(), result);
            return result;
        }
        // As with the remote ports, no LUNs means that nothing is appended and the answer is null.
        for (const hbaLunInfo_t &lun : luns)
            result.append(shortLunObject(lun));
        AGT_LOG(AGT_LOG_TRACE, "returned array of hbaLunInfo_t.");
        return result;
    });
}

Json::Value getCompleteRemotePortByVF(const Json::Value &request)
{
    (void)request;  // the virtual fabric form was never filled in
    return Json::Value();
}
