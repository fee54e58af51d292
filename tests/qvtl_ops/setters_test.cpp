// The configuration setters on the in-memory store: value, flag bit (the
// setting's default is not written) and global mark.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "qvtl_config.h"
#include "qvtl_config_setters.h"

namespace {

// Runs the configuration setters against the in-memory store and checks the text that
// qvtl_config_render() makes of it. SetUp() adds two WWNs, which become slots 0 and 1 and appear
// as the prefixes qvt0- and qvt1-; a setter finds its slot through the handle's pwwn. Single
// settings on slot 0 come from the table kCases, while lists, virtual ports and the split of a
// global line have tests of their own. The store outlives a test, so it is reset before and after
// each one.
wwn_t wwn(uint8_t last)
{
    uint8_t b[8] = {0x20, 0x00, 0x00, 0x11, 0x22, 0x33, 0x44, last};
    wwn_t w;
    memcpy(&w, b, sizeof w);
    return w;
}

class Setters : public ::testing::Test {
protected:
    void SetUp() override
    {
        qvtl_config_reset();
        // The order of these two calls fixes the slot numbers that the expected lines rely on.
        qvtl_config_ioc_add(wwn(0x55));
        qvtl_config_ioc_add(wwn(0x56));
        memset(&h0, 0, sizeof h0);
        memset(&h1, 0, sizeof h1);
        h0.pwwn = wwn(0x55);
        h0.ioc_type = QVT_IOC_TYPE_FC;
        h1.pwwn = wwn(0x56);
        h1.ioc_type = QVT_IOC_TYPE_FC;
    }
    void TearDown() override { qvtl_config_reset(); }
    // Plain substring search: "port-speed = 8;" would also match inside "qvt0-port-speed = 8;", so
    // checks for a global line put a newline in front.
    static bool has(const std::string &line)
    {
        return qvtl_config_render().find(line) != std::string::npos;
    }
    qvtl_t h0, h1;
};

struct Case {
    const char *name;
    std::function<void(qvtl_t *)> set;
    const char *line;  // written for slot 0, or nullptr when nothing is
    const char *key;   // the key that must not appear when nothing is written
};

// Each row sets either line or key; with both null the test would build a string from a null
// pointer. What counts as the default differs by setting: AUTO is left out for the port speed, but
// for the rate limit speed the default is 1G, so AUTO is written as 0. The trunk mask 0x3 has bits
// 0 and 1 set and is written as "0, 1".
const Case kCases[] = {
    {"speed", [](qvtl_t *h) { qvtl_config_speed(h, QVT_PORT_SPEED_8GBPS); }, "qvt0-port-speed = 8;",
     nullptr},
    {"speed-auto", [](qvtl_t *h) { qvtl_config_speed(h, QVT_PORT_SPEED_AUTO); }, nullptr,
     "port-speed"},
    {"defspeed-1g", [](qvtl_t *h) { qvtl_config_defspeed(h, QVT_PORT_SPEED_1GBPS); }, nullptr,
     "ratelim-defspeed"},
    {"defspeed-auto", [](qvtl_t *h) { qvtl_config_defspeed(h, QVT_PORT_SPEED_AUTO); },
     "qvt0-ratelim-defspeed = 0;", nullptr},
    {"maxfrsz-default", [](qvtl_t *h) { qvtl_config_maxfrsz(h, 2112); }, nullptr, "port-maxfrsize"},
    {"maxfrsz", [](qvtl_t *h) { qvtl_config_maxfrsz(h, 1024); }, "qvt0-port-maxfrsize = 1024;",
     nullptr},
    {"enable", [](qvtl_t *h) { qvtl_config_enable(h, QVT_TRUE); }, nullptr, "port-enable"},
    {"disable", [](qvtl_t *h) { qvtl_config_enable(h, QVT_FALSE); },
     "qvt0-port-enable = \"FALSE\";", nullptr},
    {"topology", [](qvtl_t *h) { qvtl_config_topology(h, QVT_PORT_TOPOLOGY_P2P); },
     "qvt0-port-topology = \"p2p\";", nullptr},
    {"alpa", [](qvtl_t *h) { qvtl_config_alpa(h, 0x1f, QVT_TRUE); }, "qvt0-port-hardalpa = 0x1f;",
     nullptr},
    {"alpa-cleared", [](qvtl_t *h) { qvtl_config_alpa(h, 0, QVT_FALSE); }, nullptr,
     "port-hardalpa"},
    {"qos", [](qvtl_t *h) { qvtl_config_qos(h, QVT_TRUE); }, "qvt0-qos = \"TRUE\";", nullptr},
    {"log", [](qvtl_t *h) { qvtl_config_log_level(h, 3); }, "qvt0-log-level = \"Warning\";",
     nullptr},
    {"group-default", [](qvtl_t *h) { qvtl_config_auth_group(h, 1); }, nullptr, "auth-group"},
    {"secret",
     [](qvtl_t *h) {
         // The codes are joined as decimal numbers with commas; the last argument is their count.
         const uint32_t codes[] = {12, 345, 6};
         qvtl_config_auth_secretstring(h, codes, 3);
     },
     "qvt0-auth-encrypt = \"12,345,6\";", nullptr},
    {"trunk", [](qvtl_t *h) { qvtl_config_trunk(h, 0x3, QVT_TRUE); }, "qvt0-port-trunk = 0, 1;",
     nullptr},
};

class SetterCases : public Setters, public ::testing::WithParamInterface<Case> {};

TEST_P(SetterCases, WritesOnlyWhatDiffersFromTheDefault)
{
    const Case &c = GetParam();
    c.set(&h0);
    if (c.line)
        EXPECT_TRUE(has(c.line)) << qvtl_config_render();
    else
        EXPECT_FALSE(has(c.key)) << qvtl_config_render();
}

INSTANTIATE_TEST_SUITE_P(Slot, SetterCases, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case> &i) {
                             // GoogleTest wants only letters, digits and underscores in names, so
                             // "speed-auto" becomes "speed_auto".
                             std::string n = i.param.name;
                             for (char &ch : n)
                                 if (ch == '-')
                                     ch = '_';
                             return n;
                         });

