// The port and PCI-function settings entry points: a request lists the
// properties to change and carries their values; only a property both listed
// and present is taken. Every request check runs before the first command.
#include "HbaPortSettings.h"

#include <cstring>
#include <list>
#include <string>

#include "AgtLibCommon.h"
#include "AgtLibEntry.h"
#include "AgtLibLog.h"
#include "AgtLibPortSettings.h"
#include "FixedText.h"
#include "HbaAgentError.h"
#include "HbaPortRequest.h"
#include "JsonValues.h"

namespace {

const JsonBoolRule kTyped = JsonBoolRule::Typed;

// Adds the mask to one of the four flag bytes and keeps the bits set earlier, so several
// properties can share a byte. The caller must pass a byte index from 0 to 3; it is not checked.
void setValid(char (&valid)[4], int byte, uint8_t mask)
{
    valid[byte] = static_cast<char>(static_cast<uint8_t>(valid[byte]) | mask);
}

// Copies the members of the coalescing group that `from` holds.
template <typename Record>
void takeCoalescing(const Json::Value &from, Record &r)
{
    // Each member is optional: {"latency": 5} sets latency and leaves the other two as the record
    // had them.
    if (from.isMember("coalesce"))
        r.coalesce = jsonInt(from["coalesce"]);
    if (from.isMember("latency"))
        r.latency = jsonInt(from["latency"]);
    if (from.isMember("delay"))
        r.delay = jsonInt(from["delay"]);
}

// Reads "bootOverSanData" into `bos`. False with the error written into
// `result` for a bad structure or entry.
bool takeBootOverSan(const Json::Value &data, bosCfg_t &bos, Json::Value &result)
{
    if (!data.isObject()) {
        AGT_LOG(AGT_LOG_WARN, "expected BootOverSan object. Didnt receive. Throw error");
        updateErrorDetails(ErrorBadJsonObject(), result);
        return false;
    }
    // The fields are written straight into the caller's record, even if a later check fails. That
    // does no harm only because the caller gives up the whole record when this function returns
    // false.
    bos.bosEnable = jsonBool(jsonMember(data, "enable"), kTyped);
    bos.bosOption = jsonInt(jsonMember(data, "option"));
    bos.bosSpeed = jsonInt(jsonMember(data, "speed"));
    bos.bosTopology = jsonInt(jsonMember(data, "topology"));
    bos.bootUpDelay = jsonInt(jsonMember(data, "configureSanBootUpDelay"));
    const Json::Value &luns = jsonMember(data, "remotePortLunArray");
    // An empty array is accepted and leaves the list empty; null is not an array and is refused.
    if (!luns.isArray()) {
        AGT_LOG(AGT_LOG_WARN, "expected remotePortLunArray as Array.");
        updateErrorDetails(ErrorBadJsonArray(), result);
        return false;
    }
    // Keeps the list equal to this request's entries. If "bootOverSanData" is listed twice, the
    // second pass would otherwise add every LUN again.
    bos.bosBootLun.clear();
    for (const Json::Value &element : luns) {
        // A malformed element leaves by exception, while a bad value inside an element returns
        // false with the error in `result`. Callers have to allow for both.
        if (!element.isObject())
            throw JsonConversionError("a boot LUN entry is not an object");
        // Pre-boot entries, which getBootOverSanByPort lists in the same array, are dropped before
        // any check. They are neither validated nor counted towards the LUN limit.
        if (jsonText(jsonMember(element, "preBootConfigured")) == "true")
            continue;
        const Json::Value &lun = jsonMember(element, "lunNumber");
        const Json::Value &rwwn = jsonMember(element, "remotePortWwn");
        // An entry lacking either half of the address is passed over silently, not treated as an
        // error.
        if (lun.isNull() || rwwn.isNull())
            continue;
        const std::string lunText = jsonText(lun);
        const std::string rwwnText = jsonText(rwwn);
        // Tested before the LUN, so an entry with both values bad is reported as ErrorBadWwn.
        if (validateWWN(rwwnText) != 0) {
            AGT_LOG(AGT_LOG_WARN, "remotePortWwn %s is not in proper format", rwwnText.c_str());
            updateErrorDetails(ErrorBadWwn(), result);
            return false;
        }
        // The size is compared before the push: once QVT_BOOT_MAX_BLUNS entries are stored, the
        // next usable one refuses the whole request instead of being cut off.
        if (!agtIsLunText(lunText) || bos.bosBootLun.size() == QVT_BOOT_MAX_BLUNS) {
            AGT_LOG(AGT_LOG_WARN, "boot LUN %s refused: not a LUN text or over %d LUNs",
                    lunText.c_str(), QVT_BOOT_MAX_BLUNS);
            updateErrorDetails(ErrorBadValue(), result);
            return false;
        }
        bosBootLun_t entry{};
        agtCopyText(entry.rwwn_str, rwwnText);
        agtCopyText(entry.lun, lunText);
        bos.bosBootLun.push_back(entry);
    }
    return true;
}

// Takes one listed property of setPortByWwn into the record. False with the
// error in `result` when a taken value is refused.
bool takePortProperty(const std::string &name, const Json::Value &port, hbaPortInfo_t &info,
                      Json::Value &result)
{
    hbaExtPortAttributes_t &ext = info.ext_attribs;
    // Naming any one of the three takes the whole group. With ["delay"] listed and a port of
    // {"latency": 5, "delay": 2}, both values are taken under one flag. That is why the presence
    // test below is skipped for them.
    const bool coalescing = name == "coalesce" || name == "delay" || name == "latency";
    if (!coalescing && !port.isMember(name))
        return true;
    // Both choices are references, so nothing is copied. The coalescing branch does not use
    // `value`; it reads from `port` directly.
    const Json::Value &value = coalescing ? Json::Value::nullSingleton() : port[name];
    if (name == "portStatus") {
        // Only these two states are ever requested. getPortByWwn reports the reverse mapping,
        // where link-down also reads as true.
        info.std_attribs.PortState =
            jsonBool(value, kTyped) ? HBA_PORTSTATE_ONLINE : HBA_PORTSTATE_OFFLINE;
        setValid(ext.valid, 1, PORT_VALID_PORT_STATUS);
    } else if (name == "rateLimit") {
        ext.rateLimit = jsonBool(value, kTyped);
        setValid(ext.valid, 1, PORT_VALID_RATE_LIMIT);
    } else if (name == "qos") {
        ext.qos = jsonBool(value, kTyped);
        setValid(ext.valid, 1, PORT_VALID_QOS);
    } else if (name == "qosOperParam") {
        // Checked first because isMember is meant for objects. The three bandwidths are optional
        // one by one but share a single flag.
        if (!value.isObject())
            throw JsonConversionError("qosOperParam is not an object");
        if (value.isMember("qosBwHigh"))
            ext.opQosPara.qosBwHigh = jsonInt(value["qosBwHigh"]);
        if (value.isMember("qosBwMed"))
            ext.opQosPara.qosBwMed = jsonInt(value["qosBwMed"]);
        if (value.isMember("qosBwLow"))
            ext.opQosPara.qosBwLow = jsonInt(value["qosBwLow"]);
        setValid(ext.valid, 3, PORT_VALID_QOS_BW);
    } else if (name == "pathTov") {
        ext.pathTov = static_cast<uint16_t>(jsonInt(value));
        setValid(ext.valid, 0, PORT_VALID_PATH_TOV);
    } else if (name == "configuredTopology") {
        ext.configuredTopology = jsonInt(value);
        setValid(ext.valid, 2, PORT_VALID_CFG_TOPOLOGY);
    } else if (name == "configuredSpeed") {
        ext.configuredSpeed = static_cast<uint32_t>(jsonInt(value));
        setValid(ext.valid, 0, PORT_VALID_CFG_SPEED);
    } else if (name == "linkBeaconState") {
        ext.linkBeaconState = jsonBool(value, kTyped);
        setValid(ext.valid, 0, PORT_VALID_LINK_BEACON);
    } else if (name == "beaconState") {
        ext.beaconing = jsonBool(value, kTyped);
        // The duration travels only with "beaconState"; listing "portBeaconDuration" by itself
        // matches no branch and has no effect.
        if (port.isMember("portBeaconDuration"))
            ext.duration = jsonUInt(port["portBeaconDuration"]);
        setValid(ext.valid, 0, PORT_VALID_BEACON);
    } else if (name == "maxFrameSize") {
        info.std_attribs.PortMaxFrameSize = static_cast<HBA_UINT32>(jsonInt(value));
        setValid(ext.valid, 0, PORT_VALID_MAX_FRAME_SIZE);
    } else if (name == "loggingLevel") {
        ext.logLevel = jsonInt(value);
        setValid(ext.valid, 2, PORT_VALID_LOG_LEVEL);
    } else if (name == "queueDepth") {
        ext.queueDepth = jsonInt(value);
        setValid(ext.valid, 2, PORT_VALID_QUEUE_DEPTH);
    } else if (coalescing) {
        takeCoalescing(port, ext);
        setValid(ext.valid, 1, PORT_VALID_COALESCE);
    } else if (name == "bootOverSanData") {
        // The flag is set only after the whole block has been accepted. On false the error is
        // already in `result` and the caller must return it unchanged.
        if (!takeBootOverSan(value, ext.bos, result))
            return false;
        setValid(ext.valid, 1, PORT_VALID_BOS);
    } else if (name == "trlDefSpeed") {
        ext.trlDefSpeed = jsonInt(value);
        setValid(ext.valid, 2, PORT_VALID_TRL_DEF_SPEED);
    } else if (name == "profileOn") {
        ext.profileOn = jsonBool(value, kTyped);
        setValid(ext.valid, 3, PORT_VALID_PROFILE);
    } else if (name == "lunMaskStatus") {
        ext.lunMaskingStatus = jsonBool(value, kTyped);
        setValid(ext.valid, 3, PORT_VALID_LUN_MASKING);
    } else if (name == "ioExecutionThrottleValue") {
        ext.throttleConfValue = jsonInt(value);
        setValid(ext.valid, 3, PORT_VALID_THROTTLE);
    } else if (name == "portMode") {
        // The type is tested explicitly because asString would also convert numbers and booleans
        // to text.
        if (!value.isString())
            throw JsonConversionError("portMode is not a text");
        agtCopyText(ext.portMode, value.asString());
        setValid(ext.valid, 3, PORT_VALID_PORT_MODE);
    } else if (name == "bbCreditRecoveryStatus") {
        if (!value.isString())
            throw JsonConversionError("bbCreditRecoveryStatus is not a text");
        agtCopyText(ext.bbCreditRecoveryStatus, value.asString());
        // A companion value like the beacon duration: it is read only when
        // "bbCreditRecoveryStatus" is listed and present.
        if (port.isMember("configuredBbScnCount"))
            ext.configuredBbScnCount = jsonInt(port["configuredBbScnCount"]);
        setValid(ext.valid, 3, PORT_VALID_BBCR);
    }
    // A name that matches no branch also ends here, so an unknown property is ignored without an
    // error or a flag.
    return true;
}

// The names a request lists; every element must be a text.
std::list<std::string> listedNames(const Json::Value &names)
{
    std::list<std::string> out;
    // No list at all means no properties, not an error. The setters still make their data-layer
    // call, with every flag clear.
    if (names.isNull())
        return out;
    if (!names.isArray())
        throw JsonConversionError("the property list is not an array");
    for (const Json::Value &n : names) {
        // The first element that is not a text abandons the whole list, so a caller never works
        // with part of it. Order and duplicates are kept.
        if (!n.isString())
            throw JsonConversionError("a property name is not a text");
        out.push_back(n.asString());
    }
    return out;
}

// setFcByFcWwn and setFcoeByFcoeMac: the request is checked and the record
// built before anything is sent.
Json::Value setFunction(const Json::Value &request, bool byMac)
{
    const auto req =
        agtReadRequest(request, {byMac ? agtMacField("portMac", "mac %s is not in proper format")
                                       : agtWwnField("portWwn", "wwn %s is not in proper format")});
    if (!req.ok())
        return req.error;
    Json::Value result;
    const std::string index = req[0].text;
    vhbaPortInfo_t info{};
    // Only the index field for this kind of port is filled; the other stays empty from the zeroed
    // record.
    if (byMac)
        agtCopyText(info.fcoeMac, index);
    else
        agtCopyText(info.wwn_str, index);
    const Json::Value &data = jsonMember(request, byMac ? "fcoePortData" : "fcPortData");
    if (!data.isObject()) {
        AGT_LOG(AGT_LOG_WARN, byMac
                                  ? "fcoePort object is expected and didnt receive. Returned error."
                                  : "fcPort object is expected and didnt receive. Returned error.");
        updateErrorDetails(ErrorBadJsonObject(), result);
        return result;
    }
    for (const std::string &name : listedNames(jsonMember(request, "paramsConfigured"))) {
        const bool coalescing = name == "coalesce" || name == "delay" || name == "latency";
        // Handled ahead of the presence test, since any of the three names stands for the group,
        // as in takePortProperty.
        if (coalescing) {
            takeCoalescing(data, info);
            // The bits in this byte are 0x01 for portStatus, 0x02 for coalescing, 0x04 for
            // profileOn, 0x08 for pathTov and 0x10 for the throttle. Listing portStatus and
            // pathTov gives 0x09. A new property needs a bit of its own.
            setValid(info.valid, 0, 0x02);
            continue;
        }
        if (!data.isMember(name))
            continue;
        const Json::Value &value = data[name];
        if (name == "portStatus") {
            info.portStatus = jsonBool(value, kTyped);
            setValid(info.valid, 0, 0x01);
        } else if (name == "profileOn") {
            info.profileOn = jsonBool(value, kTyped);
            setValid(info.valid, 0, 0x04);
        } else if (name == "pathTov") {
            info.path_tov = static_cast<uint16_t>(jsonInt(value));
            setValid(info.valid, 0, 0x08);
        } else if (name == "ioExecutionThrottleValue" && !byMac) {
            // Taken for FC only. An FCoE request that lists the throttle has it ignored, and the
            // flag stays clear.
            info.throttleConfValue = jsonInt(value);
            setValid(info.valid, 0, 0x10);
        }
    }
    // All accepted properties go out in this single call, after the last check that could refuse
    // the request.
    const int rc = hba_setvhbaPortAttributes(&info);
    if (rc != 0) {
        AGT_LOG(AGT_LOG_WARN, "hba_setvhbaPortAttributes returned error: %d", rc);
        updateErrorDetails(ErrorSetvHBA(), result);
        return result;
    }
    AGT_LOG(AGT_LOG_TRACE, "hba_setvhbaPortAttributes Succeeded.");
    result["status"] = 0;
    return result;
}

}  // namespace

