/*
 * Turns adapter data into JSON replies. Each entry point runs its body inside agtGuardedEntry,
 * takes an index string or WWN/MAC from the request where it needs one, lets a library call fill a
 * local struct or list, and copies the fields into a Json::Value. getHbaByWwn gives the largest
 * reply: hbaData builds its main object and calls addOemMembers and trunkData for the parts that
 * depend on the card. getGlobalInfo and getHbaByWwn hold an AgtInventoryReadGuard while they read
 * and convert. Nothing is kept here between calls.
 */
#include "HbaAdapter.h"

#include <cstdio>
#include <cstring>
#include <list>
#include <string>
#include <utility>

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

// Adds to `d` the VPD members that o.oemId selects. Ids 1 and 2 write their members even when the
// text is empty; ids 3, 5, 6 and 7 leave an empty one out. Any other id adds nothing, so a client
// has to test for each member before it reads it.
void addOemMembers(const hbaOemInfo_t &o, Json::Value &d)
{
    // The first character decides: a field that starts with the terminator is empty and gets no
    // member at all, rather than a member with an empty text.
    auto optional = [&](Json::StaticString name, const auto &field) {
        if (field[0] != '\0')
            d[name] = agtFieldValue(field);
    };
    // The keyword fields the keyword VPD forms (ids 3, 5, 6, 7) share.
    auto keywordMembers = [&] {
        optional("fruNum"_key, o.fru);
        optional("fabricGeography"_key, o.fabricGeography);
        optional("location"_key, o.location);
        optional("mfgId"_key, o.mfgId);
        optional("pciGeography"_key, o.pciGeography);
        optional("vendor1Data"_key, o.vend1Data);
        optional("vendor2Data"_key, o.vend2Data);
        optional("vendor3Data"_key, o.vend3Data);
        optional("vendor4Data"_key, o.vend4Data);
        optional("vendor5Data"_key, o.vend5Data);
        optional("vendor6Data"_key, o.vend6Data);
        optional("vendor7Data"_key, o.vend7Data);
        optional("extCapability"_key, o.extCapability);
    };
    switch (o.oemId) {
    case 1:
        d["ecLevel"_key] = agtFieldValue(o.ecl);
        d["fruNum"_key] = agtFieldValue(o.fru);
        break;
    case 2:
        d["edc"_key] = agtFieldValue(o.edc);
        d["mdc"_key] = agtFieldValue(o.mdc);
        d["misc"_key] = agtFieldValue(o.misc);
        break;
    case 3:
    case 5:
    case 7:
        // The three ids differ in one member: 5 may give "edc", while 3 and 7 may give "ecLevel".
        // The keyword fields that follow are the same for all three.
        if (o.oemId == 5)
            optional("edc"_key, o.edc);
        else
            optional("ecLevel"_key, o.ecl);
        keywordMembers();
        break;
    case 6:
        // Two VPD forms give this id: the fixed layout fills only "edc",
        // the keyword form the keyword fields; each member only when set.
        optional("edc"_key, o.edc);
        keywordMembers();
        optional("mdc"_key, o.mdc);
        optional("pw"_key, o.pw);
        break;
    default:
        break;
    }
}

// Builds the "trunkData" object: the trunk's own state, then one "trunkPortList" entry per port.
// hbaData calls it only when trunking is both supported and enabled.
Json::Value trunkData(const hbaInfo_t &info)
{
    const fcTrunkAttr_t &t = info.trunkingAttr;
    Json::Value d;
    d["state"_key] = agtFieldValue(t.trunkStateStr);
    d["portAddress"_key] = agtFieldValue(t.portAddr);
    d["trunkPortID"_key] = agtFieldValue(t.trunkPortId);
    d["trunkSpeed"_key] = t.trunkSpeed;
    // Made an array before the loop, so that an adapter with no ports gives [] and not a missing
    // member.
    d["trunkPortList"_key] = Json::Value(Json::arrayValue);
    // The smaller of the port count and the number of slots, so the loop stays inside
    // trunkInformation. With 4 slots, 2 ports give 2 entries, and a count of 8 would still stop at
    // 4.
    size_t members =
        info.numOfPorts < t.trunkInformation.size() ? info.numOfPorts : t.trunkInformation.size();
    for (size_t p = 0; p < members; ++p) {
        const trunkPortInfo_t &m = t.trunkInformation[p];
        Json::Value e;
        e["id"_key] = agtFieldValue(m.portId);
        e["portState"_key] = agtFieldValue(m.portState);
        e["linkState"_key] = agtFieldValue(m.linkState);
        e["speed"_key] = m.speed;
        e["flowCTLMode"_key] = agtFieldValue(m.flowCtrl);
        e["remoteWWN"_key] = agtFieldValue(m.remoteWWN);
        // A deskew of 0 is shown as "--"; a value of 12 becomes the text "12 nsec". The member is
        // a string in both cases.
        if (m.deskew != 0)
            e["deskewValue"_key] = std::to_string(static_cast<int>(m.deskew)) + " nsec";
        else
            e["deskewValue"_key] = "--";
        d["trunkPortList"_key].append(std::move(e));
    }
    return d;
}

