// Ethernet port entry points: the port data, its settings and the Ethernet
// port and IOC Ethernet counters.
#include "CnaEthPort.h"

#include <cstdio>
#include <exception>
#include <list>
#include <string>
#include <utility>

#include "AgtLibEntry.h"
#include "AgtLibEthPort.h"
#include "AgtLibIoc.h"
#include "AgtLibLookup.h"
#include "CnaEntry.h"
#include "FixedText.h"
#include "JsonValues.h"

namespace {

// Marks one settings field as present. Bit n sits in byte n / 8 at position n % 8, so bit 10 sets
// mask 4 in byte 1. Bits set earlier are kept, and the bit must lie inside the valid array because
// nothing here checks it.
void setValidBit(hbaPortInfo_t &info, int bit)
{
    // Widening through unsigned char keeps a byte with its top bit set from being sign-extended
    // into the OR.
    info.ext_attribs.valid[bit / 8] = static_cast<char>(
        static_cast<unsigned char>(info.ext_attribs.valid[bit / 8]) | (1u << (bit % 8)));
}

// Adds the vNIC keys to the port object the caller is building. It must run only after
// cna_getvNICInfo has returned 0, since otherwise the zeros of the value-initialised record would
// be published as if they were readings.
void addVnicKeys(const vnicInfo_t &v, Json::Value &eth)
{
    eth["status"_key] = agtFieldValue(v.stateStr);
    eth["mtu"_key] = v.mtu;
    eth["defaultNwPriority"_key] = v.def_nw_prio;
    eth["totalTxFunctions"_key] = v.num_txf;
    eth["totalRxFunctions"_key] = v.num_rxf;
    // An iscsi_prio of 0xffff gives no key at all, while 0 is still reported as a value.
    if (v.iscsi_prio != 0xffff)
        eth["iSCSIPriority"_key] = v.iscsi_prio;
    eth["txIPv4HeaderChecksum"_key] = agtFieldValue(v.txIPv4HeaderChecksumState);
    eth["txTCPChecksum"_key] = agtFieldValue(v.txTCPChecksumState);
    eth["txUDPChecksum"_key] = agtFieldValue(v.txUDPChecksumState);
    eth["lso"_key] = agtFieldValue(v.LSOState);
    eth["rxIPv4HeaderChecksum"_key] = agtFieldValue(v.rxIPv4HeaderChecksumState);
    eth["rxTCPChecksum"_key] = agtFieldValue(v.rxTCPChecksumState);
    eth["rxUDPChecksum"_key] = agtFieldValue(v.rxUDPChecksumState);
    eth["minBandwidth"_key] = v.minBandwidth;
    eth["maxBandwidth"_key] = v.maxBandwidth;
    eth["defaultFn"_key] = v.defFunc;
}

}  // namespace

