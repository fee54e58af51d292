// Driver log level, port log, driver trace, firmware-state clear and
// adapter memory read over the simulator.
#include <errno.h>
#include <string.h>

#include "ops_fixture.h"
#include "qvtl_debug.h"

namespace {

using DebugOps = OpsSim;

// The FC module's level is stored; any other module's only reaches the
// driver; bsg nodes cannot carry either.
TEST_F(DebugOps, LogLevelPerModule)
{
    ASSERT_EQ(qvtl_log_set_level(fc1, QVT_LOG_ERROR, QVT_LOG_MODULE_FC), QVT_STATUS_OK);
    int level = -1;
    ASSERT_EQ(qvtl_log_get_level(fc1, &level, QVT_LOG_MODULE_FC), QVT_STATUS_OK);
    EXPECT_EQ(level, QVT_LOG_ERROR);
    std::string stored = conf();
    EXPECT_NE(stored.find("-log-level = "), std::string::npos) << stored;

    ASSERT_EQ(qvtl_log_set_level(fc1, QVT_LOG_CRITICAL, QVT_LOG_MODULE_ETH), QVT_STATUS_OK);
    ASSERT_EQ(qvtl_log_get_level(fc1, &level, QVT_LOG_MODULE_ETH), QVT_STATUS_OK);
    EXPECT_EQ(level, QVT_LOG_CRITICAL);
    ASSERT_EQ(qvtl_log_get_level(fc1, &level, QVT_LOG_MODULE_FC), QVT_STATUS_OK);
    EXPECT_EQ(level, QVT_LOG_ERROR);
    EXPECT_EQ(conf(), stored);

    EXPECT_EQ(qvtl_log_set_level(fc0, QVT_LOG_ERROR, QVT_LOG_MODULE_FC), QVT_STATUS_CMD_NOTSUPP);

    // A store that cannot be rewritten is the result; the driver keeps the level.
    ASSERT_TRUE(qvtsim::update_state(sim.root(), [](Json::Value &s) {
        s["control"]["fail"]["rename"] = EIO;
        return true;
    }));
    EXPECT_EQ(qvtl_log_set_level(fc1, QVT_LOG_INFO, QVT_LOG_MODULE_FC), QVT_STATUS_CNFG_FAILED);
    ASSERT_EQ(qvtl_log_get_level(fc1, &level, QVT_LOG_MODULE_FC), QVT_STATUS_OK);
    EXPECT_EQ(level, QVT_LOG_INFO);
    EXPECT_EQ(conf(), stored);
    struct {
        int level;
        const char *text;
    } names[] = {{0, "None"}, {1, "Critical"}, {3, "Warning"}, {4, "Info"},
                 {5, "None"}, {9, "None"},     {-1, "None"}};
    for (const auto &n : names)
        EXPECT_STREQ(qvtl_get_log_level_str(n.level), n.text);
}

// The port log passes its whole 12344-byte buffer on a bsg node; clear and
// on/off change what the next read shows.
TEST_F(DebugOps, PortLogOnBsg)
{
    qvt_plog_t log;
    memset(&log, 0xEE, sizeof log);
    ASSERT_EQ(qvtl_debug_portlog(fc0, &log), QVT_STATUS_OK);
    EXPECT_EQ(memcmp(log.plog_sig, "PLOG", 4), 0);
    EXPECT_EQ(log.plog_enabled, 1);
    EXPECT_EQ(log.tail, 6);
    EXPECT_STREQ(log.plog_recs[0].log_entry.string_log, "qvtsim port event 1");
    auto sends = sent(QVT_IOCMD_DEBUG_PORTLOG);
    ASSERT_EQ(sends.size(), 1u);
    EXPECT_EQ(sends[0].payload.size(), 12344u);

    ASSERT_EQ(qvtl_debug_portlog_ctl(fc0, QVT_FALSE), QVT_STATUS_OK);
    ASSERT_EQ(qvtl_debug_portlog_clr(fc0), QVT_STATUS_OK);
    ASSERT_EQ(qvtl_debug_portlog(fc0, &log), QVT_STATUS_OK);
    EXPECT_EQ(log.plog_enabled, 0);
    EXPECT_EQ(log.tail, 0);
    ASSERT_EQ(qvtl_debug_portlog(fc1, &log), QVT_STATUS_OK);
    EXPECT_EQ(log.plog_enabled, 1);
}

// Trace control and the firmware-state clear reach the driver on both node
// kinds; firmware trace control is not offered.
TEST_F(DebugOps, TraceAndFirmwareState)
{
    for (qvtl_t *h : {fc0, fc1}) {
        SCOPED_TRACE(h->devpath);
        EXPECT_EQ(qvtl_debug_control_dtrc(h, QVT_FALSE), QVT_STATUS_OK);
        EXPECT_EQ(qvtl_debug_control_dtrc(h, QVT_TRUE), QVT_STATUS_OK);
        EXPECT_EQ(qvtl_debug_fw_state_clr(h), QVT_STATUS_OK);
        EXPECT_EQ(sent(QVT_IOCMD_DEBUG_STOP_DTRC).size(), 1u);
        EXPECT_EQ(sent(QVT_IOCMD_DEBUG_START_DTRC).size(), 1u);
        sim.clear_journal();
        EXPECT_EQ(qvtl_debug_control_ftrc(h, QVT_TRUE), QVT_STATUS_CMD_NOTSUPP);
        EXPECT_EQ(qvtl_debug_control_ftrc(h, QVT_FALSE), QVT_STATUS_CMD_NOTSUPP);
        EXPECT_TRUE(sim.journal().empty());
    }
    Json::Value s = state();
    EXPECT_TRUE(s["functions"][0]["drv_trace"].asBool());
    EXPECT_EQ(s["functions"][1]["fw_state_clears"].asUInt(), 1u);
}

// The memory read returns the driver's address with or without a buffer;
// a count whose transfer would not fit an int is refused unsent.
TEST_F(DebugOps, MemoryRead)
{
    uint64_t addr = 0x1000;
    ASSERT_EQ(qvtl_diag_memread(fc1, &addr, 4, 0x10, nullptr), QVT_STATUS_OK);
    EXPECT_EQ(addr, 0x1000u + 0x10 + 16);
    uint32_t words[4] = {0};
    addr = 0x2000;
    ASSERT_EQ(qvtl_diag_memread(fc1, &addr, 4, 0, words), QVT_STATUS_OK);
    EXPECT_EQ(words[0], 0x4D000000u ^ 0x2000u);
    EXPECT_EQ(words[3], 0x4D000000u ^ 0x200Cu);
    sim.clear_journal();
    addr = 0x3000;
    EXPECT_EQ(qvtl_diag_memread(fc1, &addr, 0x20000000u, 0, nullptr), QVT_STATUS_EINVAL);
    EXPECT_EQ(addr, 0x3000u);
    EXPECT_TRUE(sim.journal().empty());
    EXPECT_EQ(qvtl_diag_memread(fc0, &addr, 4, 0, nullptr), QVT_STATUS_CMD_NOTSUPP);
}

}  // namespace