Json::Value setPortByWwn(const Json::Value &request)
{
    return agtGuardedEntry("setPortByWwn", [&] {
        const Json::Value &names = jsonMember(request, "propArray");
        AGT_LOG(AGT_LOG_TRACE, "\nIn %s at %d: Size = %u isObject = %d array size = %u\n",
                "setPortByWwn", __LINE__, request.size(), request.isObject() ? 1 : 0,
                names.isArray() ? names.size() : 0u);
        Json::Value result;
        hbaPortInfo_t info{};
        const auto req = agtReadRequest(request, {agtIndexField("indexStr")});
        if (!req.ok())
            return req.error;
        const std::string index = req[0].text;
        // A MAC written as six pairs with separators is 6 * 2 + 5 = 17 characters long, so the
        // length alone tells it from a WWN. This relies on agtReadRequest having checked the
        // format first.
        if (index.size() == 17)
            agtCopyText(info.fcoe_mac_str, index);
        else
            agtCopyText(info.wwn_str, index);
        const Json::Value &port = jsonMember(request, "port");
        if (!port.isObject()) {
            AGT_LOG(AGT_LOG_WARN, "expected port object. Didnt receive. Throw error");
            updateErrorDetails(ErrorBadJsonObject(), result);
            return result;
        }
        // Stops at the first refused property. Nothing has been sent by then, so the earlier
        // properties of the same request are not applied either.
        for (const std::string &name : listedNames(names))
            if (!takePortProperty(name, port, info, result))
                return result;

        std::list<std::string> errors;
        const int rc = hba_setPortAttributes(&info, errors);
        if (rc == 0) {
            AGT_LOG(AGT_LOG_TRACE, "hba_setPortAttributes Succeeded.");
            result["status"] = 0;
            return result;
        }
        AGT_LOG(AGT_LOG_WARN, "hba_setPortAttributes returned error: %d", rc);
        // The messages gathered in `errors` are added to the general error text, so they must be
        // appended before updateErrorDetails writes it into the result.
        ErrorPortSet error;
        error.appendErrorString(getFormatedErrorString(errors));
        updateErrorDetails(error, result);
        return result;
    });
}

