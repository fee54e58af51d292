/*
 * Answers adapter requests in JSON: the list of adapters, one adapter in full, its boot version,
 * and index strings or ids for adapters and their ports. Each entry point, directly or through a
 * helper, runs its body as a lambda inside agtGuardedEntry, reads the request with agtMember and
 * agtText, calls a lookup and copies what it filled into a Json::Value. The full adapter answer is
 * put together by hbaData, addOemMembers and trunkData. getGlobalInfo, getHbaByWwn and
 * hba_getAdvAdapterData take an AgtInventoryReadGuard before their first lookup and hold it until
 * they are done.
 */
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
#include "AgtLibRequest.h"
#include "FixedText.h"
#include "HbaAgentError.h"
#include "qvtl_boot.h"
#include "qvtl_status.h"

namespace {

// The field must be a char array: sizeof on a pointer would pass the pointer's own size as the
// width.
#define TEXT(f) agtFieldText((f), sizeof(f))

}  // namespace

// Checks an index string by the 17-character rule; on a bad text writes the
// error object into result and returns false.
bool checkIndexStr(const std::string &s, Json::Value &result, const char *macLog,
                   const char *wwnLog)
{
    // Length alone picks the rule: 17 characters, as in 00:11:22:33:44:55 (six pairs and five
    // separators), must pass as a MAC, and any other length, zero included, must pass as a WWN.
    // The caller's two log formats must each take exactly one string argument.
    if (s.size() == 17) {
        if (validateMAC(s) != 0) {
            AGT_LOG(AGT_LOG_ERROR, macLog, s.c_str());
            updateErrorDetails(ErrorBadMac(), result);
            return false;
        }
    } else if (validateWWN(s) != 0) {
        AGT_LOG(AGT_LOG_ERROR, wwnLog, s.c_str());
        updateErrorDetails(ErrorBadWwn(), result);
        return false;
    }
    return true;
}

