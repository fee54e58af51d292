// Ethernet port entry points: the port data, its settings and the Ethernet
// port and IOC Ethernet counters.
#include "CnaEthPort.h"

#include <cstdio>
#include <exception>
#include <list>
#include <string>

#include "AgtLibEntry.h"
#include "AgtLibEthPort.h"
#include "AgtLibIoc.h"
#include "AgtLibLookup.h"
#include "CnaEntry.h"
#include "FixedText.h"

namespace {

void setValidBit(hbaPortInfo_t &info, int bit)
{
    info.ext_attribs.valid[bit / 8] = static_cast<char>(
        static_cast<unsigned char>(info.ext_attribs.valid[bit / 8]) | (1u << (bit % 8)));
}

void addVnicKeys(const vnicInfo_t &v, Json::Value &eth)
{
    eth["status"] = agtFieldText(v.stateStr);
    eth["mtu"] = v.mtu;
    eth["defaultNwPriority"] = v.def_nw_prio;
    eth["totalTxFunctions"] = v.num_txf;
    eth["totalRxFunctions"] = v.num_rxf;
    if (v.iscsi_prio != 0xffff)
        eth["iSCSIPriority"] = v.iscsi_prio;
    eth["txIPv4HeaderChecksum"] = agtFieldText(v.txIPv4HeaderChecksumState);
    eth["txTCPChecksum"] = agtFieldText(v.txTCPChecksumState);
    eth["txUDPChecksum"] = agtFieldText(v.txUDPChecksumState);
    eth["lso"] = agtFieldText(v.LSOState);
    eth["rxIPv4HeaderChecksum"] = agtFieldText(v.rxIPv4HeaderChecksumState);
    eth["rxTCPChecksum"] = agtFieldText(v.rxTCPChecksumState);
    eth["rxUDPChecksum"] = agtFieldText(v.rxUDPChecksumState);
    eth["minBandwidth"] = v.minBandwidth;
    eth["maxBandwidth"] = v.maxBandwidth;
    eth["defaultFn"] = v.defFunc;
}

}  // namespace

Json::Value getEthPortByEthMac(const Json::Value &request)
{
    return agtGuardedEntry("getEthPortByEthMac", [&] {
        Json::Value result;
        std::string text;
        if (!cnaRequestMac(request, result, text))
            return result;
        hbaPortInfo_t info{};
        agtCopyText(info.fcoe_mac_str, text);
        const int rc = hba_getPortAttributesByMac(&info);
        if (rc != 0) {
            AGT_LOG(AGT_LOG_WARN, "hba_getPortAttributesByMac returned error: %d", rc);
            updateErrorDetails(ErrorFetchEthPort(), result);
            return result;
        }
        const hbaExtPortAttributes_t &ext = info.ext_attribs;
        Json::Value eth(Json::objectValue);
        eth["ifType"] = "eth";
        eth["ethLogLevel"] = ext.ethLogLevel;
        eth["ethDev"] = agtFieldText(ext.osEthDevice);
        eth["macAddress"] = agtFieldText(info.eth_mac_str);
        eth["hardwarePath"] = agtFieldText(ext.ethHwPath);
        eth["currMacAddress"] = agtFieldText(ext.currentEthMacStr);
        eth["ethFactoryMacAddress"] = agtFieldText(ext.factoryEthMacStr);
        eth["ethPortStateMOFValue"] = ext.ethPortStateMOFValue;
        Json::Value pcifn(Json::objectValue);
        pcifn["pcifnNumber"] = agtFieldText(info.pciFunctionIndex);

        mac_str_t ethMac;
        agtCopyField(ethMac, info.eth_mac_str);
        vnicInfo_t vnic{};
        const int vnicRc = cna_getvNICInfo(ethMac, vnic);
        if (vnicRc != 0) {
            AGT_LOG(AGT_LOG_WARN, "cna_getVNICInfo returned error: %d", vnicRc);
        } else {
            addVnicKeys(vnic, eth);
            pcifn["bandwidth"] = agtFieldText(vnic.bandwidth);
        }
        eth["pcifnData"] = pcifn;

        pxeBoot_t pxe{};
        Json::Value pxeData;
        if (cna_getPXEBootAttributes(ethMac, pxe) == 0) {
            pxeData["pxeBootEnabled"] = pxe.pxeBootEnabled;
            pxeData["vlanId"] = pxe.vlanID;
        }
        eth["pxeData"] = pxeData;
        eth["bootOption"] = 1;
        result["ethData"] = eth;
        return result;
    });
}

