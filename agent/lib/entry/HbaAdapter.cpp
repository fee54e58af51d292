#include "HbaAdapter.h"

#include <cstdio>
#include <cstring>
#include <list>
#include <string>

#include "AgtLibAdapterAttr.h"
#include "AgtLibCommon.h"
#include "AgtLibEntry.h"
#include "AgtLibLog.h"
#include "AgtLibLookup.h"
#include "JsonValues.h"
#include "FixedText.h"
#include "HbaAgentError.h"
#include "IndexString.h"

namespace {

// The index string in the request member `key`, or "" when the text does not
// have the form of one (so that it names nothing). Throws as jsonText does.
std::string indexText(const Json::Value &request, const char *key)
{
    std::string text = jsonText(jsonMember(request, key));
    return isIndexStringForm(text) ? text : std::string();
}

void addOemMembers(const hbaOemInfo_t &o, Json::Value &d)
{
    auto optional = [&](const char *name, const auto &field) {
        if (field[0] != '\0')
            d[name] = agtFieldText(field);
    };
    // The keyword fields the keyword VPD forms (ids 3, 5, 6, 7) share.
    auto keywordMembers = [&] {
        optional("fruNum", o.fru);
        optional("fabricGeography", o.fabricGeography);
        optional("location", o.location);
        optional("mfgId", o.mfgId);
        optional("pciGeography", o.pciGeography);
        optional("vendor1Data", o.vend1Data);
        optional("vendor2Data", o.vend2Data);
        optional("vendor3Data", o.vend3Data);
        optional("vendor4Data", o.vend4Data);
        optional("vendor5Data", o.vend5Data);
        optional("vendor6Data", o.vend6Data);
        optional("vendor7Data", o.vend7Data);
        optional("extCapability", o.extCapability);
    };
    switch (o.oemId) {
    case 1:
        d["ecLevel"] = agtFieldText(o.ecl);
        d["fruNum"] = agtFieldText(o.fru);
        break;
    case 2:
        d["edc"] = agtFieldText(o.edc);
        d["mdc"] = agtFieldText(o.mdc);
        d["misc"] = agtFieldText(o.misc);
        break;
    case 3:
    case 5:
    case 7:
        if (o.oemId == 5)
            optional("edc", o.edc);
        else
            optional("ecLevel", o.ecl);
        keywordMembers();
        break;
    case 6:
        // Two VPD forms give this id: the fixed layout fills only "edc",
        // the keyword form the keyword fields; each member only when set.
        optional("edc", o.edc);
        keywordMembers();
        optional("mdc", o.mdc);
        optional("pw", o.pw);
        break;
    default:
        break;
    }
}

Json::Value trunkData(const hbaInfo_t &info)
{
    const fcTrunkAttr_t &t = info.trunkingAttr;
    Json::Value d;
    d["state"] = agtFieldText(t.trunkStateStr);
    d["portAddress"] = agtFieldText(t.portAddr);
    d["trunkPortID"] = agtFieldText(t.trunkPortId);
    d["trunkSpeed"] = t.trunkSpeed;
    d["trunkPortList"] = Json::Value(Json::arrayValue);
    size_t members =
        info.numOfPorts < t.trunkInformation.size() ? info.numOfPorts : t.trunkInformation.size();
    for (size_t p = 0; p < members; ++p) {
        const trunkPortInfo_t &m = t.trunkInformation[p];
        Json::Value e;
        e["id"] = agtFieldText(m.portId);
        e["portState"] = agtFieldText(m.portState);
        e["linkState"] = agtFieldText(m.linkState);
        e["speed"] = m.speed;
        e["flowCTLMode"] = agtFieldText(m.flowCtrl);
        e["remoteWWN"] = agtFieldText(m.remoteWWN);
        if (m.deskew != 0)
            e["deskewValue"] = std::to_string(static_cast<int>(m.deskew)) + " nsec";
        else
            e["deskewValue"] = "--";
        d["trunkPortList"].append(e);
    }
    return d;
}

Json::Value hbaData(const hbaInfo_t &i)
{
    const HBA_ADAPTERATTRIBUTES &s = i.std_attribs;
    const std::string mezz = i.mezz ? "Mezzanine " : "";
    const std::string type = agtFieldText(i.adapterType);
    Json::Value d;
    if (i.cna || i.ethPort)
        d["hbaMAC"] = agtFieldText(i.mac_str);
    d["isCNA"] = i.cna;
    d["hasEthPort"] = i.ethPort;
    d["cardMode"] = mezz + type;
    d["cardType"] = mezz + (type.compare(0, 3, "HBA") == 0 ? std::string("FC") : type);
    d["adapterMode"] = type;
    d["wwn"] = agtFieldText(i.wwn_str);
    d["isMezz"] = i.mezz;
    d["manufacturer"] = agtFieldText(s.Manufacturer);
    d["model"] = agtFieldText(s.Model);
    d["modelDescription"] = agtFieldText(s.ModelDescription);
    d["hardwareVersion"] = agtFieldText(s.HardwareVersion);
    d["serialNumber"] = agtFieldText(s.SerialNumber);
    d["chipName"] = agtFieldText(i.chipName);
    d["chipRevision"] = agtFieldText(i.chipRev);
    d["alias"] = agtFieldText(i.alias);
    d["hardwarePath"] = agtFieldText(i.hwPath);
    if (i.juncTmpStatus)
        d["junctionTempValueStr"] = agtFieldText(i.juncTmpValue);
    if (i.brdTmpStatus)
        d["boardTempSensorStr"] = agtFieldText(i.boardTmpSensorValue);
    d["hbaStatus"] = i.hbaStatus;
    const hbaOemInfo_t &o = i.oemInfo;
    d["oemInfo"] = agtFieldText(o.oemInfo);
    d["oem"] = agtFieldText(o.oemName);
    d["partNum"] = agtFieldText(o.partNumber);
    d["oemSerialNum"] = agtFieldText(o.sn);
    d["productDescr"] = agtFieldText(o.description);
    d["uuid"] = agtFieldText(o.uuid);
    addOemMembers(o, d);
    d["portCount"] = i.numOfPorts;
    d["trunkingSupported"] = i.trunkCapable;
    if (i.trunkCapable) {
        bool enabled = i.trunkingAttr.trunkState != 0;
        d["enableTrunking"] = enabled;
        if (enabled)
            d["trunkData"] = trunkData(i);
    }
    return d;
}

Json::Value indexStrings(const char *name, const Json::Value &request, qvtj_port_type_t kind)
{
    return agtGuardedEntry(name, [&] {
        Json::Value result;
        const auto req = agtReadRequest(
            request, {agtIndexField("indexStr", kAgtBadMacLine, kAgtBadWwnLine, AGT_LOG_ERROR)});
        if (!req.ok())
            return req.error;
        std::string s = req[0].text;
        std::list<std::string> list;
        if (getPhyPortIndexStringsByAdapter(s.c_str(), kind, list) == 0)
            for (const std::string &t : list)
                result["indexStrings"].append(t);
        return result;
    });
}

}  // namespace

