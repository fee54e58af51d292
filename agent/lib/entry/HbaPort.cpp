/*
 * Answers a query for one physical port, found by WWN or by MAC. The checked index goes into a
 * zeroed hbaPortInfo_t, hba_getPortAttributes fills in the rest, and the helper functions flatten
 * that record into a single JSON object. The helpers share the object and read the record only, so
 * they must run after the query has succeeded. The record's fc, cna and nic flags decide which
 * groups of keys appear, and the common keys come last for every kind of port. A failure returns
 * an error object with no port keys.
 */
#include "HbaPort.h"

#include <cstring>
#include <string>
#include <utility>

#include "AgtLibCommon.h"
#include "AgtLibEntry.h"
#include "AgtLibLog.h"
#include "AgtLibPort.hpp"
#include "JsonValues.h"
#include "AgtLibPortText.h"
#include "FixedText.h"
#include "HbaAgentError.h"

namespace {

// Link-down counts along with online, so a port that has merely lost its link still reports
// portStatus true; states such as offline give false.
bool onlineOrLinkDown(uint32_t sniaState)
{
    return sniaState == HBA_PORTSTATE_ONLINE || sniaState == HBA_PORTSTATE_LINKDOWN;
}

// Runs only for a record with fc set. It mixes the standard HBA attributes with the extended ones,
// so check which of the two a key comes from before changing it.
void addFcKeys(const hbaPortInfo_t &info, Json::Value &r)
{
    const HBA_PORTATTRIBUTES &std = info.std_attribs;
    const hbaExtPortAttributes_t &ext = info.ext_attribs;
    r["wwn"_key] = agtFieldValue(info.wwn_str);
    r["nodeWwn"_key] = hba_wwn_to_std_str(std.NodeWWN);
    r["factoryPortWwn"_key] = agtFieldValue(ext.factoryPortWwnStr);
    r["factoryNodeWwn"_key] = agtFieldValue(ext.factoryNodeWwnStr);
    r["portNumber"_key] = Json::UInt(info.index);
    r["type"_key] = Json::UInt(std.PortType);
    r["portType"_key] = agtFieldValue(ext.portType);
    r["portMode"_key] = agtFieldValue(ext.portMode);
    r["connectionType"_key] = ext.topology;
    // While the port is in D-Port mode the address is replaced by the fixed text, and PortFcId is
    // not formatted at all.
    r["fcAddress"_key] =
        ext.dport ? std::string("D-Port") : fcid_to_str_port(std.PortFcId, ext.loopback);
    r["optState"_key] = ext.opState;
    r["preBootDisabled"_key] = ext.preBootDisabled;
    r["linkBeaconState"_key] = ext.linkBeaconState;
    r["operatingSpeed"_key] = Json::UInt(std.PortSpeed);
    r["configuredSpeed"_key] = Json::UInt(ext.configuredSpeed);
    r["configuredTopology"_key] = ext.configuredTopology;
    r["receiveBufferCredit"_key] = ext.receiveBufferCredit;
    r["transmitBufferCredit"_key] = ext.transmitBufferCredit;
    r["maxFrameSize"_key] = Json::UInt(std.PortMaxFrameSize);
    r["PortSymbolicName"_key] = agtFieldValue(std.PortSymbolicName);
    // A yes/no view of the same field that "logging" reports unchanged further down; the two keys
    // must keep reading one source.
    r["portLogEnabled"_key] = ext.logging != 0;
    r["faAddressStatus"_key] = ext.faAddressStatus;
    r["wwnSource"_key] = agtFieldValue(ext.wwnSource);
    // The array has exactly one element, the whole speed mask, not one element per speed: a mask
    // of 3 gives [3], not [1, 2].
    Json::Value speeds(Json::arrayValue);
    speeds.append(Json::UInt(std.PortSupportedSpeed));
    r["supportedPortSpeeds"_key] = std::move(speeds);
    r["supportedClassOfService"_key] =
        agtClassOfServiceText(std.PortSupportedClassofService, "none");
    r["fabricName"_key] = hba_wwn_to_std_str(std.FabricName);
    r["alias"_key] = agtFieldValue(ext.alias);
    r["fabricModeSwitched"_key] = ext.fabricMode;
    r["portBIOSState"_key] = ext.portBiosState;
    r["pathTov"_key] = ext.pathTov;
    r["vfModeEnabled"_key] = ext.vfMode;
    r["rateLimit"_key] = ext.rateLimit;
    r["trlDefSpeed"_key] = ext.trlDefSpeed;
    r["qos"_key] = ext.qos;
    r["loggingLevel"_key] = ext.logLevel;
    r["logging"_key] = ext.logging;
    r["enablePersistentBinding"_key] = ext.pbind;
    Json::Value op;
    op["qosOperState"_key] = agtFieldValue(ext.opQosPara.qosOperState);
    op["totalBBCredit"_key] = Json::UInt(ext.opQosPara.totalBBCredit);
    op["priorityLevels"_key] = agtFieldValue(ext.opQosPara.priorityLevels);
    op["qosBwHigh"_key] = ext.opQosPara.qosBwHigh;
    op["qosBwMed"_key] = ext.opQosPara.qosBwMed;
    op["qosBwLow"_key] = ext.opQosPara.qosBwLow;
    r["qosOperParam"_key] = std::move(op);
    r["media"_key] = agtFieldValue(ext.media);
    // The configured set mirrors the operational one above but has no state and no credit total,
    // so those two keys exist only in qosOperParam.
    Json::Value cfg;
    cfg["priorityLevels"_key] = agtFieldValue(ext.cfgQosPara.priorityLevels);
    cfg["qosBwHigh"_key] = ext.cfgQosPara.qosBwHigh;
    cfg["qosBwMed"_key] = ext.cfgQosPara.qosBwMed;
    cfg["qosBwLow"_key] = ext.cfgQosPara.qosBwLow;
    r["qosConfigParam"_key] = std::move(cfg);
    r["fcCreditRecovery"_key] = ext.fcCreditRecovery;
    r["ioExecutionThrottleOperational"_key] = ext.throttleCurrentValue;
    r["ioExecutionThrottleValue"_key] = ext.throttleConfValue;
    r["ioExecutionThrottleMax"_key] = ext.throttleMaxValue;
    r["dPortEnabled"_key] = ext.dport;
    r["dPortState"_key] = agtFieldValue(ext.dPortState);
    r["fecState"_key] = agtFieldValue(info.fecState);
    r["bbCreditRecoveryStatus"_key] = agtFieldValue(ext.bbCreditRecoveryStatus);
    r["configuredBbScnCount"_key] = ext.configuredBbScnCount;
    r["negotiatedBbScnCount"_key] = ext.negotiatedBbScnCount;
}

// On a port that also has fc set, optState, portType, portMode, media, portNumber and alias are
// already present. They are written again from the same fields, so the values do not change; keep
// both helpers on the same sources.
void addEthernetKeys(const hbaPortInfo_t &info, Json::Value &r)
{
    const hbaExtPortAttributes_t &ext = info.ext_attribs;
    r["localPortMAC"_key] = agtFieldValue(info.fcoe_mac_str);
    r["optState"_key] = ext.opState;
    r["portType"_key] = agtFieldValue(ext.portType);
    r["portMode"_key] = agtFieldValue(ext.portMode);
    r["media"_key] = agtFieldValue(ext.media);
    r["portNumber"_key] = Json::UInt(info.index);
    r["alias"_key] = agtFieldValue(ext.alias);
    r["portName"_key] = agtFieldValue(ext.portName);
    r["ethDev"_key] = agtFieldValue(ext.osEthDevice);
    r["isCNA"_key] = info.cna;
}

void addCommonKeys(const hbaPortInfo_t &info, Json::Value &r)
{
    const hbaExtPortAttributes_t &ext = info.ext_attribs;
    r["isMezz"_key] = info.mz;
    r["hardwarePath"_key] = agtFieldValue(ext.hwPath);
    r["beaconState"_key] = ext.beaconing;
    // The standard state is read for Ethernet-only ports too, as this helper runs for every
    // record.
    bool up = onlineOrLinkDown(info.std_attribs.PortState);
    // A non-empty state text marks that an Ethernet state was filled in; without it ethPortState
    // is not consulted. Either side being up is enough: standard state offline with Ethernet
    // online gives portStatus true.
    if (ext.ethStateStr[0] != '\0') {
        AGT_LOG(AGT_LOG_TRACE, "Eth Port Status : %s", ext.ethStateStr);
        up = up || onlineOrLinkDown(ext.ethPortState);
    }
    r["portStatus"_key] = up;
    r["profileOn"_key] = ext.profileOn;
    r["portStatusValue"_key] = ext.portStatusValue;
    r["lunMaskStatus"_key] = ext.lunMaskingStatus;
    r["pcifnNumber"_key] = agtFieldValue(info.pciFunctionIndex);
}

}  // namespace