namespace {

// The oemId decides which members appear. Ids 1 and 2 write theirs even when the text is empty,
// ids 3, 5, 6 and 7 leave empty fields out, and any other id adds nothing, so a reader must cope
// with absent members.
void addOemMembers(const hbaOemInfo_t &o, Json::Value &d)
{
    // A field counts as unset when its first byte is zero; the member is then not created at all.
    auto optional = [&](const char *name, const char *field, size_t width) {
        if (field[0] != '\0')
            d[name] = agtFieldText(field, width);
    };
// The size has to be taken here, while the field is still an array; inside the lambda it has
// become a pointer.
#define OPT(name, f) optional((name), (f), sizeof(f))
    // The keyword fields the keyword VPD forms (ids 3, 5, 6, 7) share.
    auto keywordMembers = [&] {
        OPT("fruNum", o.fru);
        OPT("fabricGeography", o.fabricGeography);
        OPT("location", o.location);
        OPT("mfgId", o.mfgId);
        OPT("pciGeography", o.pciGeography);
        OPT("vendor1Data", o.vend1Data);
        OPT("vendor2Data", o.vend2Data);
        OPT("vendor3Data", o.vend3Data);
        OPT("vendor4Data", o.vend4Data);
        OPT("vendor5Data", o.vend5Data);
        OPT("vendor6Data", o.vend6Data);
        OPT("vendor7Data", o.vend7Data);
        OPT("extCapability", o.extCapability);
    };
    switch (o.oemId) {
    case 1:
        d["ecLevel"] = TEXT(o.ecl);
        d["fruNum"] = TEXT(o.fru);
        break;
    case 2:
        d["edc"] = TEXT(o.edc);
        d["mdc"] = TEXT(o.mdc);
        d["misc"] = TEXT(o.misc);
        break;
    case 3:
    case 5:
    case 7:
        // Id 5 carries "edc" where ids 3 and 7 carry "ecLevel"; the rest of the members are the
        // same.
        if (o.oemId == 5)
            OPT("edc", o.edc);
        else
            OPT("ecLevel", o.ecl);
        keywordMembers();
        break;
    case 6:
        // Two VPD forms give this id: the fixed layout fills only "edc",
        // the keyword form the keyword fields; each member only when set.
        OPT("edc", o.edc);
        keywordMembers();
        OPT("mdc", o.mdc);
        OPT("pw", o.pw);
        break;
    default:
        break;
    }
#undef OPT
}

// Called by hbaData only when trunking is both supported and switched on.
Json::Value trunkData(const hbaInfo_t &info)
{
    const fcTrunkAttr_t &t = info.trunkingAttr;
    Json::Value d;
    d["state"] = TEXT(t.trunkStateStr);
    d["portAddress"] = TEXT(t.portAddr);
    d["trunkPortID"] = TEXT(t.trunkPortId);
    d["trunkSpeed"] = t.trunkSpeed;
    d["trunkPortList"] = Json::Value(Json::arrayValue);
    // The smaller of the port count and the table size, so that a port count above the table's
    // size cannot index past its end.
    size_t members =
        info.numOfPorts < t.trunkInformation.size() ? info.numOfPorts : t.trunkInformation.size();
    for (size_t p = 0; p < members; ++p) {
        const trunkPortInfo_t &m = t.trunkInformation[p];
        Json::Value e;
        e["id"] = TEXT(m.portId);
        e["portState"] = TEXT(m.portState);
        e["linkState"] = TEXT(m.linkState);
        e["speed"] = m.speed;
        e["flowCTLMode"] = TEXT(m.flowCtrl);
        e["remoteWWN"] = TEXT(m.remoteWWN);
        // Zero is shown as "--" and not as a measurement; a deskew of 25 becomes "25 nsec".
        if (m.deskew != 0)
            e["deskewValue"] = std::to_string(static_cast<int>(m.deskew)) + " nsec";
        else
            e["deskewValue"] = "--";
        d["trunkPortList"].append(e);
    }
    return d;
}

// Builds the "hbaData" member from a structure that hba_getAdapterAttributes has already filled;
// it makes no lookup of its own. Members that depend on a flag are left out, not written empty,
// when the flag is off.
Json::Value hbaData(const hbaInfo_t &i)
{
    const HBA_ADAPTERATTRIBUTES &s = i.std_attribs;
    const std::string mezz = i.mezz ? "Mezzanine " : "";
    const std::string type = TEXT(i.adapterType);
    Json::Value d;
    if (i.cna || i.ethPort)
        d["hbaMAC"] = TEXT(i.mac_str);
    d["isCNA"] = i.cna;
    d["hasEthPort"] = i.ethPort;
    d["cardMode"] = mezz + type;
    // Only the card type renames a type that begins with "HBA". A mezzanine card of type "HBA"
    // gives cardMode "Mezzanine HBA", cardType "Mezzanine FC" and adapterMode "HBA"; a type with
    // another beginning is the same in all three apart from the prefix.
    d["cardType"] = mezz + (type.compare(0, 3, "HBA") == 0 ? std::string("FC") : type);
    d["adapterMode"] = type;
    d["wwn"] = TEXT(i.wwn_str);
    d["isMezz"] = i.mezz;
    d["manufacturer"] = TEXT(s.Manufacturer);
    d["model"] = TEXT(s.Model);
    d["modelDescription"] = TEXT(s.ModelDescription);
    d["hardwareVersion"] = TEXT(s.HardwareVersion);
    d["serialNumber"] = TEXT(s.SerialNumber);
    d["chipName"] = TEXT(i.chipName);
    d["chipRevision"] = TEXT(i.chipRev);
    d["alias"] = TEXT(i.alias);
    d["hardwarePath"] = TEXT(i.hwPath);
    // The temperature texts are sent only when their status flags are set, so an absent member
    // means there is no reading.
    if (i.juncTmpStatus)
        d["junctionTempValueStr"] = TEXT(i.juncTmpValue);
    if (i.brdTmpStatus)
        d["boardTempSensorStr"] = TEXT(i.boardTmpSensorValue);
    d["hbaStatus"] = i.hbaStatus;
    const hbaOemInfo_t &o = i.oemInfo;
    d["oemInfo"] = TEXT(o.oemInfo);
    d["oem"] = TEXT(o.oemName);
    d["partNum"] = TEXT(o.partNumber);
    d["oemSerialNum"] = TEXT(o.sn);
    d["productDescr"] = TEXT(o.description);
    d["uuid"] = TEXT(o.uuid);
    addOemMembers(o, d);
    d["portCount"] = i.numOfPorts;
    d["trunkingSupported"] = i.trunkCapable;
    // Three outcomes: without the capability neither member exists, with trunking off only
    // enableTrunking is sent as false, and with it on trunkData follows as well.
    if (i.trunkCapable) {
        bool enabled = i.trunkingAttr.trunkState != 0;
        d["enableTrunking"] = enabled;
        if (enabled)
            d["trunkData"] = trunkData(i);
    }
    return d;
}

// Shared body of the FC and Ethernet port index requests, which differ only in the port kind and
// in the name given to the guard.
Json::Value indexStrings(const char *name, const Json::Value &request, qvtj_port_type_t kind)
{
    return agtGuardedEntry(name, [&] {
        Json::Value result;
        std::string s = agtText(agtMember(request, "indexStr"));
        if (!checkIndexStr(s, result, "mac %s is not in proper format ",
                           "wwn %s is not in proper format "))
            return result;
        std::list<std::string> list;
        // A failed lookup and an empty list look the same to the caller: nothing is appended, so
        // the result stays null and carries no error object.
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
        // Declared first so that it is released last, after the whole answer has been built.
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
            e["mac"] = TEXT(a.mac_str);
            e["wwn"] = TEXT(a.wwn_str);
            e["numOfPorts"] = a.numOfPorts;
            // Created up front so that an adapter without ports still sends six empty arrays.
            for (const char *k :
                 {"portHasFc", "portHasEth", "portHasFcoe", "portWwn", "portMac", "fcoeMac"})
                e[k] = Json::Value(Json::arrayValue);
            for (const hbaPortSummary_t &p : a.ports) {
                e["portHasFc"].append(p.portHasFc);
                e["portHasEth"].append(p.portHasEth);
                e["portHasFcoe"].append(p.portHasFcoe);
                // The six arrays run in parallel, entry n of each describing port n, so a port
                // lacking a protocol must still append an empty text. With an FC port followed by
                // an Ethernet port, portWwn is [wwn, ""] and portMac is ["", mac]; skipping the
                // blanks would shift later ports.
                e["portWwn"].append(p.portHasFc ? TEXT(p.portWwn) : std::string());
                e["portMac"].append(p.portHasEth ? TEXT(p.portMac) : std::string());
                e["fcoeMac"].append(p.portHasFcoe ? TEXT(p.fcoeMac) : std::string());
            }
            e["fc"] = a.fc;
            e["fcoe"] = a.fcoe;
            e["ethPort"] = a.ethPort;
            result["adapter"].append(e);
        }
        return result;
    });
}