// Works in three reads: port attributes, vNIC record, PXE settings. Only the first can turn the
// answer into an error. The other two are keyed by the Ethernet MAC that the first one returns, so
// they cannot run before it.
Json::Value getEthPortByEthMac(const Json::Value &request)
{
    return agtGuardedEntry("getEthPortByEthMac", [&] {
        Json::Value result;
        std::string text;
        if (!cnaRequestMac(request, result, text))
            return result;
        hbaPortInfo_t info{};
        // The MAC to look up travels in fcoe_mac_str, although the request names an Ethernet MAC.
        // The port's own Ethernet MAC is read back from eth_mac_str after the call.
        agtCopyText(info.fcoe_mac_str, text);
        const int rc = hba_getPortAttributesByMac(&info);
        if (rc != 0) {
            AGT_LOG(AGT_LOG_WARN, "hba_getPortAttributesByMac returned error: %d", rc);
            updateErrorDetails(ErrorFetchEthPort(), result);
            return result;
        }
        const hbaExtPortAttributes_t &ext = info.ext_attribs;
        Json::Value eth(Json::objectValue);
        eth["ifType"_key] = "eth";
        eth["ethLogLevel"_key] = ext.ethLogLevel;
        eth["ethDev"_key] = agtFieldValue(ext.osEthDevice);
        eth["macAddress"_key] = agtFieldValue(info.eth_mac_str);
        eth["hardwarePath"_key] = agtFieldValue(ext.ethHwPath);
        eth["currMacAddress"_key] = agtFieldValue(ext.currentEthMacStr);
        eth["ethFactoryMacAddress"_key] = agtFieldValue(ext.factoryEthMacStr);
        eth["ethPortStateMOFValue"_key] = ext.ethPortStateMOFValue;
        Json::Value pcifn(Json::objectValue);
        pcifn["pcifnNumber"_key] = agtFieldValue(info.pciFunctionIndex);

        mac_str_t ethMac;
        // Both later reads use the MAC from the record just read, not the text of the request.
        agtCopyField(ethMac, info.eth_mac_str);
        vnicInfo_t vnic{};
        const int vnicRc = cna_getvNICInfo(ethMac, vnic);
        // A failed vNIC read is logged and nothing more: the port keys stand, and pcifnData then
        // holds just pcifnNumber.
        if (vnicRc != 0) {
            AGT_LOG(AGT_LOG_WARN, "cna_getVNICInfo returned error: %d", vnicRc);
        } else {
            addVnicKeys(vnic, eth);
            pcifn["bandwidth"_key] = agtFieldValue(vnic.bandwidth);
        }
        eth["pcifnData"_key] = std::move(pcifn);

        pxeBoot_t pxe{};
        // Starts as JSON null and becomes an object on the first assignment. A failed PXE read
        // therefore publishes "pxeData": null, which a client can tell from PXE boot being
        // disabled.
        Json::Value pxeData;
        if (cna_getPXEBootAttributes(ethMac, pxe) == 0) {
            pxeData["pxeBootEnabled"_key] = pxe.pxeBootEnabled;
            pxeData["vlanId"_key] = pxe.vlanID;
        }
        eth["pxeData"_key] = std::move(pxeData);
        // The same constant for every port; none of the reads above feeds it.
        eth["bootOption"_key] = 1;
        result["ethData"_key] = std::move(eth);
        return result;
    });
}

// Resolves the MAC to the IOCs of its port and passes each matching one to getEthPortByEthMac as a
// new {"mac": ...} request. The result starts as null and turns into an array on the first append,
// which is why a port without Ethernet functions answers null and not [].
Json::Value getAllEthPortByEthMac(const Json::Value &request)
{
    return agtGuardedEntry("getAllEthPortByEthMac", [&] {
        Json::Value result;
        std::string text;
        if (!cnaRequestMac(request, result, text))
            return result;
        // The lookup's return code is not used: the content of the list alone decides what
        // follows, and an empty list ends in null.
        std::list<pvtIocInfo_t> iocs;
        (void)get_pvt_iocList_by_mac(text.c_str(), iocs);
        int attempts = 0, failures = 0;
        for (const pvtIocInfo_t &ioc : iocs) {
            // Other IOC types are skipped before the counting, so they have no influence on the
            // check for total failure below.
            if (ioc.iocType != QVT_IOC_TYPE_LL)
                continue;
            ++attempts;
            const std::string mac = agtFieldText(ioc.ethMacStr);
            // A fixed log buffer: snprintf cuts a longer message to 129 characters and still
            // terminates it.
            char line[130];
            try {
                Json::Value one(Json::objectValue);
                one["mac"_key] = mac;
                // An error object returned by getEthPortByEthMac is appended like any other
                // result. The failure count covers exceptions alone.
                result.append(getEthPortByEthMac(one));
            } catch (const HbaAgentError &e) {
                ++failures;
                snprintf(line, sizeof line,
                         "Caught HbaAgentError %s: failed to fetch details getEthPortByEthMac "
                         "for %s ",
                         e.getErrorString().c_str(), mac.c_str());
                // The finished text goes in as an argument, so a percent sign in an error string
                // is not read as a format.
                AGT_LOG(AGT_LOG_WARN, "%s", line);
            } catch (...) {
                ++failures;
                snprintf(line, sizeof line,
                         "Caught genericError: failed to fetch details getEthPortByEthMac for %s ",
                         mac.c_str());
                AGT_LOG(AGT_LOG_WARN, "%s", line);
            }
        }
        // One failure in two attempts still answers with the other function's data; two in two
        // answer with the error. The attempts > 0 test keeps a port without Ethernet functions,
        // where 0 == 0, from being reported as failed.
        if (attempts > 0 && failures == attempts)
            updateErrorDetails(ErrorFetchEthPort(), result);
        return result;
    });
}

