// The driver command transport, checked on the raw bytes the simulated
// drivers received.
#include <gtest/gtest.h>

#include <errno.h>
#include <linux/bsg.h>
#include <scsi/sg.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "OpenDescriptors.h"
#include "qvt_ids.h"
#include "qvt_ioc_records.h"
#include "qvtl_adapter.h"
#include "qvtl_bsg_map.h"
#include "qvtl_discovery.h"
#include "qvtl_ioc.h"
#include "qvtl_status.h"
#include "qvtsim_testing.h"

using qvtsim::JournalEntry;
using qvtsim::SimRoot;
using qvtsim::u16_at;
using qvtsim::u32_at;
using qvtsim::u64_at;

namespace {

// Runs library commands against a simulated driver tree and inspects the journal of what arrived
// there. Setup activates the tree before the scan, looks up one handle for each kind of command
// node, and then empties the journal so that the scan's own commands are not counted. Most tests
// send a command, read the journal and compare request code, payload and returned status; others
// force an error or share a handle between threads. Teardown frees the scanned adapters.
class Transport : public ::testing::Test {
protected:
    void SetUp() override
    {
        sim.activate();
        ASSERT_EQ(qvtl_adapter_scan(), 2);
        bsg = qvtl_adapter_get_ioc_by_str("0000:04:00.0");  // /dev/bsg/fc_host3
        chr = qvtl_adapter_get_ioc_by_str("0000:04:00.1");  // /dev/qvt
        fch = qvtl_adapter_get_ioc_by_str("0000:05:00.0");  // /dev/fc_host5
        eth = qvtl_adapter_get_ioc_by_str("0000:05:00.2");  // /dev/rzn
        ASSERT_TRUE(bsg && chr && fch && eth);
        sim.clear_journal();
    }
    void TearDown() override { qvtl_adapter_free(); }

