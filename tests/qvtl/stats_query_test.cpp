// The read and reset forms of a counter block: what they hand out, and what
// they leave alone when the handle, the caller's block or the command fails.

#include <gtest/gtest.h>

#include "qvtl_stats_query.h"

namespace {

// Checks the read and reset calls with a small made-up record and with lambdas in place of the
// real send, so no driver is needed. The lambda sees the command record before it would go out,
// fills in an answer and picks the status; the test then compares that status, the caller's block
// and the descriptor pointer with what each case allows.
struct counters {
    uint32_t v[4];
};
struct block_rec {
    qvt_ioctl_gen_t gen;
    counters block;
};

TEST(StatsQuery, ReadHandsOutTheBlockOnlyWhenTheCommandSucceeds)
{
    qvtl_t handle{};
    const uint32_t kUntouched = 0xEEEEEEEE;
    struct Case {
        const char *what;
        qvtl_t *qvtl;
        bool with_out;
        qvt_status_t sent;  // what the send returns
        qvt_status_t expect;
        bool sends;
    } cases[] = {
        {"no handle", nullptr, true, QVT_STATUS_OK, QVT_STATUS_EINVAL, false},
        {"no block", &handle, false, QVT_STATUS_OK, QVT_STATUS_EINVAL, false},
        {"refused", &handle, true, QVT_STATUS_DEVBUSY, QVT_STATUS_DEVBUSY, true},
        {"answered", &handle, true, QVT_STATUS_OK, QVT_STATUS_OK, true},
    };
    for (const Case &c : cases) {
        // A pattern the lambda never writes, so a block that was merely zeroed on failure would
        // also be noticed.
        counters out = {{kUntouched, kUntouched, kUntouched, kUntouched}};
        const qvtl_stats_t *desc = nullptr;
        bool sent = false;
        qvt_status_t st =
            qvtl_stats_read(c.qvtl, &block_rec::block, qvtl_qvt_vf_stats, &desc,
                            c.with_out ? &out : nullptr, [&](qvtl_cmd<block_rec> &cmd) {
                                sent = true;
                                EXPECT_EQ(cmd.rec.block.v[3], 0u);  // zeroed
                                // The answer is written even when the send is about to report
                                // DEVBUSY. In that case the caller's v[3] must still be
                                // 0xEEEEEEEE, which shows that the status decides the copy.
                                cmd.rec.block.v[3] = 4;
                                return c.sent;
                            });
        EXPECT_EQ(st, c.expect) << c.what;
        EXPECT_EQ(sent, c.sends) << c.what;
        bool answered = c.expect == QVT_STATUS_OK;
        EXPECT_EQ(out.v[3], answered ? 4u : kUntouched) << c.what;
        EXPECT_EQ(desc, answered ? &qvtl_qvt_vf_stats : nullptr) << c.what;
    }
    // The descriptor table is optional.
    counters out = {};
    EXPECT_EQ(qvtl_stats_read(&handle, &block_rec::block, qvtl_qvt_vf_stats, nullptr, &out,
                              [](qvtl_cmd<block_rec> &cmd) {
                                  cmd.rec.block.v[1] = 7;
                                  return QVT_STATUS_OK;
                              }),
              QVT_STATUS_OK);
    EXPECT_EQ(out.v[1], 7u);
}

TEST(StatsQuery, ResetSendsOnlyWithAHandle)
{
    qvtl_t handle{};
    int sends = 0;
    // Returns FAILED so that the second reset below can only get its result from the send; the
    // null handle gives EINVAL with the count still at 0.
    auto send = [&](qvtl_cmd<block_rec> &cmd) {
        sends++;
        EXPECT_EQ(cmd.rec.gen.status, 0u);
        return QVT_STATUS_FAILED;
    };
    EXPECT_EQ(qvtl_stats_reset<block_rec>(nullptr, send), QVT_STATUS_EINVAL);
    EXPECT_EQ(sends, 0);
    EXPECT_EQ(qvtl_stats_reset<block_rec>(&handle, send), QVT_STATUS_FAILED);
    EXPECT_EQ(sends, 1);
}

}  // namespace
