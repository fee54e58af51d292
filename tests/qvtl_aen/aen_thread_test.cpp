// The event thread over the simulator's netlink stand-in (which messages
// are delivered, stop and restart) and the fetch of queued events.
#include <gtest/gtest.h>
#include <linux/netlink.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "qvt_ids.h"
#include "qvtl_aen.h"
#include "qvtl_discovery.h"
#include "qvtl_platform.h"
#include "qvtsim_testing.h"
#include "sim_events.h"

using qvtsim::SimRoot;

namespace {

// The IOC events received, by event number.
struct Received {
    // Guards events: on_ioc appends under it from the event thread while the tests read the
    // vector.
    std::mutex m;
    std::condition_variable cv;
    std::vector<int> events;

    // Waits until `event` arrived; false when it did not come at all.
    bool wait_for(int event)
    {
        std::unique_lock<std::mutex> lock(m);
        // The predicate runs before the first wait, so an event that came before the call is found
        // at once. It scans the whole vector because other events may have arrived first.
        return cv.wait_for(lock, std::chrono::seconds(20), [&] {
            for (int e : events)
                if (e == event)
                    return true;
            return false;
        });
    }
};

// SetUp registers this with the address of got as u. The event data and time are ignored; tests
// compare event numbers and their order only.
void on_ioc(void *u, qvt_ioc_aen_event_t event, qvt_ioc_aen_data_t *, qvt_timeval_t)
{
    auto *r = static_cast<Received *>(u);
    std::lock_guard<std::mutex> lock(r->m);
    r->events.push_back(event);
    r->cv.notify_all();
}

qvt_aen_entry_t ioc_entry(int event, int instance = 1)
{
    // Zeroing the entry gives the fields not set here a known value, which the memcmp of a whole
    // entry in EventMessages relies on. The default instance 1 and the FC type match the handle
    // that EventThread registers.
    qvt_aen_entry_t e{};
    e.aen_category = QVT_AEN_CAT_IOC;
    e.aen_type = event;
    e.qvtd_num = instance;
    e.aen_data.ioc.ioc_type = QVT_IOC_TYPE_FC;
    return e;
}

std::vector<uint8_t> message(const qvt_aen_entry_t &e, uint64_t vendor = QVT_NL_VENDOR_ID)
{
    return qvtsim::event_message(e, vendor);
}

// Port 0 has two uses in these tests: as a sender it is the kernel, and in a bind it asks for an
// assigned port id.
struct sockaddr_nl from_port(uint32_t port)
{
    struct sockaddr_nl nl {};
    nl.nl_family = AF_NETLINK;
    nl.nl_pid = port;
    return nl;
}

// The message filter: only the kernel, lengths first, our vendor.
TEST(EventMessages, AcceptedOnlyWholeFromTheKernel)
{
    const qvt_aen_entry_t entry = ioc_entry(3);
    struct Case {
        const char *what;
        std::vector<uint8_t> msg;
        uint32_t sender;
        bool accepted;
    };
    // Each damaged message is derived from this one by a single change, so a refusal can be traced
    // to that change.
    std::vector<uint8_t> good = message(entry);
    std::vector<uint8_t> short_msg(good.begin(), good.begin() + 115);
    std::vector<uint8_t> long_header = good;
    uint32_t too_long = 200;
    // nlmsg_len is the first field of the netlink header, so this overwrites the claimed length
    // and leaves the real byte count alone.
    memcpy(long_header.data(), &too_long, 4);
    std::vector<uint8_t> data63 = good;
    data63[42] = 63;
    const Case cases[] = {
        {"good", good, 0, true},
        {"foreign vendor", message(entry, QVT_NL_VENDOR_ID + 1), 0, false},
        {"user sender", good, 4242, false},
        {"short", short_msg, 0, false},
        {"nlmsg_len beyond the bytes", long_header, 0, false},
        {"data length 63", data63, 0, false},
    };
    for (const Case &c : cases) {
        struct sockaddr_nl nl = from_port(c.sender);
        qvt_aen_entry_t out{};
        EXPECT_EQ(qvtl_aen_accept_message(c.msg.data(), c.msg.size(),
                                          reinterpret_cast<struct sockaddr *>(&nl), sizeof nl,
                                          &out),
                  c.accepted)
            << c.what;
        // The entry is compared only on acceptance; nothing is asserted about its contents after a
        // refusal.
        if (c.accepted) {
            EXPECT_EQ(memcmp(&out, &entry, sizeof out), 0);
        }
    }
}

class EventThread : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The simulated root must be active before the library is initialised and the callback
        // registered. The handle is filled in by hand, with no scan and no open descriptor. The
        // thread is not started here: a test that needs it calls qvtl_aen_init itself.
        sim.activate();
        qvtl_libinit(qvt_aen_app_test);
        fn = {};
        fn.fd = -1;
        fn.instance = 1;
        fn.ioc_type = QVT_IOC_TYPE_FC;
        ASSERT_EQ(qvtl_ioc_aen_register(&fn, on_ioc, &got, &reg), QVT_STATUS_OK);
    }
    void TearDown() override
    {
        // The thread stops before the registration goes and before got is destroyed, because
        // on_ioc writes through that pointer. This call also runs when a test has already stopped
        // the thread or never started it.
        qvtl_aen_exit();
        qvtl_ioc_aen_unregister(reg);
        qvtl_libinit(qvt_aen_app_pmx);
    }
    // Returns how many listeners the message reached, not whether the filter accepted it: refused
    // messages still give 1.
    int send(const std::vector<uint8_t> &msg, uint32_t sender = 0)
    {
        return qvtsim::send_event(sim.root(), msg, sender);
    }

    SimRoot sim;
    qvtl_t fn;
    Received got;
    qvtl_ioc_aen_cbhandle_t *reg = nullptr;
};