    // Sends a header-only command and returns the single journal entry.
    JournalEntry send_one(qvtl_t *h, uint32_t code, qvt_status_t *st, int size = 0)
    {
        qvtl_cmd<qvt_ioctl_gen_t> c;
        // The driver instance has to be in the header before the send, because the same node can
        // serve several functions.
        c.rec.qvtd_num = (uint16_t)h->instance;
        *st = qvtl_ioctl(h, code, &c.args, 0, 0, size);
        auto j = sim.journal();
        EXPECT_EQ(j.size(), 1u);
        sim.clear_journal();
        // The size check above does not stop the function, so an empty journal must not be indexed
        // here.
        return j.empty() ? JournalEntry() : j[0];
    }

public:
    // Public because the case tables form pointers such as &Transport::chr, which a test class
    // derived from the fixture could not do for a protected member.
    SimRoot sim;
    qvtl_t *bsg = nullptr, *chr = nullptr, *fch = nullptr, *eth = nullptr;
};

// The same command on the character device, on both kinds of bsg node and
// on the Ethernet device.
TEST_F(Transport, OneCommandOnEveryKindOfNode)
{
    struct Case {
        qvtl_t *Transport::*handle;
        const char *node, *transport;
        // The number given to the system call. It differs from the library's command code on bsg
        // nodes, where it is SG_IO, and on the Ethernet device; the journal's code field is the
        // same for all four.
        uint32_t request;
        size_t payload_len;
    } cases[] = {
        {&Transport::chr, "/dev/qvt", "chr", QVT_IOCMD_IOC_GET_ATTR, sizeof(qvt_ioctl_ioc_attr_t)},
        {&Transport::bsg, "/dev/bsg/fc_host3", "bsg", SG_IO, sizeof(qvt_ioctl_ioc_attr_t)},
        {&Transport::fch, "/dev/fc_host5", "bsg", SG_IO, sizeof(qvt_ioctl_ioc_attr_t)},
        {&Transport::eth, "/dev/rzn", "eth", 0xC6604406u, sizeof(qvt_ioctl_ioc_attr_t)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.node);
        qvtl_t *h = this->*c.handle;
        qvt_ioc_attr_t attr;
        ASSERT_EQ(qvtl_ioc_get_attr(h, &attr), QVT_STATUS_OK);
        auto j = sim.journal();
        // Emptied in each pass, so that the next handle again finds exactly one entry.
        sim.clear_journal();
        ASSERT_EQ(j.size(), 1u);
        const JournalEntry &e = j[0];
        EXPECT_EQ(e.node, c.node);
        EXPECT_EQ(e.transport, c.transport);
        EXPECT_EQ(e.request, c.request);
        EXPECT_EQ(e.code, QVT_IOCMD_IOC_GET_ATTR);
        ASSERT_EQ(e.payload.size(), c.payload_len);
        EXPECT_EQ(u16_at(e.payload, 4), (uint16_t)h->instance);  // qvtd_num
        if (e.transport == "bsg") {
            ASSERT_EQ(e.bsg_request.size(), 32u);
            EXPECT_EQ(u32_at(e.bsg_request, 0), 0x800000FFu);                  // FC_BSG_HST_VENDOR
            EXPECT_EQ(u64_at(e.bsg_request, 4), (uint64_t)QVT_PCI_VENDOR_ID);  // vendor id
            EXPECT_EQ(u32_at(e.bsg_request, 12), 3u);                          // driver number
            for (size_t off = 16; off < 32; off++)
                EXPECT_EQ(e.bsg_request[off], 0) << off;
        }
        // The port number is compared with the one the scan stored, which shows that the driver's
        // answer came back into the caller's structure.
        EXPECT_EQ(attr.port_id, h->port_num);
    }
}

TEST_F(Transport, EthernetCodeGetsTypeByte44)
{
    qvt_status_t st;
    JournalEntry e = send_one(eth, QVT_IOCMD_IOC_ENABLE, &st);
    EXPECT_EQ(st, QVT_STATUS_OK);
    // The request differs from the library code in its type byte, 0x44, while the journal still
    // reports the library's own code.
    EXPECT_EQ(e.request, 0xC0084403u);
    EXPECT_EQ(e.code, QVT_IOCMD_IOC_ENABLE);
}

TEST_F(Transport, BsgSizeZeroExchangesTheWholeBuffer)
{
    qvt_status_t st;
    JournalEntry e = send_one(bsg, QVT_IOCMD_IOC_RESET_STATS, &st, 0);
    EXPECT_EQ(st, QVT_STATUS_OK);
    // With size 0 the payload is the full argument buffer, not just the header that this command
    // uses. The attribute query above shows the other case, where the payload is the size of its
    // record.
    EXPECT_EQ(e.payload.size(), (size_t)QVTL_ARGS_SIZE);
    EXPECT_EQ(u32_at(e.bsg_request, 12), 7u);
}

// A code the bsg map lacks is refused on bsg nodes without reaching the
// driver, and sent as it is on the character device.
TEST_F(Transport, UnmappedCodeRefusedOnBsgOnly)
{
    const uint32_t unmapped = QVT_IOCMD_IOC_GET_VERSION;
    // The map function rewrites its argument in place, so it gets a copy and the original code
    // stays available for the comparison at the end. A result of 1 means the code is not in the
    // map.
    uint32_t probe = unmapped;
    ASSERT_EQ(qvtl_map_opensrc_iocmd_codes(&probe), 1);
    EXPECT_EQ(qvtl_ioc_compare_versions(bsg), QVT_STATUS_CMD_NOTSUPP);
    EXPECT_TRUE(sim.journal().empty());
    EXPECT_EQ(qvtl_ioc_compare_versions(chr), QVT_STATUS_OK);
    auto j = sim.journal();
    ASSERT_EQ(j.size(), 1u);
    EXPECT_EQ(j[0].request, unmapped);
}

TEST_F(Transport, MapKeepsSpecialCodesAndMapsOrdinaryOnes)
{
    struct Case {
        uint32_t code;
        // 0 means the code may go to a bsg node, 1 that it has no mapping. A result of 0 does not
        // imply a new number: 0xC050BA01 is accepted and stays as it is, whereas 0xC0084303
        // becomes 1.
        int result;
        uint32_t mapped;
    } cases[] = {
        {0xC0084303, 0, 1},          {0xC2104307, 0, 4},
        {0xC0104323, 0, 131},        {0xC210B806, 0, QVT_FCPIM_LUNMASK_QUERY_DRV_NUM},
        {0xC050BA01, 0, 0xC050BA01}, {0xC018B302, 0, 0xC018B302},
        {0xC0084301, 1, 0xC0084301},
    };
    for (const Case &c : cases) {
        uint32_t code = c.code;
        EXPECT_EQ(qvtl_map_opensrc_iocmd_codes(&code), c.result) << std::hex << c.code;
        EXPECT_EQ(code, c.mapped) << std::hex << c.code;
    }
    EXPECT_EQ(qvtl_bsg_cmd_map_len, 128u);
}

// A failing ioctl maps through the errno table.
TEST_F(Transport, SystemCallFailureMapsThroughErrnoTable)
{
    struct Case {
        int err;
        qvt_status_t status;
    } cases[] = {
        {EIO, QVT_STATUS_EIO},
        {ENOTTY, QVT_STATUS_ENOTTY},
        {EOPNOTSUPP, QVT_STATUS_CMD_NOTSUPP},
        {EACCES, QVT_STATUS_FAILED},
        {ENOMEM, QVT_STATUS_ENOMEM},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.err);
        ASSERT_TRUE(qvtsim::force_errno(sim.root(), QVT_IOCMD_IOC_RESET_STATS, c.err));
        // One forced errno is tried on all three transports, since each must translate it to the
        // same status. EACCES, for example, comes back as the general FAILED on every one of them.
        for (qvtl_t *h : {chr, bsg, eth})
            EXPECT_EQ(qvtl_ioc_reset_stats(h), c.status) << h->devpath;
    }
}