// Gathers all settings in one local record and sends them in a single adapter call at the end, so
// a bad value anywhere in the list refuses the request before anything is changed. A setting
// counts only when propArray names it and ethPort holds it.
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
        // The setter's record carries the MAC in eth_mac_str, unlike the lookup in
        // getEthPortByEthMac, which takes it in fcoe_mac_str.
        agtCopyText(info.eth_mac_str, text);
        const Json::Value &port = jsonMember(request, "ethPort");
        if (!port.isObject()) {
            AGT_LOG(AGT_LOG_WARN, "expected port object. Didnt receive. Throw error");
            updateErrorDetails(ErrorBadJsonObject(), result);
            return result;
        }
        hbaExtPortAttributes_t &ext = info.ext_attribs;
        // A missing or non-array propArray gives no iterations and is not an error.
        for (Json::ArrayIndex i = 0; props.isArray() && i < props.size(); ++i) {
            // Names are compared as texts; anything else names nothing.
            const std::string name = props[i].isString() ? props[i].asString() : std::string();
            // A name without its member in ethPort, like an unknown name, is passed over silently.
            if (name == "ethLogLevel" && port.isMember("ethLogLevel")) {
                ext.ethLogLevel = jsonInt(port["ethLogLevel"_key]);
                // The bit must go with the value: without it, a log level of 0 would look the same
                // as one that was not given.
                setValidBit(info, ETH_VALID_LOG_LEVEL_BIT);
            } else if (name == "pxeData" && port.isMember("pxeData")) {
                const Json::Value &pxe = port["pxeData"_key];
                if (!pxe.isObject()) {
                    AGT_LOG(AGT_LOG_WARN, "Error in processing PxeBoot Object!");
                    updateErrorDetails(ErrorBadJsonObject(), result);
                    return result;
                }
                const int vlan = jsonInt(jsonMember(pxe, "vlanId"));
                // Checked while still an int, before it is stored: 0 and 65535 pass, -1 and 65536
                // are refused.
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
        // Runs even when no name matched; the record then holds the MAC and no valid bit.
        const int rc = cna_setPortAttributes(&info, errors);
        if (rc != 0) {
            AGT_LOG(AGT_LOG_WARN, "cna_setPortAttributes returned error: %d", rc);
            ErrorSetEthPort error;
            error.appendErrorString(getFormatedErrorString(errors));
            updateErrorDetails(error, result);
            return result;
        }
        result["status"_key] = 0;
        AGT_LOG(AGT_LOG_TRACE, "setEthPort Succeeded.");
        return result;
    });
}

// Supplies just the error type, the names and the adapter call. The request handling is left to
// cnaReadByMac, which the IOC and vNIC counter reads use too.
Json::Value getDynamicEthernetPortStatistics(const Json::Value &request)
{
    return cnaReadByMac<ErrorFetchEthPortStats>(
        "getDynamicEthernetPortStatistics", nullptr, request,
        [](const char *mac, Json::Value &rows) { return cna_getEthPortStatistics(mac, rows); });
}

// Hands the error list on to the adapter call, which can add its own failure lines to it.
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
    // This adapter call takes no error list, so the lambda ignores its second parameter, and false
    // is passed where the Ethernet port reset passes true.
    return cnaResetByMac<ErrorResetIocEthStats>(
        "resetIOCEthernetStatistics", "cna_resetIocEthStatistics", request, false,
        [](const char *mac, std::list<std::string> &) { return cna_resetIocEthStatistics(mac); });
}
