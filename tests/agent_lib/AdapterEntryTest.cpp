// The adapter JSON entry points over the lab topology: values that only an
// answered driver query gives.
#include <cstdio>

#include "AgtLibAdapterAttr.h"
#include "AgtLibInventory.h"
#include "HbaAdapter.h"
#include "LogCapture.h"
#include "SimFixture.h"
#include "qvtl_state_names.h"

namespace {

using AdapterEntry = AgentSim;

// The request names the adapter by its WWN string under the key "wwn". A failed lookup comes back
// as a value with an "error" member, not as an exception, so a test that needs "hbaData" checks
// for that member first or fails on the empty fields.
Json::Value byWwn(const char *wwn)
{
    return getHbaByWwn(request("wwn", wwn));
}

TEST_F(AdapterEntry, GlobalInfoCountsEveryAdapter)
{
    // The null request shows that the summary takes no arguments.
    Json::Value g = getGlobalInfo(Json::Value());
    // The counter and the array are separate members of the reply, so both are checked. They are
    // asserted because the lines below index into the array.
    ASSERT_EQ(g["numOfAdapters"].asInt(), 5);
    ASSERT_EQ(g["adapter"].size(), 5u);

    // Array positions start at 0 and the "index" member at 1, so position 1 holds the adapter
    // whose index is 2.
    const Json::Value &cna = g["adapter"][1];
    EXPECT_EQ(cna["index"].asUInt(), 2u);
    EXPECT_EQ(cna["mac"].asString(), "0A:7E:51:00:02:90");
    EXPECT_TRUE(cna["cna"].asBool());
    // The port arrays run parallel: entry 1 of portHasFcoe, fcoeMac and portWwn describes the same
    // second port.
    EXPECT_TRUE(cna["portHasFcoe"][1].asBool());
    EXPECT_EQ(cna["fcoeMac"][1].asString(), "0A:7E:51:00:02:11");
    EXPECT_EQ(cna["portWwn"][1].asString(), "");  // only FC IOCs fill it
    EXPECT_EQ(cna["portMac"][0].asString(), "0A:7E:51:00:02:20");

    const Json::Value &fc = g["adapter"][0];
    // A null Json::Value also converts to "" and to false, so this line and the ethPort check
    // below accept an absent member as well as an empty one.
    EXPECT_EQ(fc["mac"].asString(), "");
    EXPECT_EQ(fc["wwn"].asString(), "10:00:0A:7E:51:00:01:00");
    EXPECT_EQ(fc["portWwn"][1].asString(), "20:00:0A:7E:51:00:01:01");
    EXPECT_TRUE(fc["fc"].asBool());
    EXPECT_FALSE(fc["ethPort"].asBool());

    EXPECT_EQ(g["adapter"][2]["numOfPorts"].asUInt(), 2u);
    // The per-port arrays are as long as the port count, so a reader can loop up to numOfPorts
    // over them.
    EXPECT_EQ(g["adapter"][2]["portHasEth"].size(), 2u);
    EXPECT_TRUE(g["adapter"][2]["mezz"].asBool());
}

TEST_F(AdapterEntry, FcAdapterWithTrunkAndFixedOemLayout)
{
    Json::Value r = byWwn("20:00:0A:7E:51:00:01:01");  // a port WWN finds its adapter
    ASSERT_FALSE(r.isMember("error")) << text(r);
    const Json::Value &d = r["hbaData"];
    // isMember is used because the member has to be absent; asString would return "" for a missing
    // member and an empty one alike.
    EXPECT_FALSE(d.isMember("hbaMAC"));
    EXPECT_EQ(d["cardType"].asString(), "FC");
    EXPECT_EQ(d["adapterMode"].asString(), "HBA");
    EXPECT_EQ(d["wwn"].asString(), "20:00:0A:7E:51:00:01:01");  // kept: not FCoE
    EXPECT_EQ(d["serialNumber"].asString(), "QVS0000101");
    EXPECT_EQ(d["alias"].asString(), "lab-fc-1");
    EXPECT_TRUE(d["hbaStatus"].asBool());
    EXPECT_EQ(d["oem"].asString(), "ORVA");
    // The summary text ends in a line break, which is part of the expected value.
    EXPECT_EQ(d["oemInfo"].asString(), "ORVA - PN:ORV7162-P01, SN:ORVA0000101\n");
    EXPECT_EQ(d["edc"].asString(), "EDC-7162");
    EXPECT_EQ(d["portCount"].asUInt(), 2u);

    // The two flags are asserted before trunkData is read, so a reply without a trunk stops here
    // and not in a row of empty-string mismatches.
    ASSERT_TRUE(d["trunkingSupported"].asBool());
    ASSERT_TRUE(d["enableTrunking"].asBool());
    const Json::Value &t = d["trunkData"];
    EXPECT_EQ(t["portAddress"].asString(), "0a0b0c");
    EXPECT_EQ(t["trunkPortID"].asString(), "1(0)");
    EXPECT_EQ(t["trunkSpeed"].asInt(), 16);
    // Asserted because a const Json array answers an index past its end with null, which would
    // hide a missing port behind empty values.
    ASSERT_EQ(t["trunkPortList"].size(), 2u);
    EXPECT_EQ(t["trunkPortList"][0]["id"].asString(), "1(0)");
    EXPECT_EQ(t["trunkPortList"][0]["remoteWWN"].asString(), "20:00:0A:7E:51:EE:00:01");
    EXPECT_EQ(t["trunkPortList"][0]["deskewValue"].asString(), "4 nsec");
    EXPECT_EQ(t["trunkPortList"][0]["portState"].asString(), "Enabled") << text(t);
    // Link state and flow control are compared through the library's own name functions, so new
    // wording there does not break the test; only the underlying value 1 is fixed.
    EXPECT_EQ(t["trunkPortList"][0]["linkState"].asString(), qvtl_trunk_link_state_to_string(1));
    EXPECT_EQ(t["trunkPortList"][0]["flowCTLMode"].asString(), qvtl_trunk_link_fctl_to_string(1));
    EXPECT_EQ(t["trunkPortList"][1]["deskewValue"].asString(), "--");  // link not up

    // An FC adapter has a storage driver alone, so the network driver's name has to be missing,
    // not blank.
    EXPECT_TRUE(r["driver"].isMember("storageDriverName"));
    EXPECT_FALSE(r["driver"].isMember("networkDriverName"));
    EXPECT_EQ(r["firmware"]["status"].asString(), qvtl_flash_status_to_string(0));
    EXPECT_EQ(r["firmware"]["biosVersion"].asString(), "3.2.0.4");
}

TEST_F(AdapterEntry, MezzanineConvergedAdapter)
{
    // The MAC asked for ends in 03:22 and the reply's hbaMAC in 03:C0: the lookup accepts an
    // address other than the adapter's own and still reports the adapter's.
    Json::Value r = getHbaByMac(request("mac", "0A:7E:51:00:03:22"));
    ASSERT_FALSE(r.isMember("error")) << text(r);
    const Json::Value &d = r["hbaData"];
    EXPECT_EQ(d["hbaMAC"].asString(), "0A:7E:51:00:03:C0");
    EXPECT_EQ(d["wwn"].asString(), "10:00:0A:7E:51:00:03:00");
    // The card mode is the adapter mode with a prefix, so it is checked against the reply's own
    // adapterMode and holds whichever mode the topology gives.
    EXPECT_EQ(d["cardMode"].asString(), "Mezzanine " + d["adapterMode"].asString());
    EXPECT_TRUE(d["isMezz"].asBool());
    EXPECT_EQ(d["junctionTempValueStr"].asString(), "112.250691");  // group C conversion
    // A reading below zero has to keep its sign, and the text has six decimals.
    EXPECT_EQ(d["boardTempSensorStr"].asString(), "-0.500000");
    EXPECT_EQ(d["oem"].asString(), "TOVIK");
    EXPECT_EQ(d["mdc"].asString(), "MDC-3");
    EXPECT_EQ(d["misc"].asString(), "misc-03");
    EXPECT_EQ(d["portCount"].asUInt(), 2u);
    EXPECT_FALSE(d["trunkingSupported"].asBool());
    // Without trunking support the enable flag is left out altogether, so a client has to look at
    // trunkingSupported first.
    EXPECT_FALSE(d.isMember("enableTrunking"));
    // With two drivers the version is both versions joined by " & ", storage first.
    EXPECT_EQ(r["driver"]["version"].asString(),
              r["driver"]["storageDriverVersion"].asString() + " & " +
                  r["driver"]["networkDriverVersion"].asString());
    EXPECT_EQ(r["pcieInfo"]["deviceID"].asInt(), 0x0C31);

    // The same adapter is now asked for by its own MAC, through the key "indexStr" instead of
    // "mac".
    Json::Value adv = getAdvAdapterData(request("indexStr", "0A:7E:51:00:03:C0"));
    EXPECT_EQ(adv["flashedBiosVersion"].asString(), "3.2.1.0-mezz");
}

TEST_F(AdapterEntry, DisabledAdapterAndZelVpd)
{
    // The member is copied out of the temporary reply, so d stays valid after this statement.
    const Json::Value d = byWwn("10:00:0A:7E:51:00:04:00")["hbaData"];
    EXPECT_FALSE(d["hbaStatus"].asBool());
    EXPECT_EQ(d["oem"].asString(), "ZEL");
    // This vendor's summary has an FRU part between the part number and the serial number, which
    // the ORVA layout lacks.
    EXPECT_EQ(d["oemInfo"].asString(), "ZEL - PN:ZEL7162-P04, FRU:FRU-7162, SN:ZEL0000404\n");
    EXPECT_EQ(d["ecLevel"].asString(), "ECL-B");
    EXPECT_EQ(d["fruNum"].asString(), "FRU-7162");
    // The firmware block is a sibling of hbaData, so it takes a second query. A disabled adapter
    // gives "NA" there where an enabled one gives a flash status name.
    EXPECT_EQ(byWwn("10:00:0A:7E:51:00:04:00")["firmware"]["status"].asString(), "NA");
}

TEST_F(AdapterEntry, KeywordVpdAndUuid)
{
    const Json::Value d = byWwn("10:00:0A:7E:51:00:05:00")["hbaData"];
    EXPECT_EQ(d["oem"].asString(), "OEM VPD");
    EXPECT_EQ(d["oemInfo"].asString(), "QV-7168 16Gb mezzanine FC adapter (OEM)");
    EXPECT_EQ(d["partNum"].asString(), "OEM7168-PN1");
    EXPECT_EQ(d["oemSerialNum"].asString(), "OEM0000505");
    EXPECT_EQ(d["ecLevel"].asString(), "B2-0417");
    EXPECT_EQ(d["fruNum"].asString(), "47C9981");
    EXPECT_EQ(d["mfgId"].asString(), "QVTSIM");
    EXPECT_EQ(d["vendor3Data"].asString(), "FFV3.2.1.0");
    EXPECT_EQ(d["vendor5Data"].asString(), "slot-5 bay-2");
    EXPECT_FALSE(d.isMember("vendor1Data"));  // the FRU record fills fruNum
    // Only the length is checked: 32 characters, which leaves no room for the hyphens of the usual
    // 36-character form.
    EXPECT_EQ(d["uuid"].asString().size(), 32u);
}

// A vendor code that the VPD decoding does not support: the OEM fields stay
// empty (the summary is the data from byte 3 on) and the failure is logged.
TEST_F(AdapterEntry, UnsupportedVpdVendorIsLoggedAndLeavesTheOemFieldsEmpty)
{
    // The capture has to exist before the query, since the message is logged while the query runs.
    LogCapture log;
    const Json::Value d = getHbaByMac(request("mac", "0A:7E:51:00:02:90"))["hbaData"];
    EXPECT_EQ(d["serialNumber"].asString(), "QVS0000202") << text(d);
    EXPECT_EQ(d["oem"].asString(), "");
    EXPECT_EQ(d["oemSerialNum"].asString(), "");
    EXPECT_EQ(d["partNum"].asString(), "");
    EXPECT_EQ(d["oemInfo"].asString(), "QV-7102 SN:QVS0000202 EC:B2");
    EXPECT_TRUE(log.has(4, "qvtl_vpd_get_size failed: Unsupported VPD vendor. "));
}

TEST_F(AdapterEntry, ErrorsAndIndexQueries)
{
    // Each row is an entry point, its request and the expected code. A value of the wrong JSON
    // type gives 50. A string of the wrong length gives 52: "20:00:0A:7E:51" has 14 characters,
    // where a MAC has 17 and a WWN 23. The right length with a bad digit, the G in "0G", gives 56.
    // A well-formed address that matches nothing gives 1001, as do a missing "wwn" key and a
    // request that is no object.
    struct {
        Json::Value (*entry)(const Json::Value &);
        Json::Value req;
        int code;
    } errors[] = {
        {getHbaByWwn, request("wwn", "20:00:0A:7E:51:99:99:99"), 1001},
        {getHbaByWwn, Json::Value(Json::objectValue), 1001},
        {getHbaByWwn, request("wwn", 5), 50},
        {getHbaByWwn, Json::Value("not an object"), 1001},
        {getAdvAdapterData, request("indexStr", "20:00:0A:7E:51"), 52},
        {getAdvAdapterData, request("indexStr", "0A:7E:51:00:0G:C0"), 56},
        {getAdvAdapterData, request("indexStr", "20:00:0A:7E:51:99:99:99"), 1001},
        {getAdvAdapterData, request("indexStr", qvttest::array({})), 50},
        {getFcPhyPortIndicesByAdapter, request("indexStr", "zz"), 52},
        {getAdapterId, request("indexStr", qvttest::object({})), 50},
    };
    for (auto &e : errors) {
        Json::Value r = e.entry(e.req);
        EXPECT_EQ(r["error"]["code"].asInt(), e.code) << text(e.req);
        // The error name is the same for all these codes, so callers can tell the failures apart
        // only by code or message.
        EXPECT_EQ(r["error"]["name"].asString(), "USERDEFINEDError");
    }
    EXPECT_EQ(byWwn("20:00:0A:7E:51:99:99:99")["error"]["message"].asString(),
              "Host Bus Adapter not found.");

    Json::Value all = getAllAdaptersIndexString(Json::Value());
    ASSERT_EQ(all["indexStrings"].size(), 5u);
    EXPECT_EQ(all["indexStrings"][0].asString(), "10:00:0A:7E:51:00:01:00");

    // The FC query takes the adapter's index string and returns port WWNs; the Ethernet query
    // below returns port MACs.
    Json::Value fcPorts =
        getFcPhyPortIndicesByAdapter(request("indexStr", "10:00:0A:7E:51:00:01:00"));
    ASSERT_EQ(fcPorts["indexStrings"].size(), 2u);
    EXPECT_EQ(fcPorts["indexStrings"][1].asString(), "20:00:0A:7E:51:00:01:01");
    Json::Value ethPorts = getEthPhyPortIndicesByAdapter(request("indexStr", "0A:7E:51:00:02:90"));
    ASSERT_EQ(ethPorts["indexStrings"].size(), 2u);
    EXPECT_EQ(ethPorts["indexStrings"][1].asString(), "0A:7E:51:00:02:21");
    // A well-formed WWN of no adapter gives null here, while the malformed "zz" in the table above
    // gives an error object.
    EXPECT_TRUE(
        getFcPhyPortIndicesByAdapter(request("indexStr", "10:00:0A:7E:51:00:09:00")).isNull());

    EXPECT_EQ(getAdapterId(request("indexStr", "0A:7E:51:00:03:22"))["adapterId"].asUInt(), 3u);
    // The WWN given is the adapter's own and not a port's, so no port matches and the answer is 0.
    // Adapter numbers start at 1, so 0 cannot be mistaken for a real one.
    EXPECT_EQ(
        getAdapterIdByPort(request("indexStr", "10:00:0A:7E:51:00:01:00"))["adapterId"].asUInt(),
        0u);
}

}  // namespace