Json::Value getPortByWwn(const Json::Value &request)
{
    return agtGuardedEntry("getPortByWwn", [&] {
        Json::Value result;
        const auto req = agtReadRequest(
            request, {agtOptional(agtWwnField("wwn", "wwn %s is not in proper format")),
                      agtOrElse(agtMacField("mac", "mac %s is not in proper format"))});
        if (!req.ok())
            return req.error;
        // Zeroed so that the index field not used below stays empty. The WWN wins when both are
        // present, and the MAC is then not copied.
        hbaPortInfo_t info{};
        if (req[0].present)
            agtCopyText(info.wwn_str, req[0].text);
        else if (req[1].present)
            agtCopyText(info.fcoe_mac_str, req[1].text);

        const int rc = hba_getPortAttributes(&info);
        // Every nonzero code becomes the same ErrorPort, so the log line is the only place that
        // keeps the actual code.
        if (rc != 0) {
            AGT_LOG(AGT_LOG_WARN, "hba_getPortAttributes returned error: %d", rc);
            updateErrorDetails(ErrorPort(), result);
            return result;
        }

        if (info.fc)
            addFcKeys(info, result);
        result["portTypeMOFValue"_key] = info.ext_attribs.portTypeMOFValue;
        // A port with both cna and fc set gets both groups of keys, while one with only nic set
        // gets no FC keys.
        if (info.cna || info.nic)
            addEthernetKeys(info, result);
        // The key is left out rather than set to false on other ports, so a reader has to test for
        // its presence.
        if (info.cna && info.fc)
            result["isFCoE"_key] = true;
        addCommonKeys(info, result);
        AGT_LOG(AGT_LOG_TRACE, "hbaPortInfo_t is returned");
        return result;
    });
}