Json::Value setFcByFcWwn(const Json::Value &request)
{
    // The FC form expects "portWwn" and "fcPortData", and is the one that accepts the IO throttle.
    return agtGuardedEntry("setFcByFcWwn", [&] { return setFunction(request, false); });
}

Json::Value setFcoeByFcoeMac(const Json::Value &request)
{
    // The FCoE form expects "portMac" and "fcoePortData" and shares every other step with the FC
    // form.
    return agtGuardedEntry("setFcoeByFcoeMac", [&] { return setFunction(request, true); });
}

Json::Value setPortAlias(const Json::Value &request)
{
    return agtGuardedEntry("setPortAlias", [&] {
        Json::Value result;
        // Read first but judged only after the index, so a bad index is reported ahead of an alias
        // that is too long.
        const std::string alias = jsonText(jsonMember(request, "alias"));
        // Despite its name, the member takes either form of index, as "indexStr" does in
        // setPortByWwn.
        const auto req = agtReadRequest(request, {agtIndexField("wwn")});
        if (!req.ok())
            return req.error;
        const std::string index = req[0].text;
        // The alias is kept in the adapter configuration file and in a
        // 64-byte driver field.
        if (!agtIsStorableName(alias, kAgtMaxAliasLength)) {
            // The limit of 63 plus the ending NUL fills the 64 bytes exactly. It counts bytes, so
            // a two-byte UTF-8 letter uses up two.
            AGT_LOG(AGT_LOG_WARN, "alias for %s refused: too long or not storable", index.c_str());
            updateErrorDetails(ErrorBadValue(), result);
            return result;
        }
        // The index is passed on as text in whichever form it came; unlike the setters above,
        // there is no record and no flag.
        const int rc = hba_setPortAlias(index.c_str(), alias.c_str());
        if (rc != 0) {
            AGT_LOG(AGT_LOG_WARN, "hba_setPortAlias returned error: %d", rc);
            updateErrorDetails(ErrorPortAliasSet(), result);
            return result;
        }
        AGT_LOG(AGT_LOG_TRACE, "hba_setPortAlias Succeeded.");
        result["status"] = 0;
        return result;
    });
}