namespace {

// More adapters than a fixed 16-entry summary would hold: every one is
// reported and counted.
TEST_F(AdapterEntry, SummaryHoldsEveryAdapter)
{
    // The library already runs on the fixture's topology, so it is released before it starts again
    // on the one built here.
    free_hba_lib();
    Json::Value t;
    // The counter goes into the serial, the PCI address, the host number and both WWNs, so no two
    // adapters share an identity. The last pass has a = 17, and 0x40 + 17 = 0x51 gives PCI address
    // 0000:51:00.0.
    for (int a = 0; a < 18; a++) {
        char serial[16], pci[32], w[32];
        snprintf(serial, sizeof serial, "QVM%07d", a);
        snprintf(pci, sizeof pci, "0000:%02x:00.0", 0x40 + a);
        Json::Value ad, fn;
        ad["serial"] = serial;
        ad["pci"] = pci;
        fn["pci"] = pci;
        fn["type"] = "fc";
        fn["host"] = 20 + a;
        snprintf(w, sizeof w, "20:00:0a:7e:51:%02x:00:00", 0x40 + a);
        fn["pwwn"] = w;
        // The buffer can be reused because the Json value above took its own copy of the port WWN.
        snprintf(w, sizeof w, "10:00:0a:7e:51:%02x:00:00", 0x40 + a);
        fn["nwwn"] = w;
        ad["functions"].append(fn);
        t["adapters"].append(ad);
    }
    start(t);
    Json::Value g = getGlobalInfo(Json::Value());
    EXPECT_EQ(g["numOfAdapters"].asInt(), 18);
    EXPECT_EQ(g["adapter"].size(), 18u);
    // Position 17 is the adapter with 0x51 in its WWN. The topology spells WWNs in lower case and
    // the reply in upper case.
    EXPECT_EQ(g["adapter"][17]["wwn"].asString(), "10:00:0A:7E:51:51:00:00");
}

// The attribute assembly is exported: called from outside the library, with
// no hold on the inventory of the caller's own, it reads the inventory and
// answers; null arguments are refused.
TEST_F(AdapterEntry, AssemblyCalledFromOutsideTheLibrary)
{
    // The structure is both input and output: wwn_str selects the adapter, here by a port WWN, and
    // the call fills in the rest.
    hbaInfo_t info{};
    snprintf(info.wwn_str, sizeof info.wwn_str, "20:00:0A:7E:51:00:01:01");
    ASSERT_EQ(get_adapter_attributes(&info), 0);
    EXPECT_EQ(info.numOfPorts, 2u);
    EXPECT_TRUE(info.fc);
    hbaInfo_t unknown{};
    snprintf(unknown.wwn_str, sizeof unknown.wwn_str, "20:00:0A:7E:51:99:99:99");
    // An unknown WWN gives -3 and a null pointer -1, so a caller can tell a missing adapter from a
    // wrong call.
    EXPECT_EQ(hba_getAdapterAttributes(&unknown), -3);
    EXPECT_EQ(hba_getAdapterAttributes(nullptr), -1);

    hbaGlobalInfo_t g{};
    ASSERT_EQ(get_global_info(&g), 0);
    EXPECT_EQ(g.numOfAdapters, 5u);
    EXPECT_EQ(g.adapterList.size(), 5u);
    EXPECT_EQ(get_global_info(nullptr), -1);
    EXPECT_EQ(hba_getGlobalInfo(nullptr), -1);

    hbaOemInfo_t oem{};
    qvt_adapter_attr_t attr{};
    // The buffer only has to be non-null, so that the null oem pointer is the one reason for the
    // second refusal.
    const uint8_t vpd[512] = {};
    EXPECT_FALSE(get_oem_info(nullptr, &oem));
    EXPECT_FALSE(get_oem_info(&attr, nullptr));
    EXPECT_FALSE(get_pci_vpd_data(nullptr, &oem, 8));
    EXPECT_FALSE(get_pci_vpd_data(vpd, nullptr, 8));
    // This function returns nothing, so the check is simply that the call comes back.
    conv_ioc_to_std_attribs(nullptr, nullptr);
}

// An adapter record without ports (nothing to ask for temperatures or a
// hardware path) still gets a description.
TEST_F(AdapterEntry, AdapterWithoutPorts)
{
    pvtAdapterInfo_t bare{};
    // The index is taken before the record is added: with five adapters present it becomes 6, and
    // the map below stores position 5.
    bare.index = static_cast<uint32_t>(hba_cache.adapterInfo.size()) + 1;
    snprintf(bare.adapterWwnStr, sizeof bare.adapterWwnStr, "10:00:0A:7E:51:00:0F:00");
    hba_cache.adapterInfo.push_back(bare);
    // The list and the WWN map have to agree, the map holding the zero-based position, which is
    // one less than the index.
    adapterPosInAdapterListWwnMap[bare.adapterWwnStr] = static_cast<int>(bare.index) - 1;

    Json::Value r = byWwn("10:00:0A:7E:51:00:0F:00");
    ASSERT_TRUE(r.isMember("hbaData")) << text(r);
    EXPECT_EQ(r["hbaData"]["portCount"].asUInt(), 0u);
    // With no port to ask, the temperature is left out of the reply, while the port count is still
    // there as 0.
    EXPECT_FALSE(r["hbaData"].isMember("junctionTempValueStr"));
    EXPECT_EQ(r["hbaData"]["hardwarePath"].asString(), "");
    EXPECT_EQ(getGlobalInfo(Json::Value())["adapter"][5]["numOfPorts"].asUInt(), 0u);
}

}  // namespace
