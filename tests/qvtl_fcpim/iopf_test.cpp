// IO profiles: the conversion of the driver's latency buckets, and start,
// show, reset, stop, clr and query over the simulator.
#include <vector>

#include "ops_fixture.h"
#include "qvtl_fcpim.h"

namespace {

// These tests check latency profiles in two ways. The IopfConvert cases fill a record by hand and
// check the conversion from clock ticks and sums to scaled means. The Iopf cases send commands
// through the port handles and judge them by returned status, by what a query lists and by the
// bytes in the simulator's journal. A profile must be started before show or reset can find it,
// and stop or clr ends it.
const uint64_t kAllOnes = ~(uint64_t)0;

// One bucket (index 0) as the driver delivers it, and as the caller gets it.
struct Bucket {
    uint64_t min, max, count, avg;
    uint32_t iocomps;
};

// In the input, avg holds the sum of a bucket's latencies, and the conversion turns it into a
// mean. Scaled mean: 20 * 1000 / 1 / 4 = 5000. Truncating ratio: 31 / 3 = 10, then 10 / 2 = 5,
// while the extremes 10 and 20 become 3 and 6. An empty bucket keeps its 7 unscaled, since there
// is no count to divide by, and adds nothing to the total.
TEST(IopfConvert, BucketsAndWeightedAverage)
{
    struct Case {
        const char *name;
        uint32_t mul, div;
        Bucket in, want;
        uint64_t total;
        qvt_status_t st;
    } cases[] = {
        {"scaled mean", 1000, 1, {2, 9, 4, 20, 4}, {2000, 9000, 4, 5000, 4}, 5000, QVT_STATUS_OK},
        {"empty bucket", 1000, 1, {kAllOnes, 0, 0, 7, 0}, {0, 0, 0, 7, 0}, 0, QVT_STATUS_OK},
        {"truncating ratio", 1, 3, {10, 20, 2, 31, 2}, {3, 6, 2, 5, 2}, 5, QVT_STATUS_OK},
        {"zero divisor", 1000, 0, {2, 9, 4, 20, 4}, {2, 9, 4, 20, 4}, 0, QVT_STATUS_FAILED},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        qvt_itnim_latency_t lat{};
        // The other buckets get the empty minimum too, so that the last loop can check that each
        // was turned into 0.
        for (int i = 1; i < QVT_IOPF_BUCKETS; i++)
            lat.min[i] = kAllOnes;
        lat.min[0] = c.in.min;
        lat.max[0] = c.in.max;
        lat.count[0] = c.in.count;
        lat.avg[0] = c.in.avg;
        lat.iocomps[0] = c.in.iocomps;
        lat.clock_res_mul = c.mul;
        lat.clock_res_div = c.div;
        // With a zero divisor the call must fail and leave the record as it was, so the wanted
        // values equal the input and the total keeps its initial 0.
        ASSERT_EQ(qvtl_fcpim_iopf_convert(&lat), c.st);
        EXPECT_EQ(lat.min[0], c.want.min);
        EXPECT_EQ(lat.max[0], c.want.max);
        EXPECT_EQ(lat.count[0], c.want.count);
        EXPECT_EQ(lat.avg[0], c.want.avg);
        EXPECT_EQ(lat.total_iolat_avg, c.total);
        // After a failure the other minimums are still all ones, so the check for 0 below does not
        // apply.
        if (c.st != QVT_STATUS_OK)
            continue;
        for (int i = 1; i < QVT_IOPF_BUCKETS; i++)
            EXPECT_EQ(lat.min[i], 0u);
    }
}

// Bucket means are weighted by iocomps, not averaged evenly: (10 + 3 * 40) / 4 is 32 in whole
// numbers, where the plain mean of 10 and 40 would give 25.
TEST(IopfConvert, AverageWeightedByCompletions)
{
    qvt_itnim_latency_t lat{};
    lat.clock_res_mul = 1;
    lat.clock_res_div = 1;
    lat.count[0] = 1, lat.avg[0] = 10, lat.iocomps[0] = 1;
    lat.count[1] = 3, lat.avg[1] = 120, lat.iocomps[1] = 3;  // mean 40
    ASSERT_EQ(qvtl_fcpim_iopf_convert(&lat), QVT_STATUS_OK);
    EXPECT_EQ(lat.total_iolat_avg, (10u + 3 * 40u) / 4);
}

wwn_t rport_of_port1()
{
    const uint8_t raw[8] = {0x50, 0x0a, 0x7e, 0x51, 0xbb, 0x00, 0x01, 0x01};
    wwn_t w;
    // The bytes are copied in the order written, so the integer value depends on the host's byte
    // order. Comparisons with other wwn_t values hold when those were formed the same way.
    memcpy(&w, raw, 8);
    return w;
}

lun_t lun_number(unsigned n)
{
    lun_t l{};
    // Only the low eight bits of n are kept, so callers must stay within 0 to 255: 256 would come
    // out as LUN 0 again.
    l.lun[1] = (uint8_t)n;
    return l;
}

class Iopf : public OpsSim {
protected:
    std::vector<qvt_fcpim_iopf_cfg_t> running()
    {
        // The query is told no capacity, so the array must have room for the largest number of
        // profiles.
        std::vector<qvt_fcpim_iopf_cfg_t> cfg(QVT_IOPF_MAX_LUNS);
        int n = -1;
        // EXPECT is used because a GoogleTest ASSERT cannot return from a function that yields a
        // value. If the query fails and leaves n at -1, the list comes back empty.
        EXPECT_EQ(qvtl_fcpim_iopf_query(fc1, cfg.data(), &n), QVT_STATUS_OK);
        cfg.resize(n < 0 ? 0 : (size_t)n);
        return cfg;
    }
    const wwn_t rport = rport_of_port1();
};

// Port 1 (the FC driver's device) profiles LUN 1 of its remote port.
TEST_F(Iopf, StartShowResetStop)
{
    const lun_t luns[] = {lun_number(1)};
    const uint8_t status[] = {1};
    ASSERT_EQ(
        qvtl_fcpim_iopf_start(fc1, 0, fc1->pwwn, rport, luns, status, 1, QVT_FCPIM_IOPF_ONE_LUN),
        QVT_STATUS_OK);
    auto cfg = running();
    // This must stop the test on a wrong size, because cfg[0] is read next.
    ASSERT_EQ(cfg.size(), 1u);
    EXPECT_EQ(cfg[0].lun_id.lun[1], 1);
    EXPECT_EQ(cfg[0].iopf_type, (uint32_t)QVT_FCPIM_IOPF_ONE_LUN);
    EXPECT_EQ(cfg[0].lun_status, 1);
    EXPECT_EQ(cfg[0].rpwwn, rport);

    qvt_fcpim_iopf_t p;
    const qvtl_stats_t *desc = nullptr;
    ASSERT_EQ(qvtl_fcpim_iopf_show(fc1, 0, &fc1->pwwn, rport, QVT_FCPIM_IOPF_DATA_LUN, luns[0], &p,
                                   &desc),
              QVT_STATUS_OK);
    EXPECT_EQ(desc, &qvtl_qvt_itnim_iostats);
    EXPECT_EQ(p.lun.lun[1], 1);
    uint64_t comps = 0;
    for (int i = 0; i < QVT_IOPF_BUCKETS; i++) {
        SCOPED_TRACE(i);
        comps += p.io_lat.iocomps[i];
        // An empty bucket has no mean to compare, so only its minimum is checked.
        if (p.io_lat.count[i] == 0) {
            EXPECT_EQ(p.io_lat.min[i], 0u);  // delivered as all ones
            continue;
        }
        // The means lie between the converted extremes.
        EXPECT_LE(p.io_lat.min[i], p.io_lat.avg[i]);
        EXPECT_LE(p.io_lat.avg[i], p.io_lat.max[i]);
        EXPECT_GT(p.io_lat.min[i], 0u);
    }
    EXPECT_GT(comps, 0u);
    EXPECT_GT(p.io_lat.total_iolat_avg, 0u);

    ASSERT_EQ(qvtl_fcpim_iopf_reset(fc1, 0, &fc1->pwwn, rport, luns, 1, QVT_FCPIM_IOPF_ONE_LUN),
              QVT_STATUS_OK);
    // Reset clears the counters but keeps the profile: show still succeeds, now with zeros. The
    // descriptor is optional, and null is passed for it here.
    ASSERT_EQ(qvtl_fcpim_iopf_show(fc1, 0, &fc1->pwwn, rport, QVT_FCPIM_IOPF_DATA_LUN, luns[0], &p,
                                   nullptr),
              QVT_STATUS_OK);
    EXPECT_EQ(p.io_lat.total_iolat_avg, 0u);
    for (int i = 0; i < QVT_IOPF_BUCKETS; i++)
        EXPECT_EQ(p.io_lat.count[i], 0u);

    ASSERT_EQ(qvtl_fcpim_iopf_stop(fc1, 0, fc1->pwwn, rport, luns, 1, QVT_FCPIM_IOPF_ONE_LUN),
              QVT_STATUS_OK);
    EXPECT_TRUE(running().empty());
    // Once stopped, the profile is gone, and show reports that instead of returning zeros.
    EXPECT_EQ(qvtl_fcpim_iopf_show(fc1, 0, &fc1->pwwn, rport, QVT_FCPIM_IOPF_DATA_LUN, luns[0], &p,
                                   nullptr),
              QVT_STATUS_IOPF_NOT_EXISTS);
}

// clr is the stop command of the whole nexus: no LUNs, LUN type none.
TEST_F(Iopf, ClrStopsEveryProfileOfTheNexus)
{
    const lun_t luns[] = {lun_number(0), lun_number(1)};
    const uint8_t status[] = {1, 1};
    ASSERT_EQ(
        qvtl_fcpim_iopf_start(fc1, 0, fc1->pwwn, rport, luns, status, 2, QVT_FCPIM_IOPF_RANGE),
        QVT_STATUS_OK);
    ASSERT_EQ(running().size(), 2u);
    // Dropping the start command and the query leaves only what clr sends in the journal.
    sim.clear_journal();
    ASSERT_EQ(qvtl_fcpim_iopf_clr(fc1, fc1->pwwn, rport), QVT_STATUS_OK);
    auto cmds = sent(QVT_IOCMD_FCPIM_IOPF_STOP);
    ASSERT_EQ(cmds.size(), 1u);
    const std::vector<uint8_t> &rec = cmds[0].payload;
    ASSERT_EQ(rec.size(), sizeof(qvt_ioctl_fcpim_iopf_t));
    EXPECT_EQ(u16_at(rec, 6), 0u);   // vf_id
    EXPECT_EQ(u32_at(rec, 8), 0u);   // all_range: none
    EXPECT_EQ(u32_at(rec, 12), 0u);  // flow_count
    EXPECT_EQ(qvtsim::u64_at(rec, 16), fc1->pwwn);
    EXPECT_EQ(qvtsim::u64_at(rec, 24), rport);
    EXPECT_TRUE(std::all_of(rec.begin() + 32, rec.end(), [](uint8_t b) { return b == 0; }));
    EXPECT_TRUE(running().empty());
}

// At most 256 LUNs are sent, however many the caller lists.
TEST_F(Iopf, StartSendsAtMost256Luns)
{
    std::vector<lun_t> luns(300);
    std::vector<uint8_t> status(300, 1);
    // The first 256 entries are the distinct LUNs 0 to 255, so 256 running profiles mean that none
    // was lost or merged.
    for (unsigned i = 0; i < luns.size(); i++)
        luns[i] = lun_number(i % 256);
    luns[256].lun[1] = 0xEE;  // beyond the limit
    // The surplus is cut off without an error, so the caller still gets OK for 300 LUNs.
    EXPECT_EQ(qvtl_fcpim_iopf_start(fc1, 0, fc1->pwwn, rport, luns.data(), status.data(), 300,
                                    QVT_FCPIM_IOPF_RANGE),
              QVT_STATUS_OK);
    auto cmds = sent(QVT_IOCMD_FCPIM_IOPF_START);
    ASSERT_EQ(cmds.size(), 1u);
    EXPECT_EQ(u32_at(cmds[0].payload, 12), 256u);
    EXPECT_EQ(running().size(), 256u);
}

// Port 0 is reached through a bsg node, which has no number for the IO
// profile commands.
TEST_F(Iopf, NoBsgNumber)
{
    const wwn_t rp = 0;
    int n = 0;
    std::vector<qvt_fcpim_iopf_cfg_t> cfg(QVT_IOPF_MAX_LUNS);
    EXPECT_EQ(qvtl_fcpim_iopf_query(fc0, cfg.data(), &n), QVT_STATUS_CMD_NOTSUPP);
    EXPECT_EQ(qvtl_fcpim_iopf_clr(fc0, fc0->pwwn, rp), QVT_STATUS_CMD_NOTSUPP);
    // The refusal comes before anything is sent, so the zero remote port used above never reaches
    // a command.
    EXPECT_TRUE(sim.journal().empty());
}

}  // namespace
