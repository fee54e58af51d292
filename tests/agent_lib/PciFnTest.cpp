// The PCI-function records and objects of an adapter's layouts.
#include <cstring>

#include "AgtLibPciFn.h"
#include "HbaPciFn.h"
#include "SimFixture.h"
#include "sim_control.h"

namespace {

qvt_ablk_cfg_pf_t entry(uint16_t pers, uint8_t port, uint16_t bw_max, uint8_t enabled)
{
    qvt_ablk_cfg_pf_t pf;
    memset(&pf, 0, sizeof pf);
    pf.pers = pers;
    pf.port_id = port;
    pf.valid = 1;
    pf.enabled = enabled;
    pf.optrom = 7;  // any non-zero byte
    pf.bw_min = 100;
    pf.bw_max = bw_max;
    return pf;
}

TEST(PciFnRecords, EntriesBecomeRecordsInTableOrder)
{
    qvt_ablk_cfg_inst_t inst;
    memset(&inst, 0, sizeof inst);
    inst.pf_cfg[5] = entry(0x0C04, 1, 700, 1);
    inst.pf_cfg[9] = entry(0x1234, 0, 100, 2);  // not FC: "ETH"; enabled 2 counts as off
    std::list<adapterPciFnInfo_t> list;
    agent_get_pci_fn(&inst, 2, list);
    agent_get_pci_fn(&inst, 1234567, list);  // a long adapter id is never cut
    ASSERT_EQ(list.size(), 4u);

    Json::Value v;
    getPciFnObj(list, v);
    ASSERT_TRUE(v.isArray());
    EXPECT_EQ(v[0]["pciFunction"].asString(), "2/1/5");
    EXPECT_EQ(v[0]["portType"].asString(), "FC");
    EXPECT_EQ(v[0]["maxBandwidth"].asInt(), 4464);  // 70000 kept to 16 bits
    EXPECT_EQ(v[0]["minBandwidth"].asInt(), 10000);
    EXPECT_TRUE(v[0]["optionRomEnabled"].asBool());
    EXPECT_TRUE(v[0]["pciFunctionEnable"].asBool());
    EXPECT_EQ(v[1]["pciFunction"].asString(), "2/0/9");
    EXPECT_EQ(v[1]["portType"].asString(), "ETH");
    EXPECT_FALSE(v[1]["pciFunctionEnable"].asBool());
    EXPECT_EQ(v[2]["pciFunction"].asString(), "1234567/1/5");
}

using PciFnEntry = AgentSim;

// A layout the adapter does not give is reported as one without functions.
TEST_F(PciFnEntry, UnreadableLayoutGivesNullMembers)
{
    ASSERT_TRUE(qvtsim::force_status(root->root(), 0xC238430E, 13));
    Json::Value v = getAdapterPciFnData(request("indexStr", "10:00:0A:7E:51:00:02:00"));
    EXPECT_FALSE(v.isMember("error")) << v;
    EXPECT_TRUE(v.isMember("activePciFunctions")) << v;
    EXPECT_TRUE(v["activePciFunctions"].isNull());
    EXPECT_TRUE(v["configuredPciFunctions"].isNull());

    std::list<adapterPciFnInfo_t> a, c;
    EXPECT_EQ(adapter_getPciFunctionsInfo("10:00:0A:7E:51:77:77:77", a, c), -3);
}

}  // namespace
