// FCP initiator module settings and statistics over the simulator: the path
// time-out and queue depth (driver first, then the configuration file), the
// module and deleted-nexus counters, and the IO throttle.
#include <errno.h>

#include "ops_fixture.h"
#include "qvtl_fcpim.h"
#include "qvtl_pcifn.h"
#include "qvtl_port.h"

namespace {

using Fcpim = OpsSim;

// Path time-out on port 0 (bsg) and queue depth on port 1 (the FC driver's
// device): the largest value is taken, sent and stored; one more is refused
// before anything is sent or stored.
TEST_F(Fcpim, PathTimeoutAndQueueDepthLimits)
{
    struct Case {
        const char *name;
        qvtl_t *h;
        uint32_t code;
        qvt_status_t (*set)(qvtl_t *, uint16_t);
        uint16_t value;
        qvt_status_t want;
        const char *line;  // stored line, or null when nothing is stored
    } cases[] = {
        {"pathtov 60", fc0, QVT_IOCMD_FCPIM_FAST_FAILOVER, qvtl_fcpim_fast_failover, 60,
         QVT_STATUS_OK, "pathtov = 60;"},
        {"pathtov 61", fc0, QVT_IOCMD_FCPIM_FAST_FAILOVER, qvtl_fcpim_fast_failover, 61,
         QVT_STATUS_EINVAL_TOV, nullptr},
        {"qdepth 2000", fc1, QVT_IOCMD_FCPIM_QDEPTH, qvtl_fcpim_qdepth, 2000, QVT_STATUS_OK,
         "qdepth = 2000;"},
        {"qdepth 2001", fc1, QVT_IOCMD_FCPIM_QDEPTH, qvtl_fcpim_qdepth, 2001,
         QVT_STATUS_EINVAL_QDEPTH, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        sim.clear_journal();
        std::string before = conf();
        EXPECT_EQ(c.set(c.h, c.value), c.want);
        auto cmds = sent(c.code);
        if (!c.line) {
            EXPECT_TRUE(cmds.empty());
            EXPECT_EQ(conf(), before);
            continue;
        }
        ASSERT_EQ(cmds.size(), 1u);
        EXPECT_EQ(u16_at(cmds[0].payload, 6), c.value);
        EXPECT_NE(conf().find(c.line), std::string::npos) << conf();
    }
    // The driver's state answers with the new values.
    qvt_vhba_attr_t vhba;
    ASSERT_EQ(qvtl_vhba_get_attr(fc0, &vhba), QVT_STATUS_OK);
    EXPECT_EQ(vhba.path_tov, 60);
    qvt_port_attr_t attr;
    ASSERT_EQ(qvtl_port_get_attr(fc1, &attr), QVT_STATUS_OK);
    EXPECT_EQ(attr.pport_cfg.q_depth, 2000);
}

TEST_F(Fcpim, QueueDepthHasNoBsgNumber)
{
    std::string before = conf();
    EXPECT_EQ(qvtl_fcpim_qdepth(fc0, 64), QVT_STATUS_CMD_NOTSUPP);
    EXPECT_TRUE(sent(QVT_IOCMD_FCPIM_QDEPTH).empty());
    EXPECT_EQ(conf(), before);
}

TEST_F(Fcpim, AcceptedPathTimeoutWhoseRewriteFailsIsReported)
{
    std::string before = conf();
    ASSERT_TRUE(qvtsim::update_state(sim.root(), [](Json::Value &s) {
        s["control"]["fail"]["rename"] = EIO;
        return true;
    }));
    EXPECT_EQ(qvtl_fcpim_fast_failover(fc1, 45), QVT_STATUS_CNFG_FAILED);
    EXPECT_EQ(qvtl_fcpim_qdepth(fc1, 128), QVT_STATUS_CNFG_FAILED);
    // The driver took both; the old file is whole.
    qvt_vhba_attr_t vhba;
    ASSERT_EQ(qvtl_vhba_get_attr(fc1, &vhba), QVT_STATUS_OK);
    EXPECT_EQ(vhba.path_tov, 45);
    qvt_port_attr_t attr;
    ASSERT_EQ(qvtl_port_get_attr(fc1, &attr), QVT_STATUS_OK);
    EXPECT_EQ(attr.pport_cfg.q_depth, 128);
    EXPECT_EQ(conf(), before);
}

// Module and deleted-nexus counters advance between reads; clearing the
// module statistics starts them again.
TEST_F(Fcpim, ModuleStatisticsAdvanceAndClear)
{
    for (qvtl_t *h : {fc0, fc1}) {
        const qvtl_stats_t *desc = nullptr;
        qvt_itnim_iostats_t first, second, cleared;
        ASSERT_EQ(qvtl_fcpim_get_modstats(h, &desc, &first), QVT_STATUS_OK);
        EXPECT_EQ(desc, &qvtl_qvt_itnim_iostats);
        ASSERT_EQ(qvtl_fcpim_get_modstats(h, nullptr, &second), QVT_STATUS_OK);
        EXPECT_GT(second.words[0], first.words[0]);
        ASSERT_EQ(qvtl_fcpim_clr_modstats(h), QVT_STATUS_OK);
        ASSERT_EQ(qvtl_fcpim_get_modstats(h, nullptr, &cleared), QVT_STATUS_OK);
        EXPECT_LT(cleared.words[0], first.words[0]);

        qvt_fcpim_del_itn_stats_t del1, del2;
        desc = nullptr;
        ASSERT_EQ(qvtl_fcpim_get_del_itn_stats(h, &desc, &del1), QVT_STATUS_OK);
        EXPECT_EQ(desc, &qvtl_qvt_fcpim_del_itn_stats);
        ASSERT_EQ(qvtl_fcpim_get_del_itn_stats(h, nullptr, &del2), QVT_STATUS_OK);
        EXPECT_GT(del2.del_itn_total_ios, del1.del_itn_total_ios);
        EXPECT_NE(del1.del_itn_iocomp_aborted, del1.del_itn_total_ios);
    }
    EXPECT_EQ(qvtl_fcpim_get_modstats(eth0, nullptr, nullptr), QVT_STATUS_EINVAL);
}

// The configured throttle goes to the driver only: no range check, no line
// in the configuration file.
TEST_F(Fcpim, ThrottleSetReachesTheDriverOnly)
{
    std::string before = conf();
    ASSERT_EQ(qvtl_fcpim_throttle_set(fc0, 1500), QVT_STATUS_OK);
    auto cmds = sent(QVT_IOCMD_FCPIM_THROTTLE_SET);
    ASSERT_EQ(cmds.size(), 1u);
    EXPECT_EQ(u16_at(cmds[0].payload, 12), 1500);  // cfg_value
    qvt_defs_fcpim_throttle_t t;
    ASSERT_EQ(qvtl_fcpim_throttle_query(fc0, &t), QVT_STATUS_OK);
    EXPECT_EQ(t.cfg_value, 1500);
    EXPECT_EQ(t.max_value, 2048);
    EXPECT_EQ(conf(), before);
    // Port 1 keeps its own.
    ASSERT_EQ(qvtl_fcpim_throttle_query(fc1, &t), QVT_STATUS_OK);
    EXPECT_EQ(t.cfg_value, 1024);
}

}  // namespace
