// Remote port and LUN entry points: the remote ports a logical port sees,
// one remote port with its nexus properties and LUNs, and its LUNs alone.
#include "HbaTarget.h"

#include <list>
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
    // Texts are stored in the order of the keys, so a caller can use wwns[0], wwns[1] and so on
    // only after true is returned. On false the vector ends with the refused text and later keys
    // have not been read. A member that is not text throws instead of giving false, which leaves
    // the answer to the caller's guard.
    for (const char *key : keys) {
        wwns.push_back(jsonText(jsonMember(request, key)));
        if (validateWWN(wwns.back()) != 0) {
            AGT_LOG(AGT_LOG_WARN, "wwn is not in proper format");
            updateErrorDetails(Error(), result);
            return false;
        }
    }
    return true;
}

// "none", or the names of the classes 1-3 set in the mask joined by ", ".
std::string classOfServiceText(uint32_t mask)
{
    // Only a mask of zero gives "none". A mask of 0xC gives "Class-2, Class-3", while a mask with
    // none of the three known bits, such as 0x1, gives an empty text.
    if (mask == 0)
        return "none";
    std::string text;
    const struct {
        uint32_t bit;
        const char *name;
    } classes[] = {{0x2, "Class-1"}, {0x4, "Class-2"}, {0x8, "Class-3"}};
    for (const auto &c : classes) {
        if ((mask & c.bit) == 0)
            continue;
        // The separator goes in front of every name but the first, so none is left over at the end
        // whichever bits are set.
        if (!text.empty())
            text += ", ";
        text += c.name;
    }
    return text;
}

// Copies an already filled target structure into the "deviceData" member. The fixed-width text
// fields go through agtFieldText, and the numeric state codes are sent beside the state text.
Json::Value deviceData(const hbaTargetInfo_t &t)
{
    Json::Value d(Json::objectValue);
    d["nodeWwn"] = hba_wwn_to_std_str(t.PortAttr.NodeWWN);
    d["remotePortWwn"] = hba_wwn_to_std_str(t.PortAttr.PortWWN);
    d["fcID"] = fcid_to_str(t.PortAttr.PortFcId);
    d["portSupportedClassofService"] = classOfServiceText(t.PortAttr.PortSupportedClassofService);
    d["portSymbolicName"] = agtFieldText(t.PortAttr.PortSymbolicName);
    // The explicit conversion selects Json::Value's unsigned constructor whatever integer type the
    // field has.
    d["frameSize"] = Json::UInt(t.PortAttr.PortMaxFrameSize);
    d["isTarget"] = t.isTarget;
    d["state"] = agtFieldText(t.State);
    d["vendor"] = agtFieldText(t.VendorId);
    d["productId"] = agtFieldText(t.ProductId);
    d["productRevision"] = agtFieldText(t.ProductRevisionLevel);
    d["type"] = agtFieldText(t.DeviceType);
    d["qosPriority"] = agtFieldText(t.QosPriority);
    d["qosFlowId"] = Json::UInt(t.QosFlowId);
    d["currentSpeed"] = Json::UInt(t.CurrentSpeed);
    d["trlEnforced"] = agtFieldText(t.TRLEnforced);
    d["bus"] = Json::UInt(t.busNumber);
    d["targetID"] = Json::UInt(t.targetId);
    d["stateValue"] = t.stateValue;
    d["stateMofValue"] = t.stateMofValue;
    return d;
}

// Reached only after hba_getFcpimProperties has succeeded; when it fails, the caller sends null in
// place of this object.
Json::Value fcpimProperties(const hbaFcpimInfo_t &f)
{
    Json::Value p(Json::objectValue);
    p["fcpImState"] = agtFieldText(f.state);
    p["dataRetransSupport"] = f.retry;
    p["taskRetryIdentiSupport"] = f.taskRetryId;
    p["recSupport"] = f.recSupport;
    p["confirmedCompletionSupport"] = f.confCompSupport;
    p["profileState"] = f.ioProfile;
    p["ioStartTime"] = Json::UInt(f.ioStartTime);
    return p;
}

// Both LUN forms take their number from here, so a LUN has the same number in the full and the
// short list. Only the first dword of the identifier is used.
int lunNumber(const hbaLunInfo_t &lun)
{
    return static_cast<int>(getLunNumberRepresentation(lun.LunId.dword[0]));
}

// The full form of a LUN, used by getCompleteRemotePort; shortLunObject is the reduced form for
// the plain LUN list.
Json::Value lunObject(const hbaLunInfo_t &lun)
{
    Json::Value l(Json::objectValue);
    char id[24];
    convertLunToString(lun.LunId.value, id, sizeof id);
    l["lunId"] = id;
    l["number"] = lunNumber(lun);
    // Sent as text here but as a number in shortLunObject, so a reader cannot handle the two forms
    // alike.
    l["capacity"] = ctr64_to_str(static_cast<int64_t>(lun.Capacity));
    l["blockSize"] = Json::UInt(lun.BlockSize);
    l["vendor"] = agtFieldText(lun.VendorId);
    l["productID"] = agtFieldText(lun.ProductId);
    l["productRevision"] = agtFieldText(lun.ProductRevisionLevel);
    l["productSerialNumber"] = agtFieldText(lun.ProductSerialNumber);
    l["osDeviceName"] = agtFieldText(lun.OsDeviceName);
    l["lunDescIdType"] = static_cast<int>(lun.lunDescIdType);
    // The identifier type is always sent, but the description only when its page was available; an
    // absent member is therefore different from an empty one.
    if (lun.isDevIdPageAvailable)
        l["lunDescription"] = agtFieldText(lun.lunDescription);
    return l;
}