Json::Value getGlobalInfo(const Json::Value & /*request*/)
{
    return agtGuardedEntry("getGlobalInfo", [&] {
        AgtInventoryReadGuard inventory;
        hbaGlobalInfo_t g{};
        hba_getGlobalInfo(&g);
        Json::Value result;
        result["numOfAdapters"] = static_cast<int>(g.numOfAdapters);
        for (const hbaAdapterInfo_t &a : g.adapterList) {
            Json::Value e;
            e["cna"] = a.cna;
            e["mezz"] = a.mezz;
            e["index"] = a.index;
            e["mac"] = agtFieldText(a.mac_str);
            e["wwn"] = agtFieldText(a.wwn_str);
            e["numOfPorts"] = a.numOfPorts;
            for (const char *k :
                 {"portHasFc", "portHasEth", "portHasFcoe", "portWwn", "portMac", "fcoeMac"})
                e[k] = Json::Value(Json::arrayValue);
            for (const hbaPortSummary_t &p : a.ports) {
                e["portHasFc"].append(p.portHasFc);
                e["portHasEth"].append(p.portHasEth);
                e["portHasFcoe"].append(p.portHasFcoe);
                e["portWwn"].append(p.portHasFc ? agtFieldText(p.portWwn) : std::string());
                e["portMac"].append(p.portHasEth ? agtFieldText(p.portMac) : std::string());
                e["fcoeMac"].append(p.portHasFcoe ? agtFieldText(p.fcoeMac) : std::string());
            }
            e["fc"] = a.fc;
            e["fcoe"] = a.fcoe;
            e["ethPort"] = a.ethPort;
            result["adapter"].append(e);
        }
        return result;
    });
}

