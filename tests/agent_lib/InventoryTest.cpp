// The inventory over the simulator and the lookups over it.
#include <atomic>
#include <list>
#include <thread>
#include <vector>

#include "AgtLibInventory.h"
#include "AgtLibLookup.h"
#include "HbaAdapter.h"
#include "qvt_ioc_records.h"
#include "qvtl_discovery.h"
#include "sim_topology.h"
#include "SimFixture.h"

namespace {

using Inventory = AgentSim;

TEST_F(Inventory, AdaptersPortsAndIdentities)
{
    EXPECT_EQ(startResult["result"].asInt(), 0);
    ASSERT_EQ(hba_cache.adapterInfo.size(), 5u);

    const pvtAdapterInfo_t &fc = hba_cache.adapterInfo[0];
    EXPECT_STREQ(fc.adapterWwnStr, "10:00:0A:7E:51:00:01:00");  // node WWN of port 0's FC IOC
    EXPECT_STREQ(fc.adapterMacStr, "");                         // FC only
    EXPECT_TRUE(fc.fc);
    EXPECT_FALSE(fc.eth);

    // Converged adapter: the MAC the port's CEE data reports as source.
    const pvtAdapterInfo_t &cna = hba_cache.adapterInfo[1];
    EXPECT_STREQ(cna.adapterMacStr, "0A:7E:51:00:02:90");
    EXPECT_TRUE(cna.cna && cna.fcoe && cna.eth);
    EXPECT_STREQ(cna.rznDriverName, "rzn");

    // Mezzanine card with functions on ports 0 and 2: port 1 takes no place.
    const pvtAdapterInfo_t &mezz = hba_cache.adapterInfo[2];
    EXPECT_TRUE(mezz.mezz);
    EXPECT_EQ(mezz.numOfPorts, 3u);
    ASSERT_EQ(mezz.portList.size(), 2u);
    EXPECT_EQ(mezz.portList[1].pIndex, 1u);
    EXPECT_STREQ(mezz.adapterMacStr, "0A:7E:51:00:03:C0");
    EXPECT_EQ(get_port_index_by_pwwn("20:00:0A:7E:51:00:03:02"), 1);
}

struct LookupCase {
    const char *text;
    uint32_t adapterId;  // getAdapterIdByIndexStr
    uint32_t byPort;     // getAdapterIdByPortIndexStr
};

TEST_F(Inventory, LookupsByIndexStrings)
{
    const LookupCase cases[] = {
        {"20:00:0A:7E:51:00:01:01", 1, 1},  // port WWN, upper case
        {"20:00:0a:7e:51:00:01:01", 0, 0},  // the same in lower case misses
        {"10:00:0A:7E:51:00:01:00", 1, 0},  // adapter WWN is no port WWN
        {"0A:7E:51:00:02:90", 2, 0},        // CEE-derived adapter MAC
        {"0A:7E:51:00:02:21", 2, 2},        // Ethernet port MAC
        {"0A:7E:51:00:03:12", 3, 3},        // FCoE MAC on port 2 of the mezzanine card
        {"20:00:0A:7E:51:00:05:00", 5, 5},
        {"20:00:0A:7E:51:00:05:00:99", 5, 5},  // cut to 23 characters
        {"", 0, 0},
    };
    for (const LookupCase &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(getAdapterIdByIndexStr(c.text), c.adapterId);
        EXPECT_EQ(getAdapterIdByPortIndexStr(c.text), c.byPort);
    }

    EXPECT_NE(get_qvtl_handler_by_pwwn("20:00:0A:7E:51:00:01:01"), nullptr);
    EXPECT_EQ(get_qvtl_handler_by_pwwn("20:00:0a:7e:51:00:01:01"), nullptr);
    EXPECT_TRUE(is_it_mezz("20:00:0A:7E:51:00:03:00"));
    EXPECT_TRUE(is_it_cna_port("20:00:0A:7E:51:00:02:00"));
    EXPECT_FALSE(is_it_cna_port("20:00:0A:7E:51:00:01:00"));

    char mac[18] = "stale";
    get_fcoe_mac_by_pwwn("20:00:0A:7E:51:00:01:00", mac);  // an FC port has none
    EXPECT_STREQ(mac, "");
    get_fcoe_mac_by_pwwn("20:00:0A:7E:51:00:02:01", mac);
    EXPECT_STREQ(mac, "0A:7E:51:00:02:11");

    std::list<pvtIocInfo_t> iocs;
    ASSERT_EQ(get_pvt_iocList_by_mac("0A:7E:51:00:02:20", iocs), 0);
    ASSERT_EQ(get_pvt_iocList_by_mac("0A:7E:51:00:02:20", iocs), 0);
    EXPECT_EQ(iocs.size(), 4u);  // the port's two IOCs, twice
    EXPECT_EQ(get_pvt_iocList_by_mac("0A:7E:51:00:09:20", iocs), -4);
}

TEST_F(Inventory, FirstEthernetIocByPciFunction)
{
    qvtl_t *first = get_first_eth_qvtl_handler_by_pci_funciton("2/0/0");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(get_first_eth_qvtl_handler_by_pci_funciton("2/1/3"), first);
    EXPECT_EQ(get_first_eth_qvtl_handler_by_pci_funciton("02/0/0"), nullptr);
    EXPECT_EQ(get_first_eth_qvtl_handler_by_pci_funciton("1/0/0"), nullptr);  // FC only
    EXPECT_EQ(get_first_eth_qvtl_handler_by_awwn("10:00:0A:7E:51:00:02:00"), first);

    std::list<std::string> ports;
    EXPECT_EQ(getPhyPortIndexStringsByAdapter("10:00:0A:7E:51:00:01:00", QVTJ_ETH_PORT, ports), 0);
    EXPECT_TRUE(ports.empty());  // HBA-mode ports have no Ethernet index
    EXPECT_EQ(getPhyPortIndexStringsByAdapter("10:00:0A:7E:51:00:09:00", QVTJ_FC_PORT, ports), 1);
}

// Adapter 2 of 3 cannot be read: it keeps its place, so adapter 3 is still
// adapter 3 and complete.
TEST_F(Inventory, UnreadableAdapterKeepsItsPlace)
{
    free_hba_lib();
    Json::Value t = labTopology();
    t["adapters"].resize(3);
    // Adapter 2's first function (the only one on /dev/fc_host5) answers as
    // many attribute queries as discovery sends it, and fails afterwards.
    unsigned scanReads = 0;
    {
        qvtsim::SimRoot probe(text(t));
        probe.activate();
        qvtl_adapter_scan();
        for (const qvtsim::JournalEntry &e : probe.journal())
            if (e.code == QVT_IOCMD_IOC_GET_ATTR && e.node == "/dev/fc_host5")
                ++scanReads;
        qvtl_adapter_free();
    }
    ASSERT_GT(scanReads, 0u);
    t["adapters"][1]["functions"][0]["attr_fail_after"] = scanReads;
    start(t);

    EXPECT_NE(startResult["result"].asInt(), 0);
    ASSERT_EQ(hba_cache.adapterInfo.size(), 3u);
    EXPECT_TRUE(hba_cache.adapterInfo[1].unreadable);
    EXPECT_EQ(getAdapterIdByIndexStr("20:00:0A:7E:51:00:03:00"), 3u);
    EXPECT_EQ(getAdapterIdByIndexStr("0A:7E:51:00:03:C0"), 3u);
    EXPECT_STREQ(hba_cache.adapterInfo[2].adapterWwnStr, "10:00:0A:7E:51:00:03:00");
    EXPECT_EQ(getAdapterIdByIndexStr("20:00:0A:7E:51:00:02:00"), 0u);
}

TEST_F(Inventory, StoppedLibraryMisses)
{
    free_hba_lib();
    EXPECT_EQ(getAdapterIdByIndexStr("20:00:0A:7E:51:00:01:01"), 0u);
    EXPECT_EQ(get_qvtl_handler_by_awwn("10:00:0A:7E:51:00:01:00"), nullptr);
    EXPECT_EQ(getNumberOfAdapters(), 0u);
}

}  // namespace