TEST_F(Transport, DriverStatusIsTheResultAndNodeIsClosedAgain)
{
    ASSERT_TRUE(qvtsim::force_status(sim.root(), QVT_IOCMD_IOC_RESET_STATS, QVT_STATUS_DEVBUSY));
    EXPECT_EQ(qvtl_ioc_reset_stats(bsg), QVT_STATUS_DEVBUSY);
    // The descriptor must be back at -1 even though the command ended with DEVBUSY; an early
    // return on a bad status must not skip the close.
    EXPECT_EQ(bsg->fd, -1);
    EXPECT_EQ(qvtl_ioc_reset_stats(chr), QVT_STATUS_DEVBUSY);
    EXPECT_EQ(chr->fd, -1);
}

// Many threads sending on one handle each use a descriptor of their own: none
// is lost or closed under another thread, and the handle holds none.
TEST_F(Transport, ThreadsSharingAHandleKeepTheirOwnDescriptors)
{
    // The simulator keeps a closed node descriptor for the next open, at most
    // one for each thread that had the node open at once; a leak grows with
    // every command, 800 a round.
    const int kThreads = 8;
    // Taken before a thread starts, so descriptors the process already holds do not count against
    // the limit.
    int before = qvttest::open_descriptors();
    int afterRound[2] = {0, 0};
    std::atomic<int> failures{0};
    for (int round = 0; round < 2; round++) {
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; t++) {
            // Odd threads use the character device and even ones the bsg node, so four threads
            // compete for each handle.
            qvtl_t *h = (t % 2) ? chr : bsg;
            // The handle pointer is captured by value because it belongs to one pass of the loop,
            // which ends while the thread is still running.
            threads.emplace_back([h, &failures] {
                for (int i = 0; i < 100; i++) {
                    qvt_ioc_attr_t attr;
                    if (qvtl_ioc_get_attr(h, &attr) != QVT_STATUS_OK)
                        failures++;
                }
            });
        }
        for (std::thread &t : threads)
            t.join();
        // Counted after the joins, when no command is in flight and any surplus is really left
        // over.
        afterRound[round] = qvttest::open_descriptors();
    }
    EXPECT_EQ(failures.load(), 0);
    EXPECT_LE(afterRound[0], before + kThreads);
    // The limit does not rise for the second round. With 20 descriptors at the start both rounds
    // may end with at most 28, so growth from round to round shows up.
    EXPECT_LE(afterRound[1], before + kThreads);
    EXPECT_EQ(chr->fd, -1);
    EXPECT_EQ(bsg->fd, -1);
}