Json::Value getHbaByWwn(const Json::Value &request)
{
    return agtGuardedEntry("getHbaByWwn", [&] {
        AgtInventoryReadGuard inventory;
        hbaInfo_t info{};
        agtCopyText(info.wwn_str, indexText(request, "wwn"));
        agtCopyText(info.mac_str, indexText(request, "mac"));
        Json::Value result;
        if (hba_getAdapterAttributes(&info) != 0) {
            AGT_LOG(AGT_LOG_WARN, "hba_getAdapterAttributes returned with error");
            updateErrorDetails(ErrorAdapter(), result);
            return result;
        }
        Json::Value fw;
        fw["version"] = agtFieldText(info.std_attribs.FirmwareVersion);
        fw["biosVersion"] = agtFieldText(info.firmware.biosVersion);
        fw["name"] = agtFieldText(info.firmware.name);
        fw["efiVersion"] = agtFieldText(info.firmware.efiVersion);
        fw["openBootVersion"] = agtFieldText(info.firmware.obVersion);
        fw["status"] = agtFieldText(info.firmware.status);

        Json::Value drv;
        if (info.ethPort) {
            drv["networkDriverName"] = agtFieldText(info.rznDriverName);
            drv["networkDriverVersion"] = agtFieldText(info.rznDriverVersion);
        }
        if (info.fc || info.fcoe) {
            drv["storageDriverName"] = agtFieldText(info.qvtDriverName);
            drv["storageDriverVersion"] = agtFieldText(info.qvtDriverVersion);
        }
        drv["version"] = agtFieldText(info.std_attribs.DriverVersion);
        drv["name"] = agtFieldText(info.std_attribs.DriverName);
        drv["countFCPContext"] = info.driver.numberOfFcpContext;
        drv["autoMap"] = info.driver.autoMapMode;
        drv["ipofcStatus"] = info.driver.ipofcState;

        Json::Value pci;
        pci["vendorID"] = info.pci.vendor_id;
        pci["deviceID"] = info.pci.device_id;
        pci["subSystemID"] = info.pci.ssid;
        pci["subSystemVendorID"] = info.pci.ssvid;
        pci["pciDeviceFunction"] = info.pci.pcifn;
        pci["gen"] = info.pci.gen;
        pci["currentNumOfPCILanes"] = info.pci.numLanes;
        pci["initialNegotiatedNumOfPCILanes"] = info.pci.initNegNumLanes;

        result["hbaData"] = hbaData(info);
        result["firmware"] = fw;
        result["driver"] = drv;
        result["pcieInfo"] = pci;
        AGT_LOG(AGT_LOG_TRACE, "hbainfo is returned");
        return result;
    });
}

Json::Value getHbaByMac(const Json::Value &request)
{
    return getHbaByWwn(request);
}

Json::Value getAdvAdapterData(const Json::Value &request)
{
    return agtGuardedEntry("getAdvAdapterData", [&] {
        Json::Value result;
        const auto req = agtReadRequest(request, {agtIndexField("indexStr", "Invalid MAC: %s",
                                                                "Invalid WWN: %s", AGT_LOG_ERROR)});
        if (!req.ok())
            return req.error;
        std::string s = req[0].text;
        advAdapterInfo_t adv{};
        if (hba_getAdvAdapterData(s.c_str(), &adv) != 0) {
            updateErrorDetails(ErrorAdapter(), result);
            return result;
        }
        result["flashedBiosVersion"] = agtFieldText(adv.flashBiosVersion);
        return result;
    });
}

Json::Value getAllAdaptersIndexString(const Json::Value & /*request*/)
{
    return agtGuardedEntry("getAllAdaptersIndexString", [&] {
        Json::Value result;
        std::list<std::string> list;
        getAdapterIndexStrings(list);
        for (const std::string &s : list)
            result["indexStrings"].append(s);
        return result;
    });
}

Json::Value getFcPhyPortIndicesByAdapter(const Json::Value &request)
{
    return indexStrings("getFcPhyPortIndicesByAdapter", request, QVTJ_FC_PORT);
}

Json::Value getEthPhyPortIndicesByAdapter(const Json::Value &request)
{
    return indexStrings("getEthPhyPortIndicesByAdapter", request, QVTJ_ETH_PORT);
}

Json::Value getAdapterId(const Json::Value &request)
{
    return agtGuardedEntry("getAdapterId", [&] {
        Json::Value result;
        result["adapterId"] = getAdapterIdByIndexStr(indexText(request, "indexStr").c_str());
        return result;
    });
}

Json::Value getAdapterIdByPort(const Json::Value &request)
{
    return agtGuardedEntry("getAdapterIdByPort", [&] {
        Json::Value result;
        result["adapterId"] = getAdapterIdByPortIndexStr(indexText(request, "indexStr").c_str());
        return result;
    });
}