namespace {

// Requests that are still reading when the library is stopped finish on the
// inventory they started with; the ones after the stop miss.
TEST_F(Inventory, StopWaitsForRequestsInFlight)
{
    std::atomic<bool> stopped{false};
    std::atomic<int> afterStop{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t)
        readers.emplace_back([&] {
            for (int i = 0; i < 40; ++i) {
                bool wasStopped = stopped.load();
                Json::Value r = getHbaByWwn(request("wwn", "20:00:0A:7E:51:00:01:01"));
                Json::Value g = getGlobalInfo(Json::Value());
                if (wasStopped) {
                    EXPECT_EQ(r["error"]["code"].asInt(), 1001);
                    EXPECT_EQ(g["numOfAdapters"].asInt(), 0);
                    ++afterStop;
                } else {
                    EXPECT_TRUE(r.isMember("hbaData") || r["error"]["code"].asInt() == 1001);
                }
            }
        });
    std::this_thread::yield();
    free_hba_lib();
    stopped = true;
    for (std::thread &t : readers)
        t.join();
    EXPECT_EQ(getNumberOfAdapters(), 0u);
}

}  // namespace

namespace {

// The lab topology is the default one with more: every adapter of the
// default one is in it unchanged (it may carry more members).
TEST(LabTopology, ExtendsTheDefault)
{
    Json::Value def;
    ASSERT_TRUE(Json::Reader().parse(qvtsim::default_topology(), def));
    Json::Value lab = labTopology();
    ASSERT_GT(lab["adapters"].size(), def["adapters"].size());
    for (Json::ArrayIndex i = 0; i < def["adapters"].size(); ++i)
        for (const std::string &key : def["adapters"][i].getMemberNames())
            EXPECT_EQ(def["adapters"][i][key], lab["adapters"][i][key]) << i << " " << key;
}

// Emptying or rebuilding the inventory without its exclusive side would free
// records under readers: a debug build stops such a call at once.
TEST(InventoryLock, WritersRequireTheExclusiveSide)
{
    EXPECT_DEBUG_DEATH(cleanCacheAndMap(), "agtInventoryWriteHeld");
    {
        AgtInventoryReadGuard reading;
        EXPECT_DEBUG_DEATH(cleanCacheAndMap(), "agtInventoryWriteHeld");
    }
    AgtInventoryWriteGuard writing;
    cleanCacheAndMap();
    EXPECT_TRUE(agtInventoryWriteHeld());
}

}  // namespace
