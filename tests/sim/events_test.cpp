// Driver events built from the topology, and the queues the fetch drains.
#include <gtest/gtest.h>
#include <json/json.h>

#include <cstring>
#include <string>
#include <vector>

#include "qvt_ids.h"
#include "qvtsim_testing.h"
#include "sim_codec.h"
#include "sim_events.h"
#include "sim_store.h"

namespace {

// Reads the simulated root's current state as JSON. A failed snapshot marks the test failed but
// still returns, because gtest's ASSERT macros cannot be used in a function that returns a value.
Json::Value stateOf(const qvtsim::SimRoot &sim)
{
    Json::Value state;
    qvtsim::Store store(sim.root());
    EXPECT_TRUE(store.snapshot(state));
    return state;
}

// Converts through the simulator's own wwn_of, so an expected name has the same form as the event
// fields it is compared with.
uint64_t wire(const char *text)
{
    return qvtsim::wwn_of(Json::Value(text));
}

// Fields come from the function and its adapter; --set names a field of the
// class's record; unknown functions, classes, fields and bad values fail.
TEST(SimEvents, BuiltFromTheTopologyAndSetFields)
{
    qvtsim::SimRoot sim;
    const Json::Value state = stateOf(sim);
    qvt_aen_entry_t e;
    std::string err;

    ASSERT_TRUE(qvtsim::build_event(state, "0000:04:00.1", QVT_AEN_CAT_ITNIM, 1, {}, e, err));
    EXPECT_EQ(e.qvtd_num, 1);
    EXPECT_EQ(e.aen_data.itnim.lpwwn, wire("20:00:0a:7e:51:00:01:01"));
    EXPECT_EQ(e.aen_data.itnim.rpwwn, wire("50:0a:7e:51:bb:00:01:01"));

    ASSERT_TRUE(qvtsim::build_event(state, "0000:05:00.2", QVT_AEN_CAT_IOC, 3, {}, e, err));
    EXPECT_EQ(e.qvtd_num, 0);  // the Ethernet driver's first function
    EXPECT_EQ(e.aen_data.ioc.ioc_type, QVT_IOC_TYPE_LL);

    // Only the serial number and pwwn are set here, so the nports checked below has to come from
    // the topology.
    ASSERT_TRUE(qvtsim::build_event(state, "0000:04:00.0", QVT_AEN_CAT_ADAPTER, 1,
                                    {"serial_num=QVS012345678", "pwwn=20:00:00:00:00:00:00:09"}, e,
                                    err));
    // The explicit length of 12 reads the field without relying on a terminating NUL.
    EXPECT_EQ(std::string(e.aen_data.adapter.serial_num, 12), "QVS012345678");
    EXPECT_EQ(e.aen_data.adapter.nports, 2u);
    EXPECT_EQ(e.aen_data.adapter.pwwn, wire("20:00:00:00:00:00:00:09"));

    // Each row breaks one thing, in order: the function, the class, a field the class lacks, a
    // missing "=", a short WWN, and a serial of 13 characters where 12 passed above.
    struct {
        const char *pci;
        uint32_t category;
        std::vector<std::string> sets;
    } bad[] = {
        {"0000:09:00.0", 2, {}},
        {"0000:04:00.0", 13, {}},
        {"0000:04:00.0", 2, {"lpwwn=20:00:00:00:00:00:00:01"}},
        {"0000:04:00.0", 2, {"level"}},
        {"0000:04:00.0", 2, {"pwwn=20:00"}},
        {"0000:04:00.0", 1, {"serial_num=QVS0123456789"}},
    };
    for (const auto &b : bad)
        EXPECT_FALSE(qvtsim::build_event(state, b.pci, b.category, 1, b.sets, e, err)) << b.pci;
}

// The kernel's vendor-event message: lengths, vendor id and the entry.
TEST(SimEvents, MessageCarriesTheEntry)
{
    qvt_aen_entry_t e{};
    e.aen_category = 9;
    e.aen_type = 2;
    std::vector<uint8_t> msg = qvtsim::event_message(e, QVT_NL_VENDOR_ID);
    // Stops the test on a wrong size, since the reads below use fixed offsets: the entry starts at
    // 52, and 116 - 52 leaves the 64 bytes given at offset 42.
    ASSERT_EQ(msg.size(), 116u);
    EXPECT_EQ(qvtsim::u32_at(msg, 0), 116u);
    EXPECT_EQ(qvtsim::u64_at(msg, 32), QVT_NL_VENDOR_ID);
    EXPECT_EQ(qvtsim::u16_at(msg, 42), 64u);
    EXPECT_EQ(memcmp(msg.data() + 52, &e, sizeof e), 0);
}

// Queues keep order per function and application and stay bounded.
TEST(SimEvents, QueuesDrainInOrderAndAreBounded)
{
    qvtsim::SimRoot sim;
    for (int i = 0; i < 300; i++) {
        qvt_aen_entry_t e{};
        e.aen_type = i;
        ASSERT_TRUE(qvtsim::queue_event(sim.root(), "0000:04:00.1", 1, e));
    }
    // Larger than the 300 events queued, so the counts below show the queue's bound and not the
    // buffer's.
    std::vector<qvt_aen_entry_t> out(400);
    // Draining for another application finds nothing and leaves application 1's events in place.
    EXPECT_EQ(qvtsim::drain_events(sim.root(), "0000:04:00.1", 3, out.data(), 400), 0u);
    ASSERT_EQ(qvtsim::drain_events(sim.root(), "0000:04:00.1", 1, out.data(), 10), 10u);
    // The oldest events are dropped: with a bound of N, types 300 - N to 299 remain.
    EXPECT_EQ(out[0].aen_type, 300 - (int)qvtsim::kEventQueueMax);
    EXPECT_EQ(qvtsim::drain_events(sim.root(), "0000:04:00.1", 1, out.data(), 400),
              qvtsim::kEventQueueMax - 10);
    // The second drain continues after the first ten, so its last entry, at index N - 10 - 1, is
    // the newest event.
    EXPECT_EQ(out[qvtsim::kEventQueueMax - 11].aen_type, 299);
}

}  // namespace