// Messages the filter refuses deliver nothing; a good one after them does.
TEST_F(EventThread, RefusedMessagesDeliverNothing)
{
    ASSERT_EQ(qvtl_aen_init(), QVT_STATUS_OK);
    std::vector<uint8_t> data63 = message(ioc_entry(4));
    data63[42] = 63;
    EXPECT_EQ(send(message(ioc_entry(5), QVT_NL_VENDOR_ID ^ 1)), 1);
    EXPECT_EQ(send(message(ioc_entry(6)), 777), 1);
    EXPECT_EQ(send(std::vector<uint8_t>(60, 0)), 1);
    EXPECT_EQ(send(data63), 1);
    // The good message goes last. Once event 3 is recorded, the four sent earlier have been passed
    // over, so the exact comparison below needs no delay.
    EXPECT_EQ(send(message(ioc_entry(3))), 1);
    ASSERT_TRUE(got.wait_for(3));
    std::lock_guard<std::mutex> lock(got.m);
    EXPECT_EQ(got.events, std::vector<int>{3});
}

// A second start while running starts nothing, a stop returns with the
// thread waiting, and after stop and start each event arrives once.
TEST_F(EventThread, RestartDeliversEachEventOnce)
{
    ASSERT_EQ(qvtl_aen_init(), QVT_STATUS_OK);
    ASSERT_EQ(qvtl_aen_init(), QVT_STATUS_OK);
    // One stop undoes both starts: the next send reaches 0 listeners. After the new start a send
    // reaches 1, so no second socket is left behind.
    qvtl_aen_exit();
    EXPECT_EQ(send(message(ioc_entry(1))), 0);  // nobody listens
    ASSERT_EQ(qvtl_aen_init(), QVT_STATUS_OK);
    EXPECT_EQ(send(message(ioc_entry(3))), 1);
    EXPECT_EQ(send(message(ioc_entry(4))), 1);
    ASSERT_TRUE(got.wait_for(4));
    // Stop the thread before taking the lock, since on_ioc needs the same mutex to finish a
    // delivery.
    qvtl_aen_exit();
    std::lock_guard<std::mutex> lock(got.m);
    EXPECT_EQ(got.events, (std::vector<int>{3, 4}));
}

