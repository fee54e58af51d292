// Registers and the firmware self tests over the simulator: what each
// command carries, the checks made before it, and when results are copied.
#include <climits>

#include "ops_fixture.h"
#include "qvtl_diag.h"
#include "qvtl_ioc.h"
#include "qvtl_port.h"

namespace {

using Diag = OpsSim;

TEST_F(Diag, RegisterReadAndWrite)
{
    // Offsets count bytes and lengths count words: three words from 0x1C cover 0x1C, 0x20 and
    // 0x24, so the value written at 0x20 must come back in the middle. The simulator answers for
    // an unwritten register with 0xA5000000 plus its offset.
    ASSERT_EQ(qvtl_diag_regwrite(fc1, 0x20, 0xDEADBEEF, 0), QVT_STATUS_OK);
    uint32_t words[3] = {};
    ASSERT_EQ(qvtl_diag_regread(fc1, 0x1C, 3, words, 0), QVT_STATUS_OK);
    EXPECT_EQ(words[0], 0xA500001Cu);
    EXPECT_EQ(words[1], 0xDEADBEEFu);
    EXPECT_EQ(words[2], 0xA5000024u);
    // The request is written to the debugfs file as the offset in hexadecimal, a colon and the
    // word count.
    EXPECT_EQ(sim.read("/sys/kernel/debug/qvt/pci_dev:0000:04:00.1/regrd").substr(0, 4), "1c:3");
}

// A word count whose byte count overflows the command's lengths, or no
// buffer, is refused before the register file is touched.
TEST_F(Diag, RegisterReadRefusedUnsent)
{
    const std::string file = "/sys/kernel/debug/qvt/pci_dev:0000:04:00.1/regrd";
    // A read leaves its request in this file, so unchanged content shows that none was made.
    const std::string before = sim.read(file);
    uint32_t word = 0x5A5A5A5A;
    // Four bytes a word: 0x40000000 words wrap to 0 in 32 bits and 0xFFFFFFFF to 0xFFFFFFFC.
    // INT_MAX / 4 words make 2147483644 bytes, which still fits an int but leaves just 3 bytes for
    // anything added to it.
    for (uint32_t nwords : {0x40000000u, 0xFFFFFFFFu, (uint32_t)(INT_MAX / 4)})
        EXPECT_EQ(qvtl_diag_regread(fc1, 0, nwords, &word, 0), QVT_STATUS_EINVAL) << nwords;
    EXPECT_EQ(qvtl_diag_regread(fc1, 0, 1, nullptr, 0), QVT_STATUS_EINVAL);
    EXPECT_EQ(word, 0x5A5A5A5Au);
    EXPECT_EQ(sim.read(file), before);
}

TEST_F(Diag, MemoryTestNeedsTheAdapterDisabled)
{
    qvt_diag_memtest_result_t res;
    // A fill no result would have, so the status of 0 below can come only from a copied result.
    memset(&res, 0xEE, sizeof res);
    EXPECT_EQ(qvtl_diag_memtest(fc0, 0xA5A5A5A5, &res), QVT_STATUS_ADAPTER_ENABLED);
    auto cmds = sent(QVT_IOCMD_DIAG_MEMTEST);
    ASSERT_EQ(cmds.size(), 1u);
    EXPECT_EQ(u32_at(cmds[0].payload, 8), 0xA5A5A5A5u);
    EXPECT_EQ(res.status, 0u);  // copied: the command went through

    ASSERT_EQ(qvtl_ioc_disable(fc0), QVT_STATUS_OK);
    ASSERT_EQ(qvtl_diag_memtest(fc0, 0x12345678, &res), QVT_STATUS_OK);
    EXPECT_EQ(res.status, 0u);
    EXPECT_EQ(res.algo, 1u);

    on_function("0000:04:00.0", [](Json::Value &fn) { fn["memtest_fail"] = true; });
    // The call returns OK although the memory failed: its status says that the test ran, and
    // res.status says how it ended, so a caller has to look at both. The expected and actual words
    // differ in one bit, 0x100.
    ASSERT_EQ(qvtl_diag_memtest(fc0, 0x12345678, &res), QVT_STATUS_OK);
    EXPECT_EQ(res.status, 1u);
    EXPECT_EQ(res.exp, 0x12345678u);
    EXPECT_EQ(res.act, 0x12345778u);
    EXPECT_EQ(res.addr, 0x00200040u);
}

// The port loopback sends its count and pattern big-endian, the Ethernet
// loopback as they are; both run only on a disabled port.
TEST_F(Diag, LoopbackByteOrderAndPortState)
{
    qvt_diag_loopback_result_t res{};
    EXPECT_EQ(
        qvtl_diag_loopback(fc1, QVT_PORT_OPMODE_LB_EXT, QVT_PORT_SPEED_8GBPS, 1, 0x01020304, &res),
        QVT_STATUS_PORT_NOT_DISABLED);
    EXPECT_EQ(qvtl_diag_eth_loopback(eth0, QVT_PORT_OPMODE_LB_CBL, 1, 0x01020304, &res),
              QVT_STATUS_PORT_NOT_DISABLED);
    // The refusal comes from below the library, after the command was sent, so the journal holds
    // both commands and their bytes can be checked.
    auto fc = sent(QVT_IOCMD_DIAG_LOOPBACK);
    auto eth = sent(QVT_IOCMD_DIAG_LL_LOOPBACK);
    ASSERT_EQ(fc.size(), 1u);
    ASSERT_EQ(eth.size(), 1u);
    // Within one command the orders are mixed: mode 4 and speed 8 are little-endian, count 1 and
    // the pattern big-endian. The Ethernet command has no speed, so its three words take 12 bytes
    // instead of 16.
    const std::vector<uint8_t> be(fc[0].payload.begin() + 8, fc[0].payload.begin() + 24);
    EXPECT_EQ(be, (std::vector<uint8_t>{4, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 1, 1, 2, 3, 4}));
    const std::vector<uint8_t> le(eth[0].payload.begin() + 8, eth[0].payload.begin() + 20);
    EXPECT_EQ(le, (std::vector<uint8_t>{8, 0, 0, 0, 1, 0, 0, 0, 4, 3, 2, 1}));

    ASSERT_EQ(qvtl_port_disable(fc1), QVT_STATUS_OK);
    ASSERT_EQ(qvtl_diag_loopback(fc1, QVT_PORT_OPMODE_LB_INT, QVT_PORT_SPEED_AUTO, 1000, 0, &res),
              QVT_STATUS_OK);
    EXPECT_EQ(res.numtxmfrm, 1000u);
    EXPECT_EQ(res.numrcvfrm, 1000u);
    on_function("0000:05:00.2",
                [](Json::Value &fn) { fn["pport"]["state"] = (unsigned)QVT_PORT_ST_DISABLED; });
    ASSERT_EQ(qvtl_diag_eth_loopback(eth0, QVT_PORT_OPMODE_LB_EXT, 77, 0, &res), QVT_STATUS_OK);
    EXPECT_EQ(res.numrcvfrm, 77u);
}

// Modes, personalities and speeds refused before any command.
TEST_F(Diag, LoopbackRefusals)
{
    // The rows with fc1 cover modes the port loopback does not take and a speed it refuses; the
    // fcoe0 row has a good mode that is refused for the personality.
    struct {
        qvtl_t *qvtl;
        uint32_t opmode;
        uint32_t speed;
        qvt_status_t want;
    } cases[] = {
        {fc1, QVT_PORT_OPMODE_NORMAL, QVT_PORT_SPEED_8GBPS, QVT_STATUS_CMD_NOTSUPP},
        {fc1, QVT_PORT_OPMODE_LB_SLW, QVT_PORT_SPEED_8GBPS, QVT_STATUS_CMD_NOTSUPP},
        {fc1, QVT_PORT_OPMODE_LB_NLINT, QVT_PORT_SPEED_8GBPS, QVT_STATUS_CMD_NOTSUPP},
        {fcoe0, QVT_PORT_OPMODE_LB_INT, QVT_PORT_SPEED_8GBPS, QVT_STATUS_LB_INT_HBA_ONLY},
        {fc1, QVT_PORT_OPMODE_LB_EXT, QVT_PORT_SPEED_32GBPS, QVT_STATUS_EINVAL},
        {fc1, QVT_PORT_OPMODE_LB_INT, QVT_PORT_SPEED_32GBPS, QVT_STATUS_EINVAL},
    };
    qvt_diag_loopback_result_t res{};
    for (auto &c : cases)
        EXPECT_EQ(qvtl_diag_loopback(c.qvtl, (qvt_port_opmode_t)c.opmode, (qvt_port_speed_t)c.speed,
                                     1, 0, &res),
                  c.want)
            << c.opmode << " " << c.speed;
    for (uint32_t opmode : {0u, 1u, 2u, 32u})
        EXPECT_EQ(qvtl_diag_eth_loopback(eth0, (qvt_port_opmode_t)opmode, 1, 0, &res),
                  QVT_STATUS_CMD_NOTSUPP);

    // A trunked adapter wants its ports disabled first.
    for (const char *pci : {"0000:04:00.0", "0000:04:00.1"})
        on_function(pci, [](Json::Value &fn) { fn["pport"]["cfg"]["trunked"] = 1; });
    EXPECT_EQ(qvtl_diag_loopback(fc1, QVT_PORT_OPMODE_LB_EXT, QVT_PORT_SPEED_8GBPS, 1, 0, &res),
              QVT_STATUS_NEED_PORTS_DISABLE);
    // The journal is not cleared in this test, so these two checks cover all the refusals above.
    EXPECT_TRUE(sent(QVT_IOCMD_DIAG_LOOPBACK).empty());
    EXPECT_TRUE(sent(QVT_IOCMD_DIAG_LL_LOOPBACK).empty());
}

// Results are copied whenever the command went through, also under a
// firmware failure, and left alone when it could not be sent.
TEST_F(Diag, ResultsCopiedOnlyWhenSent)
{
    qvt_diag_fwping_result_t ping;
    ASSERT_EQ(qvtl_diag_fwping(fc0, 10, 0xCAFEF00D, &ping), QVT_STATUS_OK);
    EXPECT_EQ(ping.data, 0xCAFEF00Du);

    ASSERT_TRUE(qvtsim::force_status(sim.root(), QVT_IOCMD_DIAG_FWPING, QVT_STATUS_DEVBUSY));
    // The forced status is a firmware failure on a command that did go through: the marker must
    // give way to the copied zeros.
    memset(&ping, 0xEE, sizeof ping);
    EXPECT_EQ(qvtl_diag_fwping(fc0, 10, 0xCAFEF00D, &ping), QVT_STATUS_DEVBUSY);
    EXPECT_EQ(ping.data, 0u);

    ASSERT_TRUE(qvtsim::clear_forced(sim.root()));
    // Here the system call itself fails, so there is no result to copy and the marker must
    // survive. The exact status is left open; it just must not be OK.
    ASSERT_TRUE(qvtsim::force_errno(sim.root(), QVT_IOCMD_DIAG_FWPING, EIO));
    memset(&ping, 0xEE, sizeof ping);
    EXPECT_NE(qvtl_diag_fwping(fc0, 10, 0xCAFEF00D, &ping), QVT_STATUS_OK);
    EXPECT_EQ(ping.data, 0xEEEEEEEEu);
}

TEST_F(Diag, QueueLedAndLoopbackStatus)
{
    qvt_diag_qtest_result_t q{};
    ASSERT_EQ(qvtl_diag_queuetest(fc1, 2, &q), QVT_STATUS_OK);
    EXPECT_EQ(q.queue, 2u);
    EXPECT_EQ(q.count, 256u);
    auto cmds = sent(QVT_IOCMD_DIAG_QUEUETEST);
    ASSERT_EQ(cmds.size(), 1u);
    // The force word comes before the queue number in the command, the reverse of what the call's
    // arguments suggest.
    EXPECT_EQ(u32_at(cmds[0].payload, 8), 0u);  // force
    EXPECT_EQ(u32_at(cmds[0].payload, 12), 2u);
    EXPECT_EQ(qvtl_diag_queuetest(eth0, 2, &q), QVT_STATUS_CMD_NOTSUPP);
    // Still the one command from fc1: the Ethernet function was refused before sending.
    EXPECT_EQ(sent(QVT_IOCMD_DIAG_QUEUETEST).size(), 1u);

    qvt_diag_ledtest_t led{};
    led.cmd = 1;
    led.color = 2;
    led.freq = 500;
    led.led = 3;
    ASSERT_EQ(qvtl_diag_led_test(fc0, &led), QVT_STATUS_OK);
    cmds = sent(QVT_IOCMD_DIAG_LED);
    ASSERT_EQ(cmds.size(), 1u);
    EXPECT_EQ(u32_at(cmds[0].payload, 8), 1u);
    // The frequency is a 16-bit field at 16 and the LED number a single byte at 18, so reading
    // either as a 32-bit word would mix them.
    EXPECT_EQ(u16_at(cmds[0].payload, 16), 500u);
    EXPECT_EQ(cmds[0].payload[18], 3u);

    EXPECT_EQ(qvtl_diag_get_lb_status(fc1), QVT_STATUS_OK);
    // These two are refused outright, so the null result pointers are not a reason for the status.
    EXPECT_EQ(qvtl_diag_post(fc1, nullptr), QVT_STATUS_CMD_NOTSUPP);
    EXPECT_EQ(qvtl_diag_pom_query(fc1, nullptr), QVT_STATUS_CMD_NOTSUPP);
    EXPECT_EQ(sent(QVT_IOCMD_DIAG_LB_STAT).size(), 1u);
}

}  // namespace