// The request may name the adapter by "wwn", "mac" or both. The names go into the same structure
// that the lookup fills with the answer.
Json::Value getHbaByWwn(const Json::Value &request)
{
    return agtGuardedEntry("getHbaByWwn", [&] {
        AgtInventoryReadGuard inventory;
        hbaInfo_t info{};
        const Json::Value &wwn = agtMember(request, "wwn");
        const Json::Value &mac = agtMember(request, "mac");
        // A missing name leaves its field empty from the zeroed structure; a longer text is cut to
        // the field and terminated.
        if (!wwn.isNull())
            snprintf(info.wwn_str, sizeof info.wwn_str, "%s", agtText(wwn).c_str());
        if (!mac.isNull())
            snprintf(info.mac_str, sizeof info.mac_str, "%s", agtText(mac).c_str());
        Json::Value result;
        if (hba_getAdapterAttributes(&info) != 0) {
            AGT_LOG(AGT_LOG_WARN, "hba_getAdapterAttributes returned with error");
            updateErrorDetails(ErrorAdapter(), result);
            return result;
        }
        Json::Value fw;
        fw["version"] = TEXT(info.std_attribs.FirmwareVersion);
        fw["biosVersion"] = TEXT(info.firmware.biosVersion);
        fw["name"] = TEXT(info.firmware.name);
        fw["efiVersion"] = TEXT(info.firmware.efiVersion);
        fw["openBootVersion"] = TEXT(info.firmware.obVersion);
        fw["status"] = TEXT(info.firmware.status);

        Json::Value drv;
        // The two driver pairs are independent: an adapter with an Ethernet port and FC or FCoE
        // sends both, while "version" and "name" below are always sent.
        if (info.ethPort) {
            drv["networkDriverName"] = TEXT(info.rznDriverName);
            drv["networkDriverVersion"] = TEXT(info.rznDriverVersion);
        }
        if (info.fc || info.fcoe) {
            drv["storageDriverName"] = TEXT(info.qvtDriverName);
            drv["storageDriverVersion"] = TEXT(info.qvtDriverVersion);
        }
        drv["version"] = TEXT(info.std_attribs.DriverVersion);
        drv["name"] = TEXT(info.std_attribs.DriverName);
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

// The shared body reads both "wwn" and "mac", so nothing differs here; the guard runs under the
// name getHbaByWwn.
Json::Value getHbaByMac(const Json::Value &request)
{
    return getHbaByWwn(request);
}

// Returns -1 for a null argument, -3 when no adapter matches and 0 otherwise. A failed version
// read is only logged and still returns 0, so callers should pass a zeroed structure.
int hba_getAdvAdapterData(const char *indexStr, advAdapterInfo_t *info)
{
    if (indexStr == nullptr || info == nullptr)
        return -1;
    // Must come before the handle lookup and last until the handle's final use in the version
    // read.
    AgtInventoryReadGuard inventory;
    size_t len = strlen(indexStr);
    // Uses the same 17-character rule as checkIndexStr. Other texts are cut to 23 characters, the
    // length of a WWN written as eight pairs and seven separators, so a 30-character text is
    // looked up by its first 23.
    qvtl_t *h = len == 17
                    ? get_qvtl_handler_by_amac(std::string(indexStr, 17).c_str())
                    : get_qvtl_handler_by_awwn(std::string(indexStr, len < 23 ? len : 23).c_str());
    if (h == nullptr)
        return -3;
    qvt_status_t st = qvtl_boot_get_cfg_version(h, info->flashBiosVersion);
    if (st != QVT_STATUS_OK)
        AGT_LOG(AGT_LOG_ERROR, "qvtl_boot_get_cfg_version is failed with code %d - %s",
                static_cast<int>(st), qvtl_status_to_string(st));
    // Ends the text inside the field even if the read filled every byte, at the cost of the last
    // character.
    info->flashBiosVersion[sizeof info->flashBiosVersion - 1] = '\0';
    return 0;
}

Json::Value getAdvAdapterData(const Json::Value &request)
{
    return agtGuardedEntry("getAdvAdapterData", [&] {
        Json::Value result;
        std::string s = agtText(agtMember(request, "indexStr"));
        if (!checkIndexStr(s, result, "Invalid MAC: %s", "Invalid WWN: %s"))
            return result;
        advAdapterInfo_t adv{};
        // Both failure codes, -1 and -3, become the same adapter error.
        if (hba_getAdvAdapterData(s.c_str(), &adv) != 0) {
            updateErrorDetails(ErrorAdapter(), result);
            return result;
        }
        result["flashedBiosVersion"] = TEXT(adv.flashBiosVersion);
        return result;
    });
}

Json::Value getAllAdaptersIndexString(const Json::Value & /*request*/)
{
    return agtGuardedEntry("getAllAdaptersIndexString", [&] {
        Json::Value result;
        std::list<std::string> list;
        getAdapterIndexStrings(list);
        // With no adapters the loop never runs and the answer is null, not an object with an empty
        // list.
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
        // The temporary string lives until the end of the full expression, so its c_str() stays
        // valid during the call. A missing "indexStr" is passed on as an empty text, and the id
        // comes back unaltered.
        result["adapterId"] =
            getAdapterIdByIndexStr(agtText(agtMember(request, "indexStr")).c_str());
        return result;
    });
}

Json::Value getAdapterIdByPort(const Json::Value &request)
{
    return agtGuardedEntry("getAdapterIdByPort", [&] {
        Json::Value result;
        // Here "indexStr" names a port, not an adapter; otherwise the handling matches
        // getAdapterId.
        result["adapterId"] =
            getAdapterIdByPortIndexStr(agtText(agtMember(request, "indexStr")).c_str());
        return result;
    });
}
