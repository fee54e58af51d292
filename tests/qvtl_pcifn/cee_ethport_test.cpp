// CEE counters, the Ethernet port's counters and offloads, and the LLDP
// identities as text.
#include "ops_fixture.h"
#include "qvtl_cee.h"
#include "qvtl_ethport.h"

namespace {

// Three kinds of checks run here: counters and settings read through eth0 in the simulator, plain
// conversions of LLDP identity bytes, and both together in the last test. CeeSim adds nothing to
// OpsSim and only names the suite, while sent() and sim.journal() show which commands went out.
// The LldpIds tests use no fixture and pass byte arrays straight to the two text functions. Order
// matters in the counter tests, because a later read is compared with the first one and a reset
// has to bring the value below it.
class CeeSim : public OpsSim {};

TEST_F(CeeSim, CeeCountersAdvanceAndClear)
{
    qvt_cee_stats_t s;
    const qvtl_stats_t *desc = nullptr;
    ASSERT_EQ(qvtl_cee_get_stats(eth0, &desc, &s), QVT_STATUS_OK);
    EXPECT_EQ(desc, &qvtl_qvt_cee_stats);
    ASSERT_EQ(sent(QVT_IOCMD_CEE_GET_STATS).size(), 1u);
    uint32_t first = s.lldp_tx_frames;
    // The count is unsigned, so the last check of this test can only hold if the first value is
    // above 0.
    EXPECT_NE(first, 0u);
    // The fixed distance ties another field to the first one: if lldp_tx_frames reads 100, this
    // one must read 117.
    EXPECT_EQ(s.cee_rx_invalid_cfg, first + 17);
    ASSERT_EQ(qvtl_cee_get_stats(eth0, &desc, &s), QVT_STATUS_OK);
    EXPECT_GT(s.lldp_tx_frames, first);
    ASSERT_EQ(qvtl_cee_reset_stats(eth0), QVT_STATUS_OK);
    ASSERT_EQ(qvtl_cee_get_stats(eth0, &desc, &s), QVT_STATUS_OK);
    // Compared with the first value and not with 0, because the counters move on with further
    // reads.
    EXPECT_LT(s.lldp_tx_frames, first);
}

TEST_F(CeeSim, CeeCountersAreNotAnFcFunctionsAndNothingIsSent)
{
    qvt_cee_stats_t s;
    const qvtl_stats_t *desc = nullptr;
    EXPECT_EQ(qvtl_cee_get_stats(fc0, &desc, &s), QVT_STATUS_CMD_NOTSUPP);
    // A refused call hands out no counter table.
    EXPECT_EQ(desc, nullptr);
    EXPECT_EQ(qvtl_cee_reset_stats(fc0), QVT_STATUS_CMD_NOTSUPP);
    EXPECT_TRUE(sim.journal().empty());
}

TEST_F(CeeSim, EthernetPortCountersAndOffloads)
{
    qvt_ethport_stats_t s;
    const qvtl_stats_t *desc = nullptr;
    ASSERT_EQ(qvtl_ethport_get_stats(eth0, &desc, &s), QVT_STATUS_OK);
    EXPECT_EQ(desc, &qvtl_qvt_ethport_stats);
    // Taken before the second read, so exactly one command is expected.
    auto cmd = sent(QVT_IOCMD_ETHPORT_GET_STATS);
    ASSERT_EQ(cmd.size(), 1u);
    EXPECT_EQ(cmd[0].payload.size(), 600u);
    uint64_t first = s.txf[0];
    ASSERT_EQ(qvtl_ethport_get_stats(eth0, &desc, &s), QVT_STATUS_OK);
    EXPECT_GT(s.txf[0], first);
    // Both fields come from the same second read; across two reads the distance would not hold.
    EXPECT_EQ(s.drv[51], s.txf[0] + 73);
    ASSERT_EQ(qvtl_ethport_reset_stats(eth0), QVT_STATUS_OK);
    ASSERT_EQ(qvtl_ethport_get_stats(eth0, &desc, &s), QVT_STATUS_OK);
    EXPECT_LT(s.txf[0], first);

    qvt_ethport_cfg_t cfg;
    memset(&cfg, 0, sizeof cfg);
    ASSERT_EQ(qvtl_ethport_get_cfg(eth0, &cfg), QVT_STATUS_OK);
    EXPECT_EQ(cfg.lro, (uint32_t)QVT_TRUE);
    EXPECT_EQ(cfg.lso_v6, (uint32_t)QVT_TRUE);
    EXPECT_EQ(cfg.ipv4_csum, (uint32_t)QVT_ETHPORT_CSUM_BOTH);
    // The two checksum settings differ, so swapped IPv4 and IPv6 fields would show.
    EXPECT_EQ(cfg.ipv6_csum, (uint32_t)QVT_ETHPORT_CSUM_TX);
    EXPECT_EQ(sent(QVT_IOCMD_ETHPORT_GET_CFG)[0].payload.size(), 36u);
}

// len is what the function is told and may differ from val.size(), as in the case with six bytes
// and length 0.
struct IdCase {
    const char *what;
    uint8_t type;
    std::vector<uint8_t> val;
    uint8_t len;
    std::string text;
};

// val may hold at most 128 bytes, since the copy into v is not checked; the rest of v stays zero.
std::string chassis(const IdCase &c)
{
    uint8_t v[128] = {};
    memcpy(v, c.val.data(), c.val.size());
    char buf[128];
    memset(buf, 'x', sizeof buf);
    qvtl_dcb_get_chassis_id(c.type, v, c.len, buf);
    // A text without a terminator comes back as 128 or more characters of buffer limit, never read
    // past buf, so the callers see it as a wrong result.
    return std::string(buf, strnlen(buf, sizeof buf));
}

TEST(LldpIds, ChassisIdsAsText)
{
    std::vector<uint8_t> v6 = {2, 0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x0a, 0x01};
    // For type 5 the first byte is the address family and counts towards the length. With {6, ab,
    // 01, ff, 77} and length 4, three bytes remain after the family, giving "ab:01:ff" without the
    // 77.
    const IdCase cases[] = {
        {"MAC", 4, {0x0a, 0x7e, 0x51, 0xaa, 0x00, 0x10}, 6, "0a:7e:51:aa:00:10"},
        {"IPv4", 5, {1, 192, 0, 2, 7}, 5, "192:0:2:7"},
        {"IPv6, four digits a group", 5, v6, 17, "2001:0db8:0000:0000:0000:0000:0000:0a01"},
        {"family 6, length 4", 5, {6, 0xab, 0x01, 0xff, 0x77}, 4, "ab:01:ff"},
        {"length 0", 4, {1, 2, 3, 4, 5, 6}, 0, ""},
        {"text", 7, {'s', 'w', '-', '1'}, 4, "sw-1"},
    };
    for (const IdCase &c : cases)
        EXPECT_EQ(chassis(c), c.text) << c.what;
}

// Lengths past the 128-byte value are clamped; the text stays inside the
// 128-byte buffer and ends at the value's end.
TEST(LldpIds, LongValuesStayInsideTheBuffers)
{
    IdCase other{"family 9, length 255", 5, std::vector<uint8_t>(128, 0x5a), 255, ""};
    other.val[0] = 9;
    std::string t = chassis(other);
    EXPECT_LE(t.size(), 127u);
    EXPECT_EQ(t.substr(0, 9), "5a:5a:5a:");
    // n groups take 3n - 1 characters, so 42 groups make 125 and 125 % 3 is 2; a 43rd would need
    // 128 and leave no room for the terminator.
    EXPECT_EQ(t.size() % 3, 2u);  // whole groups only

    IdCase text{"unterminated text", 7, std::vector<uint8_t>(128, 'q'), 255, ""};
    EXPECT_EQ(chassis(text), std::string(127, 'q'));

    uint8_t v[128];
    memset(v, 'p', sizeof v);
    char buf[128];
    // This function takes no length, so with no zero byte in v only the value's size can end the
    // text.
    qvtl_dcb_get_port_id(5, v, buf);
    EXPECT_EQ(std::string(buf), std::string(127, 'p'));
    const uint8_t mac[128] = {0x0a, 0x7e, 0x51, 0, 1, 2};
    qvtl_dcb_get_port_id(3, mac, buf);
    EXPECT_STREQ(buf, "0a:7e:51:00:01:02");
    // A port address has no family byte in front, unlike the chassis one, and the type numbers
    // differ too: a MAC is 3 here and 4 there.
    const uint8_t ip[128] = {10, 1, 2, 3};
    qvtl_dcb_get_port_id(4, ip, buf);
    EXPECT_STREQ(buf, "10:1:2:3");
}

// The switch's identities come from the port's topology keys; without them
// the attributes keep the switch's name and port text.
TEST_F(CeeSim, CeeAttributesCarryThePeersIdentities)
{
    qvt_cee_attr_t a;
    ASSERT_EQ(qvtl_cee_get_attr(eth0, &a), QVT_STATUS_OK);
    char buf[128];
    qvtl_dcb_get_chassis_id(a.lldp_remote.chassis_id.sub_type, a.lldp_remote.chassis_id.value,
                            a.lldp_remote.chassis_id.len, buf);
    EXPECT_STREQ(buf, "qvt-switch-1");
    qvtl_dcb_get_port_id(a.lldp_remote.port_id.sub_type, a.lldp_remote.port_id.value, buf);
    EXPECT_STREQ(buf, "te0/1");

    on_function("0000:05:00.2", [](Json::Value &fn) {
        fn["lldp_chassis_id"]["subtype"] = 4;
        fn["lldp_chassis_id"]["hex"] = "0a7e51aa0010";
        // With the text key gone, the hex digits are the only value left for this identity.
        fn["lldp_chassis_id"].removeMember("text");
        fn["lldp_port_id"]["subtype"] = 7;
        fn["lldp_port_id"]["text"] = std::string(200, 'z');
        fn["lldp_port_id"]["len"] = 200;
    });
    ASSERT_EQ(qvtl_cee_get_attr(eth0, &a), QVT_STATUS_OK);
    EXPECT_EQ(a.lldp_remote.chassis_id.len, 6);
    qvtl_dcb_get_chassis_id(a.lldp_remote.chassis_id.sub_type, a.lldp_remote.chassis_id.value,
                            a.lldp_remote.chassis_id.len, buf);
    EXPECT_STREQ(buf, "0a:7e:51:aa:00:10");
    EXPECT_EQ(a.lldp_remote.port_id.len, 200);  // reported past the value
    // The port id goes through the chassis function because that one takes a length, so the
    // reported 200 meets the clamp.
    qvtl_dcb_get_chassis_id(a.lldp_remote.port_id.sub_type, a.lldp_remote.port_id.value,
                            a.lldp_remote.port_id.len, buf);
    EXPECT_EQ(std::string(buf), std::string(127, 'z'));
}

}  // namespace