TEST_F(Setters, GlobalLineStaysUntilOneSlotDiffers)
{
    qvtl_config_parse("port-speed = 8;");
    ASSERT_TRUE(has("\nport-speed = 8;"));
    // Slot 1 gets the value that the global line already gives it, so no line of its own appears.
    qvtl_config_speed(&h1, QVT_PORT_SPEED_8GBPS);
    EXPECT_TRUE(has("\nport-speed = 8;"));
    EXPECT_FALSE(has("qvt1-port-speed"));
    // Now the slots differ and the global line must go. Slot 0 gets its own line, or it would lose
    // the 8.
    qvtl_config_speed(&h1, QVT_PORT_SPEED_4GBPS);
    EXPECT_FALSE(has("\nport-speed = "));
    EXPECT_TRUE(has("qvt0-port-speed = 8;"));
    EXPECT_TRUE(has("qvt1-port-speed = 4;"));
}

TEST_F(Setters, VfListAndTargetResetList)
{
    qvtl_config_vf_list(&h0, 3, QVT_TRUE);
    EXPECT_TRUE(has("qvt0-vf-list = 3;"));
    qvtl_config_vf_list(&h0, 20, QVT_TRUE);  // beyond the 16-bit list
    // Removing 3 must empty the list; had 20 been stored above, vf-list would still be there.
    qvtl_config_vf_list(&h0, 3, QVT_FALSE);
    EXPECT_FALSE(has("vf-list"));

    EXPECT_EQ(qvtl_config_trs_update(&h0, 0, wwn(1), wwn(2), QVT_TRUE), QVT_STATUS_OK);
    // Adding the same pair again succeeds without a second entry.
    EXPECT_EQ(qvtl_config_trs_update(&h0, 0, wwn(1), wwn(2), QVT_TRUE), QVT_STATUS_OK);
    EXPECT_TRUE(has("qvt0-trs-cfg = \"1;20:00:00:11:22:33:44:01,20:00:00:11:22:33:44:02;\";"));
    // Targets 10 to 24 join the first one and make 16. Had the repeated pair taken a place, the
    // last of these would already fail.
    for (uint8_t i = 0; i < 15; i++)
        EXPECT_EQ(qvtl_config_trs_update(&h0, 0, wwn(1), wwn((uint8_t)(10 + i)), QVT_TRUE),
                  QVT_STATUS_OK);
    EXPECT_EQ(qvtl_config_trs_update(&h0, 0, wwn(1), wwn(99), QVT_TRUE),
              QVT_STATUS_CNFG_FAILED);  // full
    EXPECT_EQ(qvtl_config_trs_update(&h0, 0, wwn(1), wwn(2), QVT_FALSE), QVT_STATUS_OK);
    EXPECT_FALSE(has("44:02;"));
    qvtl_t none;
    memset(&none, 0, sizeof none);
    // This WWN was never added to the store, so the handle has no slot to write to.
    none.pwwn = wwn(0x77);
    EXPECT_EQ(qvtl_config_trs_update(&none, 0, wwn(1), wwn(2), QVT_TRUE), QVT_STATUS_CNFG_FAILED);
    EXPECT_EQ(qvtl_config_trs_clear(&h0), QVT_STATUS_OK);
    EXPECT_FALSE(has("trs-cfg = "));
}

TEST_F(Setters, VirtualPortEntries)
{
    qvt_lport_cfg_t vp;
    memset(&vp, 0, sizeof vp);
    vp.pwwn = wwn(0x90);
    vp.nwwn = wwn(0x91);
    // Roles 5 is rendered as "IM + IP".
    vp.roles = 5;
    snprintf(vp.sym_name, sizeof vp.sym_name, "vp one");
    qvtl_config_vport_add(&h1, 0, &vp);
    EXPECT_TRUE(
        has("qvt1-vport-0 = \"20:00:00:11:22:33:44:90,20:00:00:11:22:33:44:91,vp one,IM + IP,0\";"))
        << qvtl_config_render();
    // The entry is found by its port WWN, not by its index.
    qvtl_config_vport_del(&h1, vp.pwwn);
    EXPECT_FALSE(has("qvt1-vport-0"));
}

TEST_F(Setters, AdapterSettersNeedAnAdapter)
{
    // No adapter was discovered: nothing changes.
    qvtl_config_ad_name(1, "lab");
    qvtl_config_ad_trunk(1, QVT_TRUE);
    EXPECT_FALSE(has("adapter-"));
}

}  // namespace
