// Persistent port and adapter settings: the command the driver receives, the
// value read back, the record in /etc/qvt.conf, and the failure paths.
#include <errno.h>

#include <functional>

#include "ops_fixture.h"
#include "qvt_boot_records.h"
#include "qvtl_adapter.h"
#include "qvtl_ethport.h"
#include "qvtl_ioc.h"
#include "qvtl_port.h"
#include "qvtl_qos.h"
#include "qvtl_status.h"

namespace {

// Applies port and adapter settings through the library and follows them to the simulated driver
// and the store. A table with one row per setting feeds a single parameterized test, which
// compares the command's bytes in the journal, the attributes read back and the line in the store.
// The other tests take what does not fit a row: defaults, renaming, forced failures, the boot
// record, and switching whole adapters. Failures are forced by editing the simulator's state. The
// journal grows during a test, so counts are running totals unless the test clears it.
struct SettingCase {
    const char *name;
    int port;  // adapter 1 port: 0 on a bsg node, 1 on the character device
    std::function<qvt_status_t(qvtl_t *)> apply;
    uint32_t code;
    size_t offset;  // of the value in the payload
    // Expected bytes at offset, lowest first: a frame size of 1024 is 0x0400 and stands as {0x00,
    // 0x04}.
    std::vector<uint8_t> bytes;
    std::function<bool(const qvt_port_attr_t &)> read_back;
    // Includes the line's newline, so nothing may follow the value.
    const char *conf_line;
};

// The rows are spread over both ports so that both kinds of node are used. The commands for
// disable, qos and ratelim have no value to check, so their rows compare the function's number at
// offset 4 instead. For the automatic rate limit speed the driver gets 15 while the store keeps 0.
const SettingCase kSettings[] = {
    {"speed",
     0,
     [](qvtl_t *h) { return qvtl_port_cfg_speed(h, QVT_PORT_SPEED_8GBPS); },
     0xC010433C,
     8,
     {8, 0, 0, 0},
     [](const qvt_port_attr_t &a) { return a.pport_cfg.speed == 8; },
     "qvt0-port-speed = 8;\n"},
    {"topology",
     1,
     [](qvtl_t *h) { return qvtl_port_cfg_topology(h, QVT_PORT_TOPOLOGY_LOOP); },
     0xC010433B,
     8,
     {2, 0, 0, 0},
     [](const qvt_port_attr_t &a) { return a.pport_cfg.topology == 2; },
     "qvt1-port-topology = \"loop\";\n"},
    {"maxfrsize",
     0,
     [](qvtl_t *h) { return qvtl_port_cfg_maxfrsize(h, 1024); },
     0xC008433F,
     6,
     {0x00, 0x04},
     [](const qvt_port_attr_t &a) { return a.pport_cfg.maxfrsize == 1024; },
     "qvt0-port-maxfrsize = 1024;\n"},
    {"hardalpa",
     1,
     [](qvtl_t *h) { return qvtl_port_cfg_hardalpa(h, 0x1f); },
     0xC010433D,
     8,
     {0x1f},
     [](const qvt_port_attr_t &a) {
         // The flag and the address are separate fields, and both must arrive.
         return a.pport_cfg.cfg_hardalpa && a.pport_cfg.hardalpa == 0x1f;
     },
     "qvt1-port-hardalpa = 0x1f;\n"},
    {"disable",
     1,
     qvtl_port_disable,
     0xC0084335,
     4,
     {1, 0},
     [](const qvt_port_attr_t &a) { return a.port_state == QVT_PORT_ST_DISABLED; },
     "qvt1-port-enable = \"FALSE\";\n"},
    {"qos",
     0,
     qvtl_qos_enable,
     0xC008B601,
     4,
     {0, 0},
     [](const qvt_port_attr_t &a) { return a.pport_cfg.qos_enabled == 1; },
     "qvt0-qos = \"TRUE\";\n"},
    {"ratelim",
     1,
     qvtl_ratelim_enable,
     0xC008B701,
     4,
     {1, 0},
     [](const qvt_port_attr_t &a) { return a.pport_cfg.ratelimit == 1; },
     "qvt1-ratelim = \"TRUE\";\n"},
    {"ratelim-defspeed",
     0,
     [](qvtl_t *h) { return qvtl_ratelim_set_speed(h, QVT_PORT_SPEED_4GBPS); },
     0xC00CB703,
     8,
     {4, 0, 0, 0},
     [](const qvt_port_attr_t &a) { return a.pport_cfg.trl_def_speed == 4; },
     "qvt0-ratelim-defspeed = 4;\n"},
    {"ratelim-defspeed-auto",
     1,
     [](qvtl_t *h) { return qvtl_ratelim_set_speed(h, QVT_PORT_SPEED_AUTO); },
     0xC00CB703,
     8,
     {15, 0, 0, 0},
     [](const qvt_port_attr_t &a) { return a.pport_cfg.trl_def_speed == 15; },
     "qvt1-ratelim-defspeed = 0;\n"},
};

// Each row runs on a new fixture and so on its own simulated root; no setting carries over to the
// next row.
class Settings : public OpsSim, public ::testing::WithParamInterface<SettingCase> {};

TEST_P(Settings, DriverGetsItReadsItBackAndTheStoreKeepsIt)
{
    const SettingCase &c = GetParam();
    qvtl_t *h = c.port ? fc1 : fc0;
    ASSERT_EQ(c.apply(h), QVT_STATUS_OK);

    // Only the row's own code is counted, because a setter may send others as well, such as the
    // boot record that can go with a port disable.
    auto cmds = sent(c.code);
    ASSERT_EQ(cmds.size(), 1u);
    EXPECT_EQ(cmds[0].transport, c.port ? "chr" : "bsg");
    // Must stop the test here, since the iterators below would otherwise run past the end of a
    // short payload.
    ASSERT_GE(cmds[0].payload.size(), c.offset + c.bytes.size());
    EXPECT_EQ(std::vector<uint8_t>(cmds[0].payload.begin() + c.offset,
                                   cmds[0].payload.begin() + c.offset + c.bytes.size()),
              c.bytes);

    qvt_port_attr_t a;
    ASSERT_EQ(qvtl_port_get_attr(h, &a), QVT_STATUS_OK);
    EXPECT_TRUE(c.read_back(a));
    EXPECT_NE(conf().find(c.conf_line), std::string::npos) << conf();
}

INSTANTIATE_TEST_SUITE_P(Port, Settings, ::testing::ValuesIn(kSettings),
                         [](const ::testing::TestParamInfo<SettingCase> &i) {
                             // Test names may not contain hyphens; the names must still differ
                             // after the replacement.
                             std::string n = i.param.name;
                             for (char &ch : n)
                                 if (ch == '-')
                                     ch = '_';
                             return n;
                         });

TEST_F(OpsSim, DefaultValuesLeaveTheStore)
{
    ASSERT_EQ(qvtl_port_cfg_speed(fc0, QVT_PORT_SPEED_8GBPS), QVT_STATUS_OK);
    // Makes sure that the line was there, so that its absence below means it was removed.
    ASSERT_NE(conf().find("qvt0-port-speed = 8;"), std::string::npos);
    ASSERT_EQ(qvtl_port_cfg_speed(fc0, QVT_PORT_SPEED_AUTO), QVT_STATUS_OK);
    EXPECT_EQ(conf().find("qvt0-port-speed"), std::string::npos);
    ASSERT_EQ(qvtl_port_disable(fc1), QVT_STATUS_OK);
    // Enabled is the default, so enabling removes the line that the disable wrote.
    ASSERT_EQ(qvtl_port_enable(fc1), QVT_STATUS_OK);
    EXPECT_EQ(conf().find("port-enable"), std::string::npos);
}

TEST_F(OpsSim, RenameReachesEveryFunctionAndTheStore)
{
    qvtl_adapter_set_name(1, "lab host A");
    ASSERT_EQ(qvtl_get_last_error(), QVT_STATUS_OK);
    auto cmds = sent(0xC048430A);
    // Adapter 1 has two functions, and each gets its own command with the name at payload byte 8.
    ASSERT_EQ(cmds.size(), 2u);
    for (const auto &c : cmds)
        EXPECT_STREQ(reinterpret_cast<const char *>(&c.payload[8]), "lab host A");
    EXPECT_STREQ(qvtl_adapter_get_name(1), "lab host A");
    EXPECT_NE(conf().find("adapter-QVS0000101-name = \"lab host A\";"), std::string::npos);

    // An empty name is still sent to both functions, which brings the total to 2 + 2 = 4, but its
    // line leaves the store.
    qvtl_adapter_set_name(1, "");
    ASSERT_EQ(qvtl_get_last_error(), QVT_STATUS_OK);
    EXPECT_EQ(conf().find("adapter-QVS0000101-name"), std::string::npos);
    EXPECT_EQ(sent(0xC048430A).size(), 4u);

    // The outcome of a rename is read from qvtl_get_last_error(), so it must be fetched before the
    // next call. The scan found two adapters, which makes 3 unknown. A double quote is refused, as
    // the store puts the name between such quotes, and so is a name of 64 characters.
    qvtl_adapter_set_name(3, "none");
    EXPECT_EQ(qvtl_get_last_error(), QVT_STATUS_NO_ADAPTER);
    qvtl_adapter_set_name(1, "bad \"quote\"");
    EXPECT_EQ(qvtl_get_last_error(), QVT_STATUS_EINVAL);
    qvtl_adapter_set_name(1, std::string(64, 'x').c_str());
    EXPECT_EQ(qvtl_get_last_error(), QVT_STATUS_EINVAL);
    EXPECT_EQ(sent(0xC048430A).size(), 4u);  // nothing more was sent
}

TEST_F(OpsSim, AcceptedSettingWhoseStoreRewriteFailsIsReported)
{
    std::string before = conf();
    // The new store file is put in place by a rename, so a failing rename leaves the old content.
    ASSERT_TRUE(qvtsim::update_state(sim.root(), [](Json::Value &s) {
        s["control"]["fail"]["rename"] = EIO;
        return true;
    }));
    // QVT_STATUS_CNFG_FAILED does not mean that the setting was refused: the driver already uses
    // it and only the record is missing.
    EXPECT_EQ(qvtl_port_cfg_speed(fc0, QVT_PORT_SPEED_4GBPS), QVT_STATUS_CNFG_FAILED);
    qvtl_adapter_set_name(1, "renamed");
    EXPECT_EQ(qvtl_get_last_error(), QVT_STATUS_CNFG_FAILED);
    // The driver took both; the old file is whole.
    qvt_port_attr_t a;
    ASSERT_EQ(qvtl_port_get_attr(fc0, &a), QVT_STATUS_OK);
    EXPECT_EQ(a.pport_cfg.speed, 4);
    EXPECT_STREQ(qvtl_adapter_get_name(1), "renamed");
    EXPECT_EQ(conf(), before);
}

TEST_F(OpsSim, RefusedPortDisableLeavesBootSettingsAndStoreAlone)
{
    // Forces the driver's answer to the port disable command on this function alone.
    on_function("0000:04:00.0",
                [](Json::Value &fn) { fn["force"]["0xC0084335"]["status"] = QVT_STATUS_DEVBUSY; });
    EXPECT_EQ(qvtl_port_disable(fc0), QVT_STATUS_DEVBUSY);
    // The driver is asked first. After its refusal neither of the two boot commands may go out,
    // and the store must not claim that the port is disabled.
    EXPECT_TRUE(sent(0xC098B902).empty());
    EXPECT_TRUE(sent(0xC098B901).empty());
    EXPECT_EQ(conf().find("port-enable"), std::string::npos);
}

TEST_F(OpsSim, PortDisableAlignsAnEnabledBootRecord)
{
    ASSERT_EQ(qvtl_port_disable(fc0), QVT_STATUS_OK);
    // The boot record starts at payload byte 8; within it, byte 5 is the speed and byte 6 the
    // topology.
    auto writes = sent(0xC098B901);
    ASSERT_EQ(writes.size(), 1u);
    // The record takes the port's configured speed (16G) and topology (p2p).
    EXPECT_EQ(writes[0].payload[8 + 5], 16);
    EXPECT_EQ(writes[0].payload[8 + 6], QVT_PORT_TOPOLOGY_P2P);
    // Writing the record also set the port's speed and topology.
    EXPECT_EQ(sent(0xC010433C).size(), 1u);
    EXPECT_NE(conf().find("qvt0-port-enable = \"FALSE\";"), std::string::npos);
}

TEST_F(OpsSim, ConvergedPortSwitchesOnlyItsFcoeSideWhileEthernetIsUp)
{
    ASSERT_EQ(qvtl_port_enable(eth0), QVT_STATUS_OK);
    // The enable given on the Ethernet handle goes out as 0xC008C103, and the general port enable,
    // 0xC0084334, must not be sent. The attributes below show the Ethernet link up.
    EXPECT_EQ(sent(0xC008C103).size(), 1u);
    EXPECT_TRUE(sent(0xC0084334).empty());
    qvt_ethport_attr_t ea;
    ASSERT_EQ(qvtl_ethport_get_attr(eth0, &ea), QVT_STATUS_OK);
    EXPECT_EQ(ea.mtu, 1500u);
    EXPECT_EQ(ea.port_state, (uint32_t)QVT_PORT_ST_LINKUP);
}

TEST_F(OpsSim, AdapterEnableAndDisable)
{
    EXPECT_EQ(qvtl_adapter_is_enabled(1), QVT_TRUE);
    // Enabling an adapter that is fully enabled is answered with a status of its own, not with OK.
    EXPECT_EQ(qvtl_adapter_enable(1), QVT_STATUS_AD_IS_ENABLE);
    EXPECT_EQ(qvtl_adapter_disable(1), QVT_STATUS_OK);
    EXPECT_EQ(qvtl_adapter_is_disabled(1), QVT_TRUE);
    EXPECT_EQ(qvtl_adapter_enable(1), QVT_STATUS_OK);
    EXPECT_EQ(qvtl_adapter_is_enabled(1), QVT_TRUE);
    // Adapters are numbered from 1, so 0 and 3 lie just outside the valid range of 1 to 2.
    EXPECT_EQ(qvtl_adapter_enable(0), QVT_STATUS_FAILED);
    EXPECT_EQ(qvtl_adapter_enable(3), QVT_STATUS_FAILED);
}

// The driver answers "already enabled" and "already disabled" itself: one
// command, no wait; the adapter operations count and pass on these answers.
TEST_F(OpsSim, AdapterStateAnswersOfFunctionsAlreadyThere)
{
    EXPECT_EQ(qvtl_ioc_enable(fc0), QVT_STATUS_IOC_ENABLED);
    EXPECT_EQ(sim.journal().size(), 1u);

    // One function disabled: the adapter enable goes to both and succeeds.
    ASSERT_EQ(qvtl_ioc_disable(fc1), QVT_STATUS_OK);
    // Drops the enable already sent to fc0 above, which would make the count below three.
    sim.clear_journal();
    // fc0 answers that it is enabled already, but fc1 changes state, and one change is enough for
    // OK.
    EXPECT_EQ(qvtl_adapter_enable(1), QVT_STATUS_OK);
    auto enables = sent(0xC0084303);
    ASSERT_EQ(enables.size(), 2u);
    EXPECT_EQ(u16_at(enables[0].payload, 4), (uint16_t)fc0->instance);
    EXPECT_EQ(u16_at(enables[1].payload, 4), (uint16_t)fc1->instance);
    EXPECT_EQ(qvtl_adapter_is_enabled(1), QVT_TRUE);

    // All disabled already: the last function's own answer comes through.
    ASSERT_EQ(qvtl_adapter_disable(1), QVT_STATUS_OK);
    EXPECT_EQ(qvtl_ioc_disable(fc0), QVT_STATUS_IOC_DISABLED);
    // Unlike the enable, which has QVT_STATUS_AD_IS_ENABLE, a repeated adapter disable returns the
    // function's status.
    EXPECT_EQ(qvtl_adapter_disable(1), QVT_STATUS_IOC_DISABLED);
    EXPECT_EQ(qvtl_adapter_is_disabled(1), QVT_TRUE);
    ASSERT_EQ(qvtl_adapter_enable(1), QVT_STATUS_OK);
}

TEST_F(OpsSim, ModeChecksAndPortType)
{
    qvt_port_cfg_mode_t cfg = {0, 0, QVT_MODE_CNA};
    // An FC port refuses converged mode but accepts HBA mode; the converged adapter's port does
    // not support the call even for HBA mode.
    EXPECT_EQ(qvtl_port_cfg_mode(fc0, &cfg, 0, QVT_FALSE), QVT_STATUS_UNSUPP_MODE);
    cfg.mode = QVT_MODE_HBA;
    EXPECT_EQ(qvtl_port_cfg_mode(fc0, &cfg, 0, QVT_FALSE), QVT_STATUS_OK);
    EXPECT_EQ(qvtl_port_cfg_mode(fcoe0, &cfg, 0, QVT_FALSE), QVT_STATUS_FEATURE_NOT_SUPPORTED);
    char type[15];
    ASSERT_EQ(qvtl_port_get_type(fc0, type), QVT_STATUS_OK);
    EXPECT_STREQ(type, "16G FC");
    ASSERT_EQ(qvtl_port_get_type(eth0, type), QVT_STATUS_OK);
    EXPECT_STREQ(type, "10G Eth");
    EXPECT_EQ(qvtl_port_bbcr_enable(fcoe0, 3), QVT_STATUS_BBCR_FC_ONLY);
    // A null handle is answered with a status of its own.
    EXPECT_EQ(qvtl_port_bbcr_enable(nullptr, 3), QVT_STATUS_NO_PORT_INSTANCE);
    qvt_fec_state_t fec;
    ASSERT_EQ(qvtl_port_get_fec_state(fc0, &fec), QVT_STATUS_OK);
    EXPECT_EQ(fec, QVT_FEC_ONLINE);
}

}  // namespace