// Two listeners in one process both bind (port ids assigned), and a taken
// nonzero port id is refused.
TEST_F(EventThread, PortIdsAreAssignedAndExclusive)
{
    int a = qvtl_pf_socket(AF_NETLINK, SOCK_DGRAM, 18);
    int b = qvtl_pf_socket(AF_NETLINK, SOCK_DGRAM, 18);
    int c = qvtl_pf_socket(AF_NETLINK, SOCK_DGRAM, 18);
    struct sockaddr_nl any = from_port(0), fixed = from_port(5000);
    auto *any_addr = reinterpret_cast<struct sockaddr *>(&any);
    auto *fixed_addr = reinterpret_cast<struct sockaddr *>(&fixed);
    EXPECT_EQ(qvtl_pf_bind(a, any_addr, sizeof any), 0);
    EXPECT_EQ(qvtl_pf_bind(b, fixed_addr, sizeof fixed), 0);
    // The refused bind leaves the socket usable: c binds below with port 0.
    EXPECT_EQ(qvtl_pf_bind(c, fixed_addr, sizeof fixed), -1);
    EXPECT_EQ(errno, EADDRINUSE);
    EXPECT_EQ(qvtl_pf_bind(c, any_addr, sizeof any), 0);
    // The event thread is not started in this test, so the count of 3 is exactly a, b and c,
    // whether their port was assigned or fixed.
    EXPECT_EQ(send(message(ioc_entry(1))), 3);
    for (int fd : {a, b, c})
        qvtl_pf_close(fd);
}

// Searches the list that qvtl_adapter_scan built, so the scan must come first. The handle belongs
// to that list and must not be used after qvtl_adapter_free.
qvtl_t *function_at(const char *pci)
{
    for (qvtl_t *h = qvtl_ioc_get_list(); h; h = h->next)
        if (strcmp(h->ioc_hwpath, pci) == 0)
            return h;
    return nullptr;
}

// The fetch: at most 64 per call, in queue order; the Ethernet device
// serves it too; a bsg function refuses it.
TEST(EventFetch, DrainsQueuesInBatches)
{
    SimRoot sim;
    sim.activate();
    ASSERT_GT(qvtl_adapter_scan(), 0);
    // Types 0 to 69 show both order and batch limit: the first fetch gives 0 to 63, the second the
    // remaining 6, ending with 69 at index 5.
    for (int i = 0; i < 70; i++)
        ASSERT_TRUE(qvtsim::queue_event(sim.root(), "0000:04:00.1", qvt_aen_app_vlt, ioc_entry(i)));
    ASSERT_TRUE(qvtsim::queue_event(sim.root(), "0000:05:00.2", qvt_aen_app_vlt, ioc_entry(9, 0)));
    std::vector<qvt_aen_entry_t> buf(1024);

    qvtl_t *chr = function_at("0000:04:00.1");
    ASSERT_NE(chr, nullptr);
    // count goes in as the room in the buffer and comes back as the number of entries fetched, so
    // it is set again before each call.
    int count = 1024;
    EXPECT_EQ(qvtl_aen_get_events(chr, buf.data(), &count, qvt_aen_app_snia), QVT_STATUS_OK);
    EXPECT_EQ(count, 0);  // another application's queue
    count = 1024;
    EXPECT_EQ(qvtl_aen_get_events(chr, buf.data(), &count, qvt_aen_app_vlt), QVT_STATUS_OK);
    ASSERT_EQ(count, 64);
    EXPECT_EQ(buf[0].aen_type, 0);
    EXPECT_EQ(buf[63].aen_type, 63);
    count = 1024;
    EXPECT_EQ(qvtl_aen_get_events(chr, buf.data(), &count, qvt_aen_app_vlt), QVT_STATUS_OK);
    ASSERT_EQ(count, 6);
    EXPECT_EQ(buf[5].aen_type, 69);

    qvtl_t *eth = function_at("0000:05:00.2");
    ASSERT_NE(eth, nullptr);
    // Room for two with one event queued: the count drops to what was there.
    count = 2;
    EXPECT_EQ(qvtl_aen_get_events(eth, buf.data(), &count, qvt_aen_app_vlt), QVT_STATUS_OK);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(buf[0].aen_type, 9);

    qvtl_t *bsg = function_at("0000:04:00.0");
    ASSERT_NE(bsg, nullptr);
    count = 8;
    EXPECT_EQ(qvtl_aen_get_events(bsg, buf.data(), &count, qvt_aen_app_vlt),
              QVT_STATUS_CMD_NOTSUPP);
    qvtl_adapter_free();
}

}  // namespace
