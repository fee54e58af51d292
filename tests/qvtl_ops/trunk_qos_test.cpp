// Trunking with its undo on failure, and the QoS commands.
#include "ops_fixture.h"
#include "qvtl_port.h"
#include "qvtl_qos.h"
#include "qvtl_status.h"
#include "qvtl_trunk.h"

namespace {

// Switches trunking, QoS and rate limiting on the simulated adapters and checks both the commands
// sent and the state that remains. instances() reduces the journal to function numbers, which
// shows the order of the ports and any undo, and trunked() asks the driver for the result.
// Trunking is switched on from port 0 upwards and off in the reverse order; when a port refuses,
// the ports already switched are put back. QoS and rate limiting exclude each other on a port, and
// on a trunked adapter QoS is set through port 0 for both.
const uint32_t kTrunkEnable = 0xC008C201, kTrunkDisable = 0xC008C202;

class Trunking : public OpsSim {
protected:
    bool trunked(qvtl_t *h)
    {
        qvt_port_attr_t a;
        EXPECT_EQ(qvtl_port_get_attr(h, &a), QVT_STATUS_OK);
        return a.pport_cfg.trunked != 0;
    }
    // The instances (qvtd_num) of the commands of `code`, in order.
    std::vector<int> instances(uint32_t code)
    {
        std::vector<int> out;
        for (const auto &e : sent(code))
            out.push_back(u16_at(e.payload, 4));
        return out;
    }
};

TEST_F(Trunking, OnAndOff)
{
    ASSERT_EQ(qvtl_trunk_enable(1), QVT_STATUS_OK);
    EXPECT_EQ(instances(kTrunkEnable), (std::vector<int>{0, 1}));
    EXPECT_TRUE(trunked(fc0) && trunked(fc1));
    qvt_trunk_attr_t t;
    ASSERT_EQ(qvtl_trunk_query(1, &t), QVT_STATUS_OK);
    EXPECT_EQ(t.state, (uint32_t)QVT_TRUNK_ONLINE);
    EXPECT_EQ(qvtl_trunk_enable(1), QVT_STATUS_TRUNK_ENABLED);
    // While the trunk is on, this asks for the ports to be disabled; once it is off, the same call
    // returns OK.
    EXPECT_EQ(qvtl_trunk_get_ports_state(fc0), QVT_STATUS_NEED_PORTS_DISABLE);

    ASSERT_EQ(qvtl_trunk_disable(1), QVT_STATUS_OK);
    EXPECT_EQ(instances(kTrunkDisable), (std::vector<int>{1, 0}));  // highest port first
    EXPECT_FALSE(trunked(fc0) || trunked(fc1));
    EXPECT_EQ(qvtl_trunk_disable(1), QVT_STATUS_TRUNK_DISABLED);
    EXPECT_EQ(qvtl_trunk_get_ports_state(fc0), QVT_STATUS_OK);
}

TEST_F(Trunking, FailureOnSecondPortLeavesBothAsTheyWere)
{
    on_function("0000:04:00.1",
                [](Json::Value &fn) { fn["force"]["0xC008C201"]["status"] = QVT_STATUS_DEVBUSY; });
    EXPECT_EQ(qvtl_trunk_enable(1), QVT_STATUS_DEVBUSY);
    EXPECT_EQ(instances(kTrunkEnable), (std::vector<int>{0, 1}));
    // Only port 0 had been switched when port 1 refused, so the undo goes to port 0 alone.
    EXPECT_EQ(instances(kTrunkDisable), (std::vector<int>{0}));
    EXPECT_FALSE(trunked(fc0));
    EXPECT_FALSE(trunked(fc1));
}

TEST_F(Trunking, FailedSwitchOffIsUndone)
{
    ASSERT_EQ(qvtl_trunk_enable(1), QVT_STATUS_OK);
    on_function("0000:04:00.0",
                [](Json::Value &fn) { fn["force"]["0xC008C202"]["status"] = QVT_STATUS_DEVBUSY; });
    // Removes the two enables sent above, so that the enables seen afterwards belong to the undo.
    sim.clear_journal();
    EXPECT_EQ(qvtl_trunk_disable(1), QVT_STATUS_DEVBUSY);
    EXPECT_EQ(instances(kTrunkDisable), (std::vector<int>{1, 0}));
    // Port 1 was switched off first and then port 0 refused, so only port 1 has to be switched on
    // again.
    EXPECT_EQ(instances(kTrunkEnable), (std::vector<int>{1}));
    EXPECT_TRUE(trunked(fc0) && trunked(fc1));
}

// Each mismatch is taken back before the next one is made, so every expected status has a single
// cause. None of the refusals may send a trunk enable.
TEST_F(Trunking, ChecksRunBeforeAnyCommand)
{
    EXPECT_EQ(qvtl_trunk_enable(2), QVT_STATUS_TRUNK_UNSUPP_CNA);
    ASSERT_EQ(qvtl_port_cfg_speed(fc1, QVT_PORT_SPEED_8GBPS), QVT_STATUS_OK);
    EXPECT_EQ(qvtl_trunk_enable(1), QVT_STATUS_SPEED_MISMATCH);
    ASSERT_EQ(qvtl_port_cfg_speed(fc1, QVT_PORT_SPEED_16GBPS), QVT_STATUS_OK);
    ASSERT_EQ(qvtl_ratelim_enable(fc1), QVT_STATUS_OK);
    EXPECT_EQ(qvtl_trunk_enable(1), QVT_STATUS_TRL_MISMATCH);
    ASSERT_EQ(qvtl_ratelim_disable(fc1), QVT_STATUS_OK);
    ASSERT_EQ(qvtl_port_cfg_topology(fc0, QVT_PORT_TOPOLOGY_LOOP), QVT_STATUS_OK);
    EXPECT_EQ(qvtl_trunk_enable(1), QVT_STATUS_TOPOLOGY_LOOP);
    EXPECT_TRUE(sent(kTrunkEnable).empty());
}

TEST_F(OpsSim, QosRulesAndStatistics)
{
    EXPECT_EQ(qvtl_qos_enable(fcoe0), QVT_STATUS_QOS_FC_ONLY);
    ASSERT_EQ(qvtl_qos_enable(fc0), QVT_STATUS_OK);
    EXPECT_EQ(qvtl_qos_enable(fc0), QVT_STATUS_QOS_ENABLED);
    // Rate limiting is refused while QoS is on; further down it is accepted once QoS is off, and
    // then setting the bandwidth is refused.
    EXPECT_EQ(qvtl_ratelim_enable(fc0), QVT_STATUS_ERROR_QOS_ENABLED);
    ASSERT_EQ(qvtl_qos_set_bw(fc0, 50, 30, 20), QVT_STATUS_OK);
    qvt_qos_attr_t qa;
    ASSERT_EQ(qvtl_qos_get_attr(fc0, &qa), QVT_STATUS_OK);
    EXPECT_NE(qa.state, 0);
    EXPECT_EQ(qa.qos_bw.high, 50);
    EXPECT_EQ(qa.qos_bw.low, 20);
    qvt_qos_vc_attr_t vc;
    ASSERT_EQ(qvtl_qos_get_vc_attr(fc1, &vc), QVT_STATUS_OK);
    EXPECT_NE(vc.total_vc_count, 0);

    // The statistics command exchanges the whole 368-byte record on both
    // kinds of node, although its code carries 80.
    for (qvtl_t *h : {fc0, fc1}) {
        const qvtl_stats_t *desc = nullptr;
        qvt_fcport_stats_t st;
        // Zeroed first, so a nonzero word must have come from the call. Word 44, checked below,
        // lies beyond the first 80 bytes and shows that the rest of the record was filled too.
        memset(&st, 0, sizeof st);
        ASSERT_EQ(qvtl_qos_get_stats(h, &desc, &st), QVT_STATUS_OK);
        EXPECT_EQ(desc, &qvtl_qvt_fcport_stats);
        EXPECT_NE(st.words[44], 0u);
    }
    auto cmds = sent(0xC050B605);
    ASSERT_EQ(cmds.size(), 2u);
    EXPECT_EQ(cmds[0].payload.size(), 368u);
    EXPECT_EQ(cmds[1].payload.size(), 368u);

    ASSERT_EQ(qvtl_qos_disable(fc0), QVT_STATUS_OK);
    // Unlike a repeated enable, a repeated disable is not answered with an error.
    ASSERT_EQ(qvtl_qos_disable(fc0), QVT_STATUS_OK);  // both reach the driver
    EXPECT_EQ(sent(0xC008B602).size(), 2u);
    ASSERT_EQ(qvtl_ratelim_enable(fc0), QVT_STATUS_OK);
    EXPECT_EQ(qvtl_qos_set_bw(fc0, 60, 30, 10), QVT_STATUS_ERROR_TRL_ENABLED);
    qvtl_trl_attr_t trl;
    ASSERT_EQ(qvtl_ratelim_get_attr(fc0, &trl), QVT_STATUS_OK);
    EXPECT_EQ(trl.trlenabled, 1);
}

TEST_F(OpsSim, QosOnTrunkedAdapterGoesThroughPortZero)
{
    ASSERT_EQ(qvtl_trunk_enable(1), QVT_STATUS_OK);
    EXPECT_EQ(qvtl_qos_enable(fc1), QVT_STATUS_PORT0_ONLY);
    sim.clear_journal();
    ASSERT_EQ(qvtl_qos_enable(fc0), QVT_STATUS_OK);
    // One call on port 0 sends the enable to both ports, and each link is then disabled and
    // enabled once.
    EXPECT_EQ(sent(0xC008B601).size(), 2u);
    EXPECT_EQ(sent(0xC0084335).size(), 2u);  // links restarted
    EXPECT_EQ(sent(0xC0084334).size(), 2u);
    // A failure on port 1 undoes port 0.
    ASSERT_EQ(qvtl_qos_disable(fc0), QVT_STATUS_OK);
    on_function("0000:04:00.1",
                [](Json::Value &fn) { fn["force"]["0xC008B601"]["status"] = QVT_STATUS_DEVBUSY; });
    // Drops the commands of the disable above, so the single disable counted below is the undo on
    // port 0.
    sim.clear_journal();
    EXPECT_EQ(qvtl_qos_enable(fc0), QVT_STATUS_DEVBUSY);
    EXPECT_EQ(sent(0xC008B602).size(), 1u);
}

}  // namespace