// Builds the "hbaData" object of getHbaByWwn. "hbaMAC", the two temperature texts,
// "enableTrunking" and "trunkData" appear only when the matching flag in `i` is set; the other
// members written here directly are there for each adapter.
Json::Value hbaData(const hbaInfo_t &i)
{
    const HBA_ADAPTERATTRIBUTES &s = i.std_attribs;
    // The prefix carries its own trailing space, so it can be joined to the type as it is, and it
    // is empty for a card that is not a mezzanine.
    const std::string mezz = i.mezz ? "Mezzanine " : "";
    const std::string type = agtFieldText(i.adapterType);
    Json::Value d;
    if (i.cna || i.ethPort)
        d["hbaMAC"_key] = agtFieldValue(i.mac_str);
    d["isCNA"_key] = i.cna;
    d["hasEthPort"_key] = i.ethPort;
    d["cardMode"_key] = mezz + type;
    // A type that begins with "HBA" is replaced as a whole by "FC"; other types are kept. A
    // mezzanine card of type "HBA" thus gives cardMode "Mezzanine HBA", cardType "Mezzanine FC"
    // and adapterMode "HBA". A type shorter than three characters simply does not match.
    d["cardType"_key] = mezz + (type.compare(0, 3, "HBA") == 0 ? std::string("FC") : type);
    d["adapterMode"_key] = type;
    d["wwn"_key] = agtFieldValue(i.wwn_str);
    d["isMezz"_key] = i.mezz;
    d["manufacturer"_key] = agtFieldValue(s.Manufacturer);
    d["model"_key] = agtFieldValue(s.Model);
    d["modelDescription"_key] = agtFieldValue(s.ModelDescription);
    d["hardwareVersion"_key] = agtFieldValue(s.HardwareVersion);
    d["serialNumber"_key] = agtFieldValue(s.SerialNumber);
    d["chipName"_key] = agtFieldValue(i.chipName);
    d["chipRevision"_key] = agtFieldValue(i.chipRev);
    d["alias"_key] = agtFieldValue(i.alias);
    d["hardwarePath"_key] = agtFieldValue(i.hwPath);
    if (i.juncTmpStatus)
        d["junctionTempValueStr"_key] = agtFieldValue(i.juncTmpValue);
    if (i.brdTmpStatus)
        d["boardTempSensorStr"_key] = agtFieldValue(i.boardTmpSensorValue);
    d["hbaStatus"_key] = i.hbaStatus;
    const hbaOemInfo_t &o = i.oemInfo;
    d["oemInfo"_key] = agtFieldValue(o.oemInfo);
    d["oem"_key] = agtFieldValue(o.oemName);
    d["partNum"_key] = agtFieldValue(o.partNumber);
    d["oemSerialNum"_key] = agtFieldValue(o.sn);
    d["productDescr"_key] = agtFieldValue(o.description);
    d["uuid"_key] = agtFieldValue(o.uuid);
    addOemMembers(o, d);
    d["portCount"_key] = i.numOfPorts;
    d["trunkingSupported"_key] = i.trunkCapable;
    // This gives a client three cases: no "enableTrunking" member when the card can't trunk, false
    // when it can but trunking is off, and true together with "trunkData" when it is on.
    if (i.trunkCapable) {
        bool enabled = i.trunkingAttr.trunkState != 0;
        d["enableTrunking"_key] = enabled;
        if (enabled)
            d["trunkData"_key] = trunkData(i);
    }
    return d;
}