// Readers of an adapter's name see one whole name while others rename it.
TEST_F(Transport, AdapterNameIsNeverTornUnderConcurrentRenames)
{
    // Each name repeats a single letter, so a mixture of the two equals neither and is counted as
    // torn.
    const std::string a(40, 'a'), b(40, 'b');
    std::atomic<bool> stop{false};
    // Set before the readers start; otherwise they could see the name from the scan, which is
    // neither of the two, and count it as torn.
    qvtl_adapter_set_name(1, a.c_str());
    ASSERT_EQ(qvtl_get_last_error(), QVT_STATUS_OK);
    std::atomic<int> torn{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; t++) {
        readers.emplace_back([&] {
            char copy[64];
            while (!stop.load()) {
                const char *name = qvtl_adapter_get_name(1);
                // Comparing with a std::string compares the text, not the pointer. A null or empty
                // name is not counted as torn.
                if (name && *name && name != a && name != b)
                    torn++;
                if (qvtl_adapter_copy_name(1, copy, sizeof copy) == QVT_STATUS_OK && copy != a &&
                    copy != b)
                    torn++;
            }
        });
    }
    // The last pass has i = 19, which is odd, so the name ends as the row of a's that the short
    // copy below expects.
    for (int i = 0; i < 20; i++)
        qvtl_adapter_set_name(1, (i % 2 ? a : b).c_str());
    stop = true;
    for (std::thread &t : readers)
        t.join();
    EXPECT_EQ(torn.load(), 0);
    // Each thread's text is its own; a short buffer gets a terminated prefix.
    char small[5];
    // Five bytes hold four letters and the terminator, and the shortened copy still counts as
    // success.
    EXPECT_EQ(qvtl_adapter_copy_name(1, small, sizeof small), QVT_STATUS_OK);
    EXPECT_EQ(std::string(small), std::string(4, 'a'));  // the last rename
    EXPECT_EQ(qvtl_adapter_copy_name(9, small, sizeof small), QVT_STATUS_NO_ADAPTER);
}

TEST_F(Transport, MissingCommandNodeIsNoDriver)
{
    ASSERT_TRUE(qvtsim::set_driver_absent(sim.root(), "qvt", true));
    // Preset to OK so that the check after the command proves this command set the error, not an
    // earlier one. It is reset again before the bsg case for the same reason.
    qvtl_set_last_error(QVT_STATUS_OK);
    EXPECT_EQ(qvtl_ioc_reset_stats(chr), QVT_STATUS_NO_DRIVER);
    EXPECT_EQ(qvtl_get_last_error(), QVT_STATUS_NO_DRIVER);
    qvtl_set_last_error(QVT_STATUS_OK);
    EXPECT_EQ(qvtl_ioc_reset_stats(bsg), QVT_STATUS_NO_DRIVER);
    EXPECT_EQ(qvtl_get_last_error(), QVT_STATUS_NO_DRIVER);
}

// Codes served through debugfs, sysfs and ethtool never reach a driver's
// command interface (their servers are tested with the adapter operations).
TEST_F(Transport, SpecialCodesAreServedBesideTheDrivers)
{
    struct Case {
        qvtl_t *Transport::*handle;
        uint32_t code;
    } cases[] = {
        {&Transport::bsg, 0xC0204325}, {&Transport::chr, 0xC0204311}, {&Transport::bsg, 0xC140B301},
        {&Transport::eth, 0xC0204327}, {&Transport::eth, 0xC0184355},
    };
    for (const Case &c : cases) {
        qvtl_cmd<qvt_ioctl_gen_t> cmd;
        EXPECT_EQ(qvtl_ioctl(this->*c.handle, c.code, &cmd.args, 0, 0, 0), QVT_STATUS_OK)
            << std::hex << c.code;
    }
    // Looks for the special codes instead of asking for an empty journal, so other commands sent
    // along the way do not fail the test.
    for (const JournalEntry &e : sim.journal())
        for (const Case &c : cases)
            EXPECT_NE(e.code, c.code);
}

TEST_F(Transport, NomaskCopiesBackWhateverTheResult)
{
    uint8_t buf[64];
    // The fill makes it visible if bytes behind the header change; the last one is checked after
    // the call.
    memset(buf, 0xAB, sizeof buf);
    qvt_ioctl_gen_t hdr = {0, (uint16_t)eth->instance, 0};
    memcpy(buf, &hdr, sizeof hdr);
    EXPECT_EQ(qvtl_ioctl_nomask(eth, QVT_IOCMD_IOC_RESET_STATS, buf, sizeof buf), QVT_STATUS_OK);
    EXPECT_EQ(u32_at(std::vector<uint8_t>(buf, buf + 8), 0), 0u);
    EXPECT_EQ(buf[63], 0xAB);
    // The buffer has just 64 bytes, so the length must be refused before anything is copied from
    // it.
    EXPECT_EQ(qvtl_ioctl_nomask(eth, QVT_IOCMD_IOC_RESET_STATS, buf, QVTL_ARGS_SIZE + 1),
              QVT_STATUS_EINVAL);
}

}  // namespace
