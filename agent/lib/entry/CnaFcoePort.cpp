// FCoE port entry points: attributes from the port and PCI-function
// records, and the FCoE function switched on or off.
#include "CnaFcoePort.h"

#include <list>
#include <string>
#include <utility>

#include "AgtLibCommon.h"
#include "AgtLibEntry.h"
#include "AgtLibEthPortFcoe.h"
#include "AgtLibLog.h"
#include "AgtLibPort.hpp"
#include "AgtLibPortText.h"
#include "FixedText.h"
#include "HbaPortData.h"
#include "HbaAgentError.h"
#include "JsonValues.h"

namespace {

// Fills in the keys that come from the port record. hbaAddFunctionKeys later adds those of the
// function record to the same object.
void addPortKeys(const hbaPortInfo_t &info, Json::Value &d)
{
    const HBA_PORTATTRIBUTES &std = info.std_attribs;
    const hbaExtPortAttributes_t &ext = info.ext_attribs;
    // The one frame size is published under two keys, as is the port WWN further down; a change to
    // either source shows in both keys.
    d["mtu"_key] = Json::UInt(std.PortMaxFrameSize);
    d["maxFrameSize"_key] = Json::UInt(std.PortMaxFrameSize);
    d["trlState"_key] = ext.rateLimit;
    d["trlDefaultSpeed"_key] = ext.trlDefSpeed;
    d["nodeWwn"_key] = hba_wwn_to_std_str(std.NodeWWN);
    d["supportedClasses"_key] = agtClassOfServiceText(std.PortSupportedClassofService, "None");
    d["symbolicName"_key] = agtFieldValue(std.PortSymbolicName);
    d["portWwn"_key] = agtFieldValue(info.wwn_str);
    d["fcoePortWwn"_key] = agtFieldValue(info.wwn_str);
    d["beaconState"_key] = ext.beaconing;
    d["hardwarePath"_key] = agtFieldValue(ext.hwPath);
    d["fcoeMacAddress"_key] = agtFieldValue(info.fcoe_mac_str);
    d["vlanId"_key] = agtFieldValue(info.vlanIdStr);
    if (info.mz)
        d["fcoeFactoryMacAddress"_key] = agtFieldValue(ext.factoryFcoeMacStr);
}

}  // namespace

// Reads the port record first and the function record second, both by the same index. The keys
// gather in a local object that is moved into the result only after both reads have succeeded, so
// an error answer carries no partial port data.
Json::Value getFcoeByPort(const Json::Value &request)
{
    return agtGuardedEntry("getFcoeByPort", [&] {
        Json::Value result;
        const auto req = agtReadRequest(
            request, {agtIndexField("indexStr", "Index %s is not in proper format ")});
        if (!req.ok())
            return req.error;
        const std::string index = req[0].text;
        hbaPortInfo_t info{};
        vhbaPortInfo_t fn{};
        // Length tells the two kinds of index apart: a MAC has six pairs and five separators, 6 *
        // 2 + 5 = 17 characters, while a WWN of eight pairs has 8 * 2 + 7 = 23. This relies on
        // agtReadRequest having refused malformed text already.
        if (index.size() == 17) {
            agtCopyText(info.fcoe_mac_str, index);
            // The second record is keyed here as well, since each lookup takes its index from its
            // own structure.
            agtCopyText(fn.fcoeMac, index);
        } else {
            agtCopyText(info.wwn_str, index);
            agtCopyText(fn.wwn_str, index);
        }
        int rc = hba_getPortAttributes(&info);
        if (rc != 0) {
            AGT_LOG(AGT_LOG_WARN, "hba_getPortAttributes returned error: %d", rc);
            updateErrorDetails(ErrorPort(), result);
            return result;
        }
        // Answers JSON null, neither an error nor an empty fcoePortData, and leaves the function
        // record unread.
        if (!info.fc)
            return Json::Value();
        Json::Value data;
        addPortKeys(info, data);
        rc = hba_getvhbaPortAttributes(&fn, false);
        if (rc != 0) {
            AGT_LOG(AGT_LOG_WARN, "hba_getvhbaPortAttributes returned error: %d", rc);
            updateErrorDetails(ErrorPort(), result);
            return result;
        }
        hbaAddFunctionKeys(fn, data);
        result["ifType"_key] = "-";
        result["fcoePortData"_key] = std::move(data);
        return result;
    });
}

// The index, the port object and the whole propArray are checked before the adapter is called, so
// a malformed request changes nothing.
Json::Value setFcoeByPort(const Json::Value &request)
{
    return agtGuardedEntry("setFcoeByPort", [&] {
        const Json::Value &names = jsonMember(request, "propArray");
        AGT_LOG(AGT_LOG_TRACE, "\nIn %s at %d: Size = %u isObject = %d array size = %u\n",
                "setFcoeByPort", __LINE__, request.size(), request.isObject() ? 1 : 0,
                names.isArray() ? names.size() : 0u);
        Json::Value result;
        const auto req =
            agtReadRequest(request, {agtIndexField("indexStr", "Mac %s is not in proper format ")});
        if (!req.ok())
            return req.error;
        const std::string index = req[0].text;
        const Json::Value &port = jsonMember(request, "fcoePort");
        if (!port.isObject()) {
            AGT_LOG(AGT_LOG_WARN, "expected port object. Didnt receive. Throw error");
            updateErrorDetails(ErrorBadJsonObject(), result);
            return result;
        }
        // Null is let through and acts as an empty list. Any other non-array throws, and
        // agtGuardedEntry turns the exception into the ErrorBadValue answer.
        if (!names.isNull() && !names.isArray())
            throw JsonConversionError("propArray is not an array");
        bool listed = false;
        // Has a meaning only while listed is true; its false is a placeholder and not a request to
        // disable.
        bool enable = false;
        for (const Json::Value &n : names) {
            // The scan goes on after "portStatus" has been found, so a later name that is not a
            // text still refuses the request. The listed flag makes a repeated "portStatus" count
            // once.
            if (!n.isString())
                throw JsonConversionError("a property name is not a text");
            if (!listed && n.asString() == "portStatus" && port.isMember("portStatus")) {
                enable = jsonBool(port["portStatus"_key], JsonBoolRule::Typed);
                listed = true;
            }
        }
        // Without a listed and present "portStatus" the function keeps its
        // state; an index that names no FC function still fails.
        std::list<std::string> errors;
        int rc = 0;
        // With a listed "portStatus" the setter reports the failure itself; otherwise the index is
        // just looked up. The -4 needs only to be nonzero to reach the error branch: it goes to
        // the log, while errors stays empty and the client receives "[]".
        if (listed)
            rc = cna_setFcoePort(index.c_str(), enable, errors);
        else if (!cna_hasFcoePort(index.c_str()))
            rc = -4;
        if (rc != 0) {
            AGT_LOG(AGT_LOG_WARN, "cna_setFcoePort returned error: %d", rc);
            ErrorSetFcoePort error;
            error.appendErrorString(getFormatedErrorString(errors));
            updateErrorDetails(error, result);
            return result;
        }
        AGT_LOG(AGT_LOG_TRACE, "CnaFcoePort::cna_setFcoePort Succeeded.");
        result["status"_key] = 0;
        return result;
    });
}
