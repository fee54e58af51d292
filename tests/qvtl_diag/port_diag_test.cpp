// Port diagnostics over the simulator: the transceiver image, its speed
// check, the beacons and the D-port test.
#include "ops_fixture.h"
#include "qvtl_diag.h"
#include "qvtl_port.h"

namespace {

using PortDiag = OpsSim;

uint16_t be16(const uint8_t *p)
{
    return (uint16_t)(p[0] << 8 | p[1]);
}

// The default image decodes as a short-wave SFP, as the media query says.
TEST_F(PortDiag, TransceiverImage)
{
    sfp_mem_t sfp;
    ASSERT_EQ(qvtl_diag_sfp_query(fc1, &sfp), QVT_STATUS_OK);
    const uint8_t *a0 = sfp.srlid_base;
    const uint8_t *a2 = sfp.diag_base;
    EXPECT_EQ(a0[0], 0x03);   // SFP
    EXPECT_EQ(a0[2], 0x07);   // LC
    EXPECT_EQ(a0[3], 0x00);   // no 10G Ethernet codes
    EXPECT_EQ(a0[10], 0x54);  // 200, 400, 800 MB/s
    EXPECT_EQ(be16(a0 + 60), 850);
    EXPECT_EQ(sfp.srlid_ext[92 - 64] & 0x60, 0x60);  // monitored, internally calibrated
    EXPECT_DOUBLE_EQ((int16_t)be16(a2 + 96) / 256.0, 25.5);
    EXPECT_DOUBLE_EQ(be16(a2 + 98) * 100 / 1e6, 3.3);
    EXPECT_DOUBLE_EQ(be16(a2 + 100) * 2 / 1000.0, 6.5);
    EXPECT_DOUBLE_EQ(be16(a2 + 102) / 10 / 1000.0, 0.5);
    EXPECT_DOUBLE_EQ(be16(a2 + 104) / 10 / 1000.0, 0.432);
    EXPECT_EQ(a2[112] | a2[113] | a2[116] | a2[117], 0);  // no alarm or warning
    qvt_defs_sfp_media_t media;
    ASSERT_EQ(qvtl_sfp_media(fc1, &media), QVT_STATUS_OK);
    EXPECT_EQ(media, QVT_SFP_MEDIA_SW);

    // The topology's own image, byte for byte; one of another size is not
    // readable.
    std::string hex(2 * sizeof(sfp_mem_t), '0');
    hex.replace(0, 2, "01");
    on_function("0000:04:00.0", [&](Json::Value &fn) { fn["sfp_hex"] = hex; });
    ASSERT_EQ(qvtl_diag_sfp_query(fc0, &sfp), QVT_STATUS_OK);
    EXPECT_EQ(sfp.srlid_base[0], 0x01);
    EXPECT_EQ(sfp.srlid_base[2], 0x00);
    on_function("0000:04:00.0", [&](Json::Value &fn) { fn["sfp_hex"] = "0300"; });
    EXPECT_EQ(qvtl_diag_sfp_query(fc0, &sfp), QVT_STATUS_SFP_UNSUPP);
}

TEST_F(PortDiag, TransceiverSpeedCheck)
{
    struct {
        uint32_t speed;
        qvt_status_t want;
    } cases[] = {
        {QVT_PORT_SPEED_AUTO, QVT_STATUS_OK},
        {QVT_PORT_SPEED_2GBPS, QVT_STATUS_OK},
        {QVT_PORT_SPEED_8GBPS, QVT_STATUS_OK},
        {QVT_PORT_SPEED_1GBPS, QVT_STATUS_UNSUPP_SFP_SPEED},
        {QVT_PORT_SPEED_16GBPS, QVT_STATUS_UNSUPP_SFP_SPEED},
        {QVT_PORT_SPEED_32GBPS, QVT_STATUS_UNSUPP_SFP_SPEED},
    };
    for (auto &c : cases)
        EXPECT_EQ(qvtl_sfp_speed(fc0, (qvt_port_speed_t)c.speed), c.want) << c.speed;
    auto cmds = sent(QVT_IOCMD_SFP_SPEED);
    ASSERT_EQ(cmds.size(), sizeof cases / sizeof cases[0]);
    EXPECT_EQ(u32_at(cmds[1].payload, 8), (uint32_t)QVT_PORT_SPEED_2GBPS);
}

// The port beacon refuses a change to the state it is in, and gives way to
// the switch port's link beacon; the attributes show both.
TEST_F(PortDiag, Beacons)
{
    qvt_port_attr_t attr;
    ASSERT_EQ(qvtl_diag_beacon_lport(fc1, QVT_TRUE, 30), QVT_STATUS_OK);
    auto cmds = sent(QVT_IOCMD_DIAG_BEACON);
    ASSERT_EQ(cmds.size(), 1u);
    EXPECT_EQ(u32_at(cmds[0].payload, 8), 1u);
    EXPECT_EQ(u32_at(cmds[0].payload, 12), 0u);
    EXPECT_EQ(u32_at(cmds[0].payload, 16), 30u);
    ASSERT_EQ(qvtl_port_get_attr(fc1, &attr), QVT_STATUS_OK);
    EXPECT_TRUE(attr.beacon);
    EXPECT_FALSE(attr.link_e2e_beacon);
    EXPECT_EQ(qvtl_diag_beacon_lport(fc1, QVT_TRUE, 30), QVT_STATUS_BEACON_ON);
    ASSERT_EQ(qvtl_diag_beacon_lport(fc1, QVT_FALSE, 0), QVT_STATUS_OK);
    EXPECT_EQ(qvtl_diag_beacon_lport(fc1, QVT_FALSE, 0), QVT_STATUS_BEACON_OFF);
    EXPECT_EQ(sent(QVT_IOCMD_DIAG_BEACON).size(), 2u);

    ASSERT_EQ(qvtl_diag_beacon_swport(fc1, QVT_TRUE, 0), QVT_STATUS_OK);
    cmds = sent(QVT_IOCMD_DIAG_BEACON);
    EXPECT_EQ(u32_at(cmds.back().payload, 12), 1u);
    ASSERT_EQ(qvtl_port_get_attr(fc1, &attr), QVT_STATUS_OK);
    EXPECT_TRUE(attr.link_e2e_beacon);
    EXPECT_EQ(qvtl_diag_beacon_lport(fc1, QVT_TRUE, 30), QVT_STATUS_LBEACON_ON);
    EXPECT_EQ(qvtl_diag_beacon_lport(fc1, QVT_FALSE, 0), QVT_STATUS_LBEACON_ON);
    EXPECT_EQ(sent(QVT_IOCMD_DIAG_BEACON).size(), 3u);
    ASSERT_EQ(qvtl_diag_beacon_swport(fc1, QVT_FALSE, 0), QVT_STATUS_OK);
    ASSERT_EQ(qvtl_port_get_attr(fc1, &attr), QVT_STATUS_OK);
    EXPECT_FALSE(attr.beacon || attr.link_e2e_beacon);
}

// D-port mode refuses an unchanged mode, and tests and results outside it;
// a started test runs for a few result reads, then passes.
TEST_F(PortDiag, DportModeAndTest)
{
    qvt_diag_dport_result_t res;
    EXPECT_EQ(qvtl_diag_dport_get_info(fc1, &res), QVT_STATUS_DPORT_DISABLED);
    EXPECT_EQ(qvtl_diag_dport_start(fc1, 0x7E7E7E7E, 100), QVT_STATUS_DPORT_DISABLED);
    EXPECT_EQ(qvtl_diag_dport_disable(fc1), QVT_STATUS_DPORT_DISABLED);
    ASSERT_EQ(qvtl_diag_dport_enable(fc1, 0x7E7E7E7E, 100), QVT_STATUS_OK);
    EXPECT_EQ(qvtl_diag_dport_enable(fc1, 0x7E7E7E7E, 100), QVT_STATUS_DPORT_ENABLED);
    auto cmds = sent(QVT_IOCMD_DIAG_DPORT_ENABLE);
    ASSERT_EQ(cmds.size(), 2u);
    EXPECT_EQ(u32_at(cmds[0].payload, 8), 100u);  // lpcnt before pat
    EXPECT_EQ(u32_at(cmds[0].payload, 12), 0x7E7E7E7Eu);
    qvt_port_attr_t attr;
    ASSERT_EQ(qvtl_port_get_attr(fc1, &attr), QVT_STATUS_OK);
    EXPECT_EQ(attr.port_state, (uint32_t)QVT_PORT_ST_DPORT);

    ASSERT_EQ(qvtl_diag_dport_get_info(fc1, &res), QVT_STATUS_OK);
    EXPECT_EQ(res.status, DPORT_TEST_ST_IDLE);
    ASSERT_EQ(qvtl_diag_dport_start(fc1, 0x7E7E7E7E, 100), QVT_STATUS_OK);
    for (int i = 0; i < 3; i++) {
        ASSERT_EQ(qvtl_diag_dport_get_info(fc1, &res), QVT_STATUS_OK);
        EXPECT_EQ(res.status, DPORT_TEST_ST_INPRG) << i;
    }
    ASSERT_EQ(qvtl_diag_dport_get_info(fc1, &res), QVT_STATUS_OK);
    EXPECT_EQ(res.status, DPORT_TEST_ST_FINAL);
    EXPECT_EQ(res.mode, QVT_DPORT_OPMODE_AUTO);
    EXPECT_EQ(res.roundtrip_latency, 20u);
    EXPECT_EQ(res.est_cable_distance, 3u);
    EXPECT_EQ(res.buffer_required, 8u);
    EXPECT_EQ(res.lpcnt, 100u);
    EXPECT_EQ(res.pat, 0x7E7E7E7Eu);
    EXPECT_GT(res.end_time, res.start_time);
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(res.subtest[i].status, DPORT_TEST_ST_FINAL) << i;

    // A new test starts over.
    ASSERT_EQ(qvtl_diag_dport_start(fc1, 1, 1), QVT_STATUS_OK);
    ASSERT_EQ(qvtl_diag_dport_get_info(fc1, &res), QVT_STATUS_OK);
    EXPECT_EQ(res.status, DPORT_TEST_ST_INPRG);

    ASSERT_EQ(qvtl_diag_dport_disable(fc1), QVT_STATUS_OK);
    EXPECT_EQ(qvtl_diag_dport_get_info(fc1, &res), QVT_STATUS_DPORT_DISABLED);
    EXPECT_EQ(qvtl_diag_dport_enable(fcoe0, 0, 1), QVT_STATUS_CMD_NOTSUPP);
}

}  // namespace