// Shared body of the two port-listing entry points; `kind` selects the ports and `name` is the
// entry name given to agtGuardedEntry. A malformed "indexStr" returns the error object that
// agtReadRequest made.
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
        // The member is created by the first append, so a failed lookup and an adapter without
        // such ports both give a null reply with no "indexStrings".
        if (getPhyPortIndexStringsByAdapter(s.c_str(), kind, list) == 0)
            for (const std::string &t : list)
                result["indexStrings"_key].append(t);
        return result;
    });
}

}  // namespace

// Lists every adapter of the inventory with a short summary of its ports. The request is not read.
// Without adapters the reply has "numOfAdapters" but no "adapter" member.
Json::Value getGlobalInfo(const Json::Value & /*request*/)
{
    return agtGuardedEntry("getGlobalInfo", [&] {
        // Declared first in the body, so it is released only after the reply has been built from
        // the inventory data.
        AgtInventoryReadGuard inventory;
        hbaGlobalInfo_t g{};
        hba_getGlobalInfo(&g);
        Json::Value result;
        result["numOfAdapters"_key] = static_cast<int>(g.numOfAdapters);
        for (const hbaAdapterInfo_t &a : g.adapterList) {
            Json::Value e;
            e["cna"_key] = a.cna;
            e["mezz"_key] = a.mezz;
            e["index"_key] = a.index;
            e["mac"_key] = agtFieldValue(a.mac_str);
            e["wwn"_key] = agtFieldValue(a.wwn_str);
            e["numOfPorts"_key] = a.numOfPorts;
            // These six arrays run in parallel: position n in each describes the same port.
            // Creating them here keeps them as empty arrays when the adapter has no ports.
            // StaticString stores the pointer without copying, which suits string literals.
            for (const char *k :
                 {"portHasFc", "portHasEth", "portHasFcoe", "portWwn", "portMac", "fcoeMac"})
                e[Json::StaticString(k)] = Json::Value(Json::arrayValue);
            for (const hbaPortSummary_t &p : a.ports) {
                e["portHasFc"_key].append(p.portHasFc);
                e["portHasEth"_key].append(p.portHasEth);
                e["portHasFcoe"_key].append(p.portHasFcoe);
                // A port without the function gets an empty text instead of being skipped, which
                // keeps the arrays aligned. An FC port followed by an Ethernet port gives portWwn
                // [wwn, ""] and portMac ["", mac].
                e["portWwn"_key].append(p.portHasFc ? agtFieldText(p.portWwn) : std::string());
                e["portMac"_key].append(p.portHasEth ? agtFieldText(p.portMac) : std::string());
                e["fcoeMac"_key].append(p.portHasFcoe ? agtFieldText(p.fcoeMac) : std::string());
            }
            e["fc"_key] = a.fc;
            e["fcoe"_key] = a.fcoe;
            e["ethPort"_key] = a.ethPort;
            result["adapter"_key].append(std::move(e));
        }
        return result;
    });
}

