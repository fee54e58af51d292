// The PCI-function layout of the converged adapter (functions 0 and 1 FCoE
// on ports 0 and 1, functions 2 and 3 Ethernet on ports 0 and 1): checks,
// create, bandwidth, delete, enable, reload, and the vNIC queries.
#include "ops_fixture.h"
#include "qvtl_adapter.h"
#include "qvtl_pcifn.h"

namespace {

// Function changes are run against the simulator and judged by their status, the commands sent and
// the two copies of the layout. Changes go to the configured copy, and the active copy takes them
// over at the firmware reload, which is why tests read both back through layout(). PcifnSim adds
// two handles to those of OpsSim, and on_layout() edits the simulator's state directly to prepare
// special cases. The create test is one long sequence: the ids 4 and 5 from its two creates are
// used by the later bandwidth, reload and delete steps.
const uint32_t kCreate = QVT_IOCMD_PCIFN_CREATE;
const uint32_t kDelete = QVT_IOCMD_PCIFN_DELETE;
const uint32_t kSetBw = QVT_IOCMD_PCIFN_SET_BW;

class PcifnSim : public OpsSim {
protected:
    void SetUp() override
    {
        // The base set-up has to come first, because the lookups below need the simulator running.
        OpsSim::SetUp();
        eth1 = qvtl_adapter_get_ioc_by_str("0000:05:00.3");
        fcoe1 = qvtl_adapter_get_ioc_by_str("0000:05:00.1");
        // A fatal failure in SetUp keeps the test body from running, so the tests use both handles
        // without checking them.
        ASSERT_TRUE(eth1 && fcoe1);
    }
    // Changes the layout the simulator keeps for the converged adapter.
    void on_layout(const char *inst, unsigned id, const char *key, unsigned value) const
    {
        // inst is "active" or "configured". A failed ASSERT only leaves this helper, and the
        // calling test goes on.
        ASSERT_TRUE(qvtsim::update_state(sim.root(), [&](Json::Value &s) {
            s["adapters"][1]["pcifn_cfg"][inst]["pfs"][id][key] = value;
            return true;
        }));
    }
    qvt_ablk_cfg_t layout() const
    {
        qvt_ablk_cfg_t cfg;
        // The fill makes entries the call did not write stand out: a valid flag of 0xEE is neither
        // 0 nor 1.
        memset(&cfg, 0xEE, sizeof cfg);
        // EXPECT and not ASSERT, since a fatal assertion cannot be used in a function that returns
        // a value.
        EXPECT_EQ(qvtl_pcifn_cfg_get(eth0, &cfg), QVT_STATUS_OK);
        return cfg;
    }
    qvtl_t *eth1 = nullptr, *fcoe1 = nullptr;
};

TEST_F(PcifnSim, LayoutHoldsOneEntryPerFunctionInBothInstances)
{
    qvt_ablk_cfg_t cfg = layout();
    // Both copies start out equal, so the checks on the active one below hold for the configured
    // one too.
    EXPECT_EQ(memcmp(&cfg.inst[0], &cfg.inst[1], sizeof cfg.inst[0]), 0);
    const qvt_ablk_cfg_inst_t &a = cfg.inst[QVT_ABLK_ACTIVE];
    EXPECT_EQ(a.nports, 2);
    // The personalities are PCI class codes: 0x0C04 is Fibre Channel and 0x0200 is Ethernet.
    const struct {
        uint16_t pers;
        uint8_t port;
    } want[] = {{0x0C04, 0}, {0x0C04, 1}, {0x0200, 0}, {0x0200, 1}};
    for (unsigned i = 0; i < 4; i++) {
        EXPECT_EQ(a.pf_cfg[i].valid, 1) << i;
        EXPECT_EQ(a.pf_cfg[i].enabled, 1) << i;
        EXPECT_EQ(a.pf_cfg[i].pers, want[i].pers) << i;
        EXPECT_EQ(a.pf_cfg[i].port_id, want[i].port) << i;
        EXPECT_NE(a.pf_cfg[i].num_qpairs, 0) << i;
        EXPECT_NE(a.pf_cfg[i].bw_max, 0) << i;
    }
    for (unsigned i = 4; i < QVT_MAX_PCIFN; i++)
        EXPECT_EQ(a.pf_cfg[i].valid, 0) << i;
    ASSERT_EQ(sent(QVT_IOCMD_PCIFN_CFG_GET).size(), 1u);
    EXPECT_EQ(sent(QVT_IOCMD_PCIFN_CFG_GET)[0].payload.size(), 568u);
}

// Every refused check leaves the change unsent.
TEST_F(PcifnSim, CheckedFunctionRefusals)
{
    on_layout("configured", 5, "valid", 0);  // keep 5 free: it is valid only in the active one
    on_layout("active", 5, "valid", 1);
    // With the Fibre Channel personality in place, the vHBA call below cannot be refused for the
    // wrong kind of function.
    on_layout("active", 5, "pers", 0x0C04);
    // The port and the function id are the last two arguments. Function 0 is FCoE on port 0, so
    // asking for it on port 1 is refused, and function 2 is Ethernet, so the vHBA delete refuses
    // it.
    const struct {
        const char *what;
        std::function<qvt_status_t()> call;
    } cases[] = {
        {"id 16", [&] { return qvtl_vhba_delete(eth0, 0, 16); }},
        {"other port", [&] { return qvtl_vhba_delete(eth0, 1, 0); }},
        {"vNIC through the vHBA delete", [&] { return qvtl_vhba_delete(eth0, 0, 2); }},
        {"vHBA through the vNIC bandwidth", [&] { return qvtl_vnic_set_bw(eth0, 1, 2, 0, 0); }},
        {"valid only in the active layout", [&] { return qvtl_vhba_set_bw(eth0, 50, 0, 5); }},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.call(), QVT_STATUS_INV_PCIFN) << c.what;
    EXPECT_TRUE(sent(kDelete).empty());
    EXPECT_TRUE(sent(kSetBw).empty());

    // This is eth0's own function. Function 2 on port 0 is otherwise a valid vNIC, so only the
    // disabled state can cause the refusals below.
    on_function("0000:05:00.2", [](Json::Value &fn) { fn["state"] = QVT_IOC_DISABLED; });
    EXPECT_EQ(qvtl_vnic_delete(eth0, 0, 2), QVT_STATUS_IOC0_DISABLED);
    EXPECT_EQ(qvtl_verify_cfg_pcifn_id(eth0, 0, 2), QVT_STATUS_IOC0_DISABLED);
    uint16_t id = 9;
    EXPECT_EQ(qvtl_vnic_create(eth0, 1, 2, &id, 0), QVT_STATUS_IOC0_DISABLED);
    // The preset id survives a refused create.
    EXPECT_EQ(id, 9);
    EXPECT_TRUE(sent(kDelete).empty());
    EXPECT_TRUE(sent(kCreate).empty());
    EXPECT_EQ(qvtl_verify_cfg_pcifn_id(nullptr, 0, 0), QVT_STATUS_FAILED);
}

TEST_F(PcifnSim, CreateBandwidthDeleteGoThroughTheConfiguredLayout)
{
    uint16_t id = 0xFFFF;
    ASSERT_EQ(qvtl_vhba_create(eth1, 50, &id, 1), QVT_STATUS_OK);
    EXPECT_EQ(id, 4);  // the lowest free id
    // A vHBA create also writes the new id into the handle it was called with.
    EXPECT_EQ(eth1->pcifn_id, 4);
    auto c = sent(kCreate);
    ASSERT_EQ(c.size(), 1u);
    // The vHBA create takes a single bandwidth, so 50 goes out as the maximum and the minimum is
    // 0.
    EXPECT_EQ(u16_at(c[0].payload, 8), 0);    // bw_min
    EXPECT_EQ(u16_at(c[0].payload, 10), 50);  // bw_max
    EXPECT_EQ(c[0].payload[12], 1);           // port
    EXPECT_EQ(u32_at(c[0].payload, 16), (uint32_t)QVI_PCIFN_CLASS_FC);
    // Puts the handle back on its own function, 0000:05:00.3, after the create moved it to 4.
    eth1->pcifn_id = 3;

    uint16_t nic = 0;
    ASSERT_EQ(qvtl_vnic_create(eth0, 20, 70, &nic, 0), QVT_STATUS_OK);
    // Id 4 is taken in the configured layout although it is not active yet, so the next free one
    // is 5.
    EXPECT_EQ(nic, 5);
    EXPECT_EQ(eth0->pcifn_id, 2);  // a vNIC create leaves the handle

    qvt_ablk_cfg_t cfg = layout();
    EXPECT_EQ(cfg.inst[QVT_ABLK_ACTIVE].pf_cfg[4].valid, 0);  // until the next start
    const qvt_ablk_cfg_pf_t &made = cfg.inst[QVT_ABLK_CONFIGURED].pf_cfg[4];
    EXPECT_EQ(made.valid, 1);
    EXPECT_EQ(made.port_id, 1);
    EXPECT_EQ(made.pers, 0x0C04);
    EXPECT_EQ(made.bw_max, 50);

    // Function 4 is on port 1 while eth0 is on port 0: the port argument has to match the
    // function, not the handle.
    EXPECT_EQ(qvtl_vhba_set_bw(eth0, 80, 1, 4), QVT_STATUS_OK);
    EXPECT_EQ(qvtl_vnic_set_bw(eth0, 30, 90, 0, 5), QVT_STATUS_OK);
    auto bw = sent(kSetBw);
    ASSERT_EQ(bw.size(), 2u);
    EXPECT_EQ(u16_at(bw[0].payload, 6), 4);  // pcifn_id
    cfg = layout();
    EXPECT_EQ(cfg.inst[QVT_ABLK_CONFIGURED].pf_cfg[4].bw_max, 80);
    EXPECT_EQ(cfg.inst[QVT_ABLK_CONFIGURED].pf_cfg[5].bw_min, 30);

    // Disable and the reload: the configured layout becomes the active one.
    EXPECT_EQ(qvtl_pcifn_disable(eth0, 5), QVT_STATUS_OK);
    // The library finds this adapter at index 2, while the simulator's state keeps it at index 1.
    ASSERT_EQ(qvtl_adapter_reload_fw(qvtl_adapter_get_by_idx(2)), QVT_STATUS_OK);
    cfg = layout();
    EXPECT_EQ(memcmp(&cfg.inst[0], &cfg.inst[1], sizeof cfg.inst[0]), 0);
    // The disable came before the reload, so it has reached the active copy as well.
    EXPECT_EQ(cfg.inst[QVT_ABLK_ACTIVE].pf_cfg[5].enabled, 0);

    EXPECT_EQ(qvtl_vhba_delete(eth0, 1, 4), QVT_STATUS_OK);
    EXPECT_EQ(qvtl_vnic_delete(eth0, 0, 5), QVT_STATUS_OK);
    cfg = layout();
    EXPECT_EQ(cfg.inst[QVT_ABLK_CONFIGURED].pf_cfg[4].valid, 0);
    EXPECT_EQ(cfg.inst[QVT_ABLK_CONFIGURED].pf_cfg[5].valid, 0);
    // A delete changes only the configured copy, so the function made active by the reload is
    // still there.
    EXPECT_EQ(cfg.inst[QVT_ABLK_ACTIVE].pf_cfg[4].valid, 1);
}

TEST_F(PcifnSim, FailedCreateLeavesTheIds)
{
    // Kept for comparison, because a successful create would change the handle's id.
    const int before = fcoe1->pcifn_id;
    ASSERT_TRUE(qvtsim::force_status(sim.root(), kCreate, QVT_STATUS_DEVBUSY));
    uint16_t id = 0x1234;
    EXPECT_EQ(qvtl_vhba_create(fcoe1, 10, &id, 1), QVT_STATUS_DEVBUSY);
    EXPECT_EQ(id, 0x1234);
    EXPECT_EQ(fcoe1->pcifn_id, before);
    // Without this the next create would still end with the forced status and never reach the
    // search for a free id.
    ASSERT_TRUE(qvtsim::clear_forced(sim.root()));

    // A full configured layout: the driver has no free id.
    for (unsigned i = 4; i < QVT_MAX_PCIFN; i++)
        on_layout("configured", i, "valid", 1);
    EXPECT_EQ(qvtl_vhba_create(fcoe1, 10, &id, 1), QVT_STATUS_MAXPF);
    EXPECT_EQ(id, 0x1234);
    EXPECT_EQ(fcoe1->pcifn_id, before);
}

TEST_F(PcifnSim, BandwidthOfTheOwnFunctionComesFromTheActiveLayout)
{
    int lo = 0, hi = 0;
    ASSERT_EQ(qvtl_pcifn_get_bandwidth(eth1, &lo, &hi), QVT_STATUS_OK);
    EXPECT_EQ(lo, 10);
    EXPECT_EQ(hi, 60);
    on_layout("active", 3, "valid", 0);  // valid only in the configured layout
    ASSERT_EQ(qvtl_pcifn_get_bandwidth(eth1, &lo, &hi), QVT_STATUS_OK);
    // A function missing from the active layout is no error: the status is OK and -1 marks both
    // values as unknown.
    EXPECT_EQ(lo, -1);
    EXPECT_EQ(hi, -1);
}

TEST_F(PcifnSim, EnableDisableAndPersonalityChangeTheConfiguredEntry)
{
    // These calls take no id and act on the handle's own function: 3 for eth1 and 1 for fcoe1.
    EXPECT_EQ(qvtl_vnic_disable(eth1), QVT_STATUS_OK);
    EXPECT_EQ(layout().inst[QVT_ABLK_CONFIGURED].pf_cfg[3].enabled, 0);
    EXPECT_EQ(qvtl_vnic_enable(eth1), QVT_STATUS_OK);
    EXPECT_EQ(qvtl_vhba_disable(fcoe1), QVT_STATUS_OK);
    // Read after enabling 3 and disabling 1, so one copy shows both results.
    qvt_ablk_cfg_t cfg = layout();
    EXPECT_EQ(cfg.inst[QVT_ABLK_CONFIGURED].pf_cfg[3].enabled, 1);
    EXPECT_EQ(cfg.inst[QVT_ABLK_CONFIGURED].pf_cfg[1].enabled, 0);
    EXPECT_EQ(qvtl_vhba_enable(fcoe1), QVT_STATUS_OK);
    // Here the id is an argument, so eth0 can turn function 3 from Ethernet (0x0200) into Fibre
    // Channel (0x0C04).
    EXPECT_EQ(qvtl_pcifn_cfg_type(eth0, 3, QVI_PCIFN_CLASS_FC), QVT_STATUS_OK);
    EXPECT_EQ(layout().inst[QVT_ABLK_CONFIGURED].pf_cfg[3].pers, 0x0C04);
    EXPECT_EQ(qvtl_pcifn_enable(eth0, 12), QVT_STATUS_INV_PCIFN);  // no such function
    // vNIC commands belong to Ethernet functions.
    EXPECT_EQ(qvtl_vnic_disable(fcoe1), QVT_STATUS_CMD_NOTSUPP);
}

TEST_F(PcifnSim, VnicAttributesAndCountersOfTheOwnFunction)
{
    qvt_vnic_attr_t *attr = new qvt_vnic_attr_t();
    ASSERT_EQ(qvtl_vnic_get_attr(eth0, attr), QVT_STATUS_OK);
    EXPECT_EQ(attr->mtu, 1500);
    EXPECT_EQ(attr->offloads, 0x7F);
    EXPECT_EQ(attr->num_txf, 2);
    auto cmd = sent(QVT_IOCMD_VNIC_GET_ATTR);
    ASSERT_EQ(cmd.size(), 1u);
    EXPECT_EQ(u16_at(cmd[0].payload, 6), 2);               // pcifn_id
    EXPECT_EQ(qvtsim::u64_at(cmd[0].payload, 8), 41232u);  // bufsz
    attr->mtu = 4242;
    EXPECT_EQ(qvtl_vnic_get_attr(fcoe1, attr), QVT_STATUS_CMD_NOTSUPP);
    EXPECT_EQ(attr->mtu, 4242);  // written only on success
    delete attr;

    qvt_vnic_stats_t *st = new qvt_vnic_stats_t();
    const qvtl_stats_t *desc = nullptr;
    ASSERT_EQ(qvtl_vnic_get_stats(eth0, &desc, st), QVT_STATUS_OK);
    EXPECT_EQ(desc, &qvtl_qvt_vnic_stats);
    uint64_t first = st->words[0];
    ASSERT_EQ(qvtl_vnic_get_stats(eth0, &desc, st), QVT_STATUS_OK);
    EXPECT_GT(st->words[0], first);
    // The constant is a byte offset and the words are 64 bits wide, so it is divided by 8: offset
    // 80 would be word 10.
    EXPECT_EQ(st->words[QVT_VNIC_STATS_TXF_COUNT_OFF / 8], 2u);  // the default layout
    ASSERT_EQ(qvtl_vnic_clear_stats(eth0), QVT_STATUS_OK);
    ASSERT_EQ(qvtl_vnic_get_stats(eth0, &desc, st), QVT_STATUS_OK);
    EXPECT_LT(st->words[0], first);
    delete st;
}

}  // namespace
