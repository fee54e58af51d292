#include "HbaPort.h"

#include <cstring>
#include <string>

#include "AgtLibCommon.h"
#include "AgtLibEntry.h"
#include "AgtLibLog.h"
#include "AgtLibPort.hpp"
#include "JsonValues.h"
#include "AgtLibPortText.h"
#include "FixedText.h"
#include "HbaAgentError.h"

namespace {

bool onlineOrLinkDown(uint32_t sniaState)
{
    return sniaState == HBA_PORTSTATE_ONLINE || sniaState == HBA_PORTSTATE_LINKDOWN;
}

void addFcKeys(const hbaPortInfo_t &info, Json::Value &r)
{
    const HBA_PORTATTRIBUTES &std = info.std_attribs;
    const hbaExtPortAttributes_t &ext = info.ext_attribs;
    r["wwn"] = agtFieldText(info.wwn_str);
    r["nodeWwn"] = hba_wwn_to_std_str(std.NodeWWN);
    r["factoryPortWwn"] = agtFieldText(ext.factoryPortWwnStr);
    r["factoryNodeWwn"] = agtFieldText(ext.factoryNodeWwnStr);
    r["portNumber"] = Json::UInt(info.index);
    r["type"] = Json::UInt(std.PortType);
    r["portType"] = agtFieldText(ext.portType);
    r["portMode"] = agtFieldText(ext.portMode);
    r["connectionType"] = ext.topology;
    r["fcAddress"] =
        ext.dport ? std::string("D-Port") : fcid_to_str_port(std.PortFcId, ext.loopback);
    r["optState"] = ext.opState;
    r["preBootDisabled"] = ext.preBootDisabled;
    r["linkBeaconState"] = ext.linkBeaconState;
    r["operatingSpeed"] = Json::UInt(std.PortSpeed);
    r["configuredSpeed"] = Json::UInt(ext.configuredSpeed);
    r["configuredTopology"] = ext.configuredTopology;
    r["receiveBufferCredit"] = ext.receiveBufferCredit;
    r["transmitBufferCredit"] = ext.transmitBufferCredit;
    r["maxFrameSize"] = Json::UInt(std.PortMaxFrameSize);
    r["PortSymbolicName"] = agtFieldText(std.PortSymbolicName);
    r["portLogEnabled"] = ext.logging != 0;
    r["faAddressStatus"] = ext.faAddressStatus;
    r["wwnSource"] = agtFieldText(ext.wwnSource);
    Json::Value speeds(Json::arrayValue);
    speeds.append(Json::UInt(std.PortSupportedSpeed));
    r["supportedPortSpeeds"] = speeds;
    r["supportedClassOfService"] = agtClassOfServiceText(std.PortSupportedClassofService, "none");
    r["fabricName"] = hba_wwn_to_std_str(std.FabricName);
    r["alias"] = agtFieldText(ext.alias);
    r["fabricModeSwitched"] = ext.fabricMode;
    r["portBIOSState"] = ext.portBiosState;
    r["pathTov"] = ext.pathTov;
    r["vfModeEnabled"] = ext.vfMode;
    r["rateLimit"] = ext.rateLimit;
    r["trlDefSpeed"] = ext.trlDefSpeed;
    r["qos"] = ext.qos;
    r["loggingLevel"] = ext.logLevel;
    r["logging"] = ext.logging;
    r["enablePersistentBinding"] = ext.pbind;
    Json::Value op;
    op["qosOperState"] = agtFieldText(ext.opQosPara.qosOperState);
    op["totalBBCredit"] = Json::UInt(ext.opQosPara.totalBBCredit);
    op["priorityLevels"] = agtFieldText(ext.opQosPara.priorityLevels);
    op["qosBwHigh"] = ext.opQosPara.qosBwHigh;
    op["qosBwMed"] = ext.opQosPara.qosBwMed;
    op["qosBwLow"] = ext.opQosPara.qosBwLow;
    r["qosOperParam"] = op;
    r["media"] = agtFieldText(ext.media);
    Json::Value cfg;
    cfg["priorityLevels"] = agtFieldText(ext.cfgQosPara.priorityLevels);
    cfg["qosBwHigh"] = ext.cfgQosPara.qosBwHigh;
    cfg["qosBwMed"] = ext.cfgQosPara.qosBwMed;
    cfg["qosBwLow"] = ext.cfgQosPara.qosBwLow;
    r["qosConfigParam"] = cfg;
    r["fcCreditRecovery"] = ext.fcCreditRecovery;
    r["ioExecutionThrottleOperational"] = ext.throttleCurrentValue;
    r["ioExecutionThrottleValue"] = ext.throttleConfValue;
    r["ioExecutionThrottleMax"] = ext.throttleMaxValue;
    r["dPortEnabled"] = ext.dport;
    r["dPortState"] = agtFieldText(ext.dPortState);
    r["fecState"] = agtFieldText(info.fecState);
    r["bbCreditRecoveryStatus"] = agtFieldText(ext.bbCreditRecoveryStatus);
    r["configuredBbScnCount"] = ext.configuredBbScnCount;
    r["negotiatedBbScnCount"] = ext.negotiatedBbScnCount;
}

void addEthernetKeys(const hbaPortInfo_t &info, Json::Value &r)
{
    const hbaExtPortAttributes_t &ext = info.ext_attribs;
    r["localPortMAC"] = agtFieldText(info.fcoe_mac_str);
    r["optState"] = ext.opState;
    r["portType"] = agtFieldText(ext.portType);
    r["portMode"] = agtFieldText(ext.portMode);
    r["media"] = agtFieldText(ext.media);
    r["portNumber"] = Json::UInt(info.index);
    r["alias"] = agtFieldText(ext.alias);
    r["portName"] = agtFieldText(ext.portName);
    r["ethDev"] = agtFieldText(ext.osEthDevice);
    r["isCNA"] = info.cna;
}

void addCommonKeys(const hbaPortInfo_t &info, Json::Value &r)
{
    const hbaExtPortAttributes_t &ext = info.ext_attribs;
    r["isMezz"] = info.mz;
    r["hardwarePath"] = agtFieldText(ext.hwPath);
    r["beaconState"] = ext.beaconing;
    bool up = onlineOrLinkDown(info.std_attribs.PortState);
    if (ext.ethStateStr[0] != '\0') {
        AGT_LOG(AGT_LOG_TRACE, "Eth Port Status : %s", ext.ethStateStr);
        up = up || onlineOrLinkDown(ext.ethPortState);
    }
    r["portStatus"] = up;
    r["profileOn"] = ext.profileOn;
    r["portStatusValue"] = ext.portStatusValue;
    r["lunMaskStatus"] = ext.lunMaskingStatus;
    r["pcifnNumber"] = agtFieldText(info.pciFunctionIndex);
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
        hbaPortInfo_t info{};
        if (req[0].present)
            agtCopyText(info.wwn_str, req[0].text);
        else if (req[1].present)
            agtCopyText(info.fcoe_mac_str, req[1].text);

        const int rc = hba_getPortAttributes(&info);
        if (rc != 0) {
            AGT_LOG(AGT_LOG_WARN, "hba_getPortAttributes returned error: %d", rc);
            updateErrorDetails(ErrorPort(), result);
            return result;
        }

        if (info.fc)
            addFcKeys(info, result);
        result["portTypeMOFValue"] = info.ext_attribs.portTypeMOFValue;
        if (info.cna || info.nic)
            addEthernetKeys(info, result);
        if (info.cna && info.fc)
            result["isFCoE"] = true;
        addCommonKeys(info, result);
        AGT_LOG(AGT_LOG_TRACE, "hbaPortInfo_t is returned");
        return result;
    });
}