Json::Value getAllEthPortByEthMac(const Json::Value &request)
{
    return agtGuardedEntry("getAllEthPortByEthMac", [&] {
        Json::Value result;
        std::string text;
        if (!cnaRequestMac(request, result, text))
            return result;
        std::list<pvtIocInfo_t> iocs;
        (void)get_pvt_iocList_by_mac(text.c_str(), iocs);
        int attempts = 0, failures = 0;
        for (const pvtIocInfo_t &ioc : iocs) {
            if (ioc.iocType != QVT_IOC_TYPE_LL)
                continue;
            ++attempts;
            const std::string mac = agtFieldText(ioc.ethMacStr);
            char line[130];
            try {
                Json::Value one(Json::objectValue);
                one["mac"] = mac;
                result.append(getEthPortByEthMac(one));
            } catch (const HbaAgentError &e) {
                ++failures;
                snprintf(line, sizeof line,
                         "Caught HbaAgentError %s: failed to fetch details getEthPortByEthMac "
                         "for %s ",
                         e.getErrorString().c_str(), mac.c_str());
                AGT_LOG(AGT_LOG_WARN, "%s", line);
            } catch (...) {
                ++failures;
                snprintf(line, sizeof line,
                         "Caught genericError: failed to fetch details getEthPortByEthMac for %s ",
                         mac.c_str());
                AGT_LOG(AGT_LOG_WARN, "%s", line);
            }
        }
        if (attempts > 0 && failures == attempts)
            updateErrorDetails(ErrorFetchEthPort(), result);
        return result;
    });
}

Json::Value setEthPort(const Json::Value &request)
{
    return agtGuardedEntry("setEthPort", [&] {
        const Json::Value &props = jsonMember(request, "propArray");
        AGT_LOG(AGT_LOG_TRACE, "\nIn %s at %d: Size = %u isObject = %d array size = %u\n",
                "setEthPort", __LINE__, request.size(), request.isObject() ? 1 : 0, props.size());
        Json::Value result;
        std::string text;
        if (!cnaRequestMac(request, result, text))
            return result;
        hbaPortInfo_t info{};
        agtCopyText(info.eth_mac_str, text);
        const Json::Value &port = jsonMember(request, "ethPort");
        if (!port.isObject()) {
            AGT_LOG(AGT_LOG_WARN, "expected port object. Didnt receive. Throw error");
            updateErrorDetails(ErrorBadJsonObject(), result);
            return result;
        }
        hbaExtPortAttributes_t &ext = info.ext_attribs;
        for (Json::ArrayIndex i = 0; props.isArray() && i < props.size(); ++i) {
            // Names are compared as texts; anything else names nothing.
            const std::string name = props[i].isString() ? props[i].asString() : std::string();
            if (name == "ethLogLevel" && port.isMember("ethLogLevel")) {
                ext.ethLogLevel = jsonInt(port["ethLogLevel"]);
                setValidBit(info, ETH_VALID_LOG_LEVEL_BIT);
            } else if (name == "pxeData" && port.isMember("pxeData")) {
                const Json::Value &pxe = port["pxeData"];
                if (!pxe.isObject()) {
                    AGT_LOG(AGT_LOG_WARN, "Error in processing PxeBoot Object!");
                    updateErrorDetails(ErrorBadJsonObject(), result);
                    return result;
                }
                const int vlan = jsonInt(jsonMember(pxe, "vlanId"));
                if (vlan < 0 || vlan > 0xFFFF) {
                    AGT_LOG(AGT_LOG_WARN, "vlanId %d is out of range", vlan);
                    updateErrorDetails(ErrorBadValue(), result);
                    return result;
                }
                ext.pxeBootConfig.vlanID = vlan;
                ext.pxeBootConfig.enabled =
                    jsonBool(jsonMember(pxe, "pxeBootEnabled"), JsonBoolRule::Typed);
                setValidBit(info, ETH_VALID_PXE_BOOT_BIT);
            }
        }
        std::list<std::string> errors;
        const int rc = cna_setPortAttributes(&info, errors);
        if (rc != 0) {
            AGT_LOG(AGT_LOG_WARN, "cna_setPortAttributes returned error: %d", rc);
            ErrorSetEthPort error;
            error.appendErrorString(getFormatedErrorString(errors));
            updateErrorDetails(error, result);
            return result;
        }
        result["status"] = 0;
        AGT_LOG(AGT_LOG_TRACE, "setEthPort Succeeded.");
        return result;
    });
}

Json::Value getDynamicEthernetPortStatistics(const Json::Value &request)
{
    return cnaReadByMac<ErrorFetchEthPortStats>(
        "getDynamicEthernetPortStatistics", nullptr, request,
        [](const char *mac, Json::Value &rows) { return cna_getEthPortStatistics(mac, rows); });
}

Json::Value resetEthernetPortStatistics(const Json::Value &request)
{
    return cnaResetByMac<ErrorResetEthPortStats>(
        "resetEthernetPortStatistics", "cna_resetEthPortStatistics", request, true,
        [](const char *mac, std::list<std::string> &errors) {
            return cna_resetEthPortStatistics(mac, errors);
        });
}

Json::Value getDynamicIOCEthernetStatistics(const Json::Value &request)
{
    return cnaReadByMac<ErrorFetchIocEthStats>(
        "getDynamicIOCEthernetStatistics", nullptr, request,
        [](const char *mac, Json::Value &rows) { return cna_getEthIocStatistics(mac, rows); });
}

Json::Value resetIOCEthernetStatistics(const Json::Value &request)
{
    return cnaResetByMac<ErrorResetIocEthStats>(
        "resetIOCEthernetStatistics", "cna_resetIocEthStatistics", request, false,
        [](const char *mac, std::list<std::string> &) { return cna_resetIocEthStatistics(mac); });
}