// Describes one adapter, named by "wwn" or "mac". The struct is both question and answer: the
// names go into wwn_str and mac_str before the call, and the call fills in the rest. A malformed
// name is not reported as such; it goes on as an empty text and the lookup decides.
Json::Value getHbaByWwn(const Json::Value &request)
{
    return agtGuardedEntry("getHbaByWwn", [&] {
        AgtInventoryReadGuard inventory;
        hbaInfo_t info{};
        agtCopyText(info.wwn_str, indexText(request, "wwn"));
        agtCopyText(info.mac_str, indexText(request, "mac"));
        Json::Value result;
        // A failed lookup returns the error object alone, before any of the sections is built.
        if (hba_getAdapterAttributes(&info) != 0) {
            AGT_LOG(AGT_LOG_WARN, "hba_getAdapterAttributes returned with error");
            updateErrorDetails(ErrorAdapter(), result);
            return result;
        }
        Json::Value fw;
        fw["version"_key] = agtFieldValue(info.std_attribs.FirmwareVersion);
        fw["biosVersion"_key] = agtFieldValue(info.firmware.biosVersion);
        fw["name"_key] = agtFieldValue(info.firmware.name);
        fw["efiVersion"_key] = agtFieldValue(info.firmware.efiVersion);
        fw["openBootVersion"_key] = agtFieldValue(info.firmware.obVersion);
        fw["status"_key] = agtFieldValue(info.firmware.status);

        // The driver names depend on what the card does: the network pair needs an Ethernet port,
        // the storage pair needs FC or FCoE, and a converged card can have both pairs.
        Json::Value drv;
        if (info.ethPort) {
            drv["networkDriverName"_key] = agtFieldValue(info.rznDriverName);
            drv["networkDriverVersion"_key] = agtFieldValue(info.rznDriverVersion);
        }
        if (info.fc || info.fcoe) {
            drv["storageDriverName"_key] = agtFieldValue(info.qvtDriverName);
            drv["storageDriverVersion"_key] = agtFieldValue(info.qvtDriverVersion);
        }
        drv["version"_key] = agtFieldValue(info.std_attribs.DriverVersion);
        drv["name"_key] = agtFieldValue(info.std_attribs.DriverName);
        drv["countFCPContext"_key] = info.driver.numberOfFcpContext;
        drv["autoMap"_key] = info.driver.autoMapMode;
        drv["ipofcStatus"_key] = info.driver.ipofcState;

        Json::Value pci;
        pci["vendorID"_key] = info.pci.vendor_id;
        pci["deviceID"_key] = info.pci.device_id;
        pci["subSystemID"_key] = info.pci.ssid;
        pci["subSystemVendorID"_key] = info.pci.ssvid;
        pci["pciDeviceFunction"_key] = info.pci.pcifn;
        pci["gen"_key] = info.pci.gen;
        pci["currentNumOfPCILanes"_key] = info.pci.numLanes;
        pci["initialNegotiatedNumOfPCILanes"_key] = info.pci.initNegNumLanes;

        result["hbaData"_key] = hbaData(info);
        result["firmware"_key] = std::move(fw);
        result["driver"_key] = std::move(drv);
        result["pcieInfo"_key] = std::move(pci);
        AGT_LOG(AGT_LOG_TRACE, "hbainfo is returned");
        return result;
    });
}

// Can forward the request unchanged because getHbaByWwn reads the "mac" member as well as "wwn".
// The entry name given to agtGuardedEntry is then "getHbaByWwn".
Json::Value getHbaByMac(const Json::Value &request)
{
    return getHbaByWwn(request);
}

// Unlike getHbaByWwn, this refuses a malformed index string with its own error before the library
// is called. ErrorAdapter then stands for a failure of the read itself.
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
        result["flashedBiosVersion"_key] = agtFieldValue(adv.flashBiosVersion);
        return result;
    });
}

// With no adapters the reply is null, not an object with an empty "indexStrings" array.
Json::Value getAllAdaptersIndexString(const Json::Value & /*request*/)
{
    return agtGuardedEntry("getAllAdaptersIndexString", [&] {
        Json::Value result;
        std::list<std::string> list;
        getAdapterIndexStrings(list);
        for (const std::string &s : list)
            result["indexStrings"_key].append(s);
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

// A malformed index string is looked up as an empty one, and the lookup's return value goes into
// "adapterId" as it is, so this entry point makes no error object of its own. The temporary string
// lives until the call has returned, which keeps its c_str() valid.
Json::Value getAdapterId(const Json::Value &request)
{
    return agtGuardedEntry("getAdapterId", [&] {
        Json::Value result;
        result["adapterId"_key] = getAdapterIdByIndexStr(indexText(request, "indexStr").c_str());
        return result;
    });
}

// Works as getAdapterId does, but the index string names a port and the id is that of the adapter
// the port belongs to.
Json::Value getAdapterIdByPort(const Json::Value &request)
{
    return agtGuardedEntry("getAdapterIdByPort", [&] {
        Json::Value result;
        result["adapterId"_key] =
            getAdapterIdByPortIndexStr(indexText(request, "indexStr").c_str());
        return result;
    });
}