Json::Value shortLunObject(const hbaLunInfo_t &lun)
{
    Json::Value l(Json::objectValue);
    l["blockSize"] = Json::UInt(lun.BlockSize);
    l["capacity"] = Json::UInt64(lun.Capacity);  // MiB; 2^32 MiB is only 4 PiB
    l["number"] = lunNumber(lun);
    l["productID"] = agtFieldText(lun.ProductId);
    l["productRevision"] = agtFieldText(lun.ProductRevisionLevel);
    l["productSerialNumber"] = agtFieldText(lun.ProductSerialNumber);
    l["vendor"] = agtFieldText(lun.VendorId);
    return l;
}

}  // namespace

Json::Value getAllRemotePorts(const Json::Value &request)
{
    return agtGuardedEntry("getAllRemotePorts", [&] {
        Json::Value result;
        std::vector<std::string> wwn;
        // Reading wwn[0] and wwn[1] below relies on this check having passed for both keys.
        if (!checkWwns<ErrorBadWwn>(request, {"pPortWwn", "lPortWwn"}, wwn, result))
            return result;
        std::list<std::string> rports;
        if (hba_getAllRports(wwn[0], wwn[1], 0, rports) != 0) {
            AGT_LOG(AGT_LOG_WARN, "hba_getRPortAttributes failed.");
            updateErrorDetails(ErrorFetchRPort(), result);
            return result;
        }
        // The answer is itself the array, with one object for each remote port. Without remote
        // ports nothing is appended and it stays null, not an empty array.
        for (const std::string &rport : rports) {
            Json::Value entry(Json::objectValue);
            entry["remotePortWwn"] = rport;
            result.append(entry);
        }
        AGT_LOG(AGT_LOG_TRACE, "Returned array of remote ports %u",
                static_cast<unsigned>(rports.size()));
        return result;
    });
}

Json::Value getCompleteRemotePort(const Json::Value &request)
{
    return agtGuardedEntry("getCompleteRemotePort", [&] {
        Json::Value result;
        std::vector<std::string> wwn;
        if (!checkWwns<ErrorBadWwn>(request, {"pPortWwn", "lPortWwn", "rPortWwn"}, wwn, result))
            return result;
        // The nexus read is optional: when it fails the request goes on and "fcpimProperties" is
        // sent as null.
        hbaFcpimInfo_t fcpim{};
        Json::Value nexus;
        if (hba_getFcpimProperties(wwn[0], wwn[1], wwn[2], 0, &fcpim) == 0)
            nexus = fcpimProperties(fcpim);

        hbaTargetInfo_t target{};
        std::vector<hbaLunInfo_t> luns;
        std::list<std::string> resultLog;
        // This read is required, unlike the one before it. On failure only the error is answered:
        // the nexus properties already read and any texts in resultLog are dropped.
        if (hba_getRportAttrWithLuns(wwn[0], wwn[1], wwn[2], 0, &target, luns, resultLog) != 0) {
            AGT_LOG(AGT_LOG_WARN, "hba_getRportAttrWithLuns failed.");
            updateErrorDetails(ErrorFetchRPort(), result);
            return result;
        }
        result["deviceData"] = deviceData(target);
        result["fcpimProperties"] = nexus;
        // Declared as an array so that a remote port without LUNs sends an empty list and not
        // null; the log list below is treated the same way.
        Json::Value lunList(Json::arrayValue);
        for (const hbaLunInfo_t &lun : luns)
            lunList.append(lunObject(lun));
        result["lunList"] = lunList;
        Json::Value log(Json::arrayValue);
        for (const std::string &text : resultLog)
            log.append(text);
        result["resultLogList"] = log;
        AGT_LOG(AGT_LOG_TRACE, "returned complete RPort of hbaTargetInfo_t and lunInfo.");
        return result;
    });
}

Json::Value getAllLunsByRemotePort(const Json::Value &request)
{
    return agtGuardedEntry("getAllLunsByRemotePort", [&] {
        Json::Value result;
        std::vector<std::string> wwn;
        // A malformed WWN is answered with ErrorBadValue here, while the other two remote port
        // requests use ErrorBadWwn.
        if (!checkWwns<ErrorBadValue>(request, {"pPortWwn", "lPortWwn", "rPortWwn"}, wwn, result))
            return result;
        std::vector<hbaLunInfo_t> luns;
        if (hba_getLunAttributes(wwn[0], wwn[1], wwn[2], 0, luns) != 0) {
            AGT_LOG(AGT_LOG_TRACE, "hba_getLunAttributes returend error.");
            updateErrorDetails(ErrorFetchLUN(), result);
            return result;
        }
        // The LUN objects are appended straight to the answer, without a "lunList" member around
        // them, so a remote port with no LUNs gives null.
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
