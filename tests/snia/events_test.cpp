// Event registrations, their removal and the port event buffer.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "snia_fixture.h"

namespace snia_test {
namespace {

using SniaEvents = SniaClient;

struct PortEvents {
    std::mutex m;
    std::condition_variable cv;
    std::vector<std::pair<HBA_UINT32, HBA_UINT32>> got;  // code, FC address
    HBA_WWN port{};
};

void on_port(void *u, HBA_WWN port, HBA_UINT32 code, HBA_UINT32 fc_address)
{
    auto *p = static_cast<PortEvents *>(u);
    std::lock_guard<std::mutex> lock(p->m);
    p->port = port;
    p->got.push_back({code, fc_address});
    p->cv.notify_all();
}

void on_target(void *, HBA_WWN, HBA_WWN, HBA_UINT32) {}

// A logical port's online event reaches its port callback until that is
// removed; also when the library was freed and loaded again after the
// registration, as a client that looks for new adapters does: the
// registration stays, and the FC address is read through the function the
// adapters hold now.
TEST_F(SniaEvents, LogicalPortOnlineReachesThePortCallbackUntilRemoved)
{
    for (bool reloaded : {false, true}) {
        SCOPED_TRACE(reloaded ? "freed and loaded again" : "as registered");
        PortEvents events;
        HBA_CALLBACKHANDLE cb = nullptr;
        ASSERT_EQ(hba.RegisterForAdapterPortEventsHandler(on_port, &events, 1, kFc1Port0, &cb),
                  HBA_STATUS_OK);
        if (reloaded) {
            ASSERT_EQ(hba.FreeLibraryHandler(), HBA_STATUS_OK);
            ASSERT_EQ(hba.LoadLibraryHandler(), HBA_STATUS_OK);
        }
        const uint32_t kLportCategory = 3, kLportOnline = 3;
        ASSERT_TRUE(send_driver_event(*lib, "0000:04:00.0", kLportCategory, kLportOnline));
        {
            std::unique_lock<std::mutex> lock(events.m);
            ASSERT_TRUE(events.cv.wait_for(lock, std::chrono::seconds(20),
                                           [&] { return !events.got.empty(); }));
            EXPECT_EQ(events.got[0].first, (HBA_UINT32)HBA_EVENT_PORT_ONLINE);
            EXPECT_EQ(memcmp(&events.port, &kFc1Port0, 8), 0);
        }
        // The event names the port's FC address, as the port attributes do.
        HBA_PORTATTRIBUTES attributes;
        ASSERT_EQ(hba.GetAdapterPortAttributesHandler(1, 0, &attributes), HBA_STATUS_OK);
        ASSERT_EQ(memcmp(&attributes.PortWWN, &kFc1Port0, 8), 0);
        EXPECT_NE(attributes.PortFcId, 0u);
        EXPECT_EQ(events.got[0].second, attributes.PortFcId);
        EXPECT_EQ(hba.RemoveCallbackHandler(cb), HBA_STATUS_OK);
        EXPECT_EQ(hba.RemoveCallbackHandler(cb), HBA_STATUS_ERROR);
    }
}

// A callback that holds its call until released and then notes whether
// RemoveCallback had already returned.
struct HeldCall {
    std::mutex m;
    std::condition_variable cv;
    bool entered = false, released = false, removed_during_call = false;
    std::atomic<bool> removed{false};
};

void on_port_held(void *u, HBA_WWN, HBA_UINT32, HBA_UINT32)
{
    auto *h = static_cast<HeldCall *>(u);
    std::unique_lock<std::mutex> lock(h->m);
    h->entered = true;
    h->cv.notify_all();
    h->cv.wait(lock, [&] { return h->released; });
    h->removed_during_call = h->removed.load();
}

TEST_F(SniaEvents, RemoveCallbackWaitsOutACallInProgress)
{
    HeldCall held;
    HBA_CALLBACKHANDLE cb = nullptr;
    ASSERT_EQ(hba.RegisterForAdapterPortEventsHandler(on_port_held, &held, 1, kFc1Port0, &cb),
              HBA_STATUS_OK);
    ASSERT_TRUE(send_driver_event(*lib, "0000:04:00.0", 3, 3));
    {
        std::unique_lock<std::mutex> lock(held.m);
        ASSERT_TRUE(held.cv.wait_for(lock, std::chrono::seconds(20), [&] { return held.entered; }));
    }
    std::thread remover([&] {
        EXPECT_EQ(hba.RemoveCallbackHandler(cb), HBA_STATUS_OK);
        held.removed = true;
    });
    // Give the removal every chance to return early, then let the call end.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    {
        std::lock_guard<std::mutex> lock(held.m);
        held.released = true;
        held.cv.notify_all();
    }
    remover.join();
    EXPECT_FALSE(held.removed_during_call) << "RemoveCallback returned while its callback ran";
}

TEST_F(SniaEvents, RegistrationsForAWwnOfNoFunctionAreRefused)
{
    PortEvents events;
    HBA_CALLBACKHANDLE cb = reinterpret_cast<HBA_CALLBACKHANDLE>(&events);
    EXPECT_EQ(hba.RegisterForAdapterPortEventsHandler(on_port, &events, 1, kUnknown, &cb),
              HBA_STATUS_ERROR_ILLEGAL_WWN);
    EXPECT_EQ(hba.RegisterForTargetEventsHandler(on_target, &events, 1, kUnknown, kUnknown, &cb, 1),
              HBA_STATUS_ERROR_ILLEGAL_WWN);
    EXPECT_EQ(cb, reinterpret_cast<HBA_CALLBACKHANDLE>(&events)) << "handle written";
    EXPECT_EQ(hba.RemoveCallbackHandler(cb), HBA_STATUS_ERROR) << "an unknown handle";

    // The other registrations are made and removed once.
    HBA_CALLBACKHANDLE target = nullptr, adapter = nullptr, any = nullptr;
    ASSERT_EQ(
        hba.RegisterForTargetEventsHandler(on_target, &events, 1, kFc1Port0, kUnknown, &target, 1),
        HBA_STATUS_OK);
    auto on_adapter = [](void *, HBA_WWN, HBA_UINT32) {};
    ASSERT_EQ(hba.RegisterForAdapterEventsHandler(on_adapter, &events, 1, &adapter), HBA_STATUS_OK);
    ASSERT_EQ(hba.RegisterForAdapterAddEventsHandler(on_adapter, &events, &any), HBA_STATUS_OK);
    for (HBA_CALLBACKHANDLE h : {target, adapter, any}) {
        EXPECT_EQ(hba.RemoveCallbackHandler(h), HBA_STATUS_OK);
        EXPECT_EQ(hba.RemoveCallbackHandler(h), HBA_STATUS_ERROR);
    }
}

TEST_F(SniaEvents, EventBufferKeepsPortOnlineAndOffline)
{
    // Adapter 3's first port: its events are fetched through the driver's
    // character device.
    const std::string pci = "0000:0a:00.1";
    const HBA_WWN port = wwn(0x20, 0, 0x0a, 0x7e, 0x51, 0, 3, 0);
    const uint32_t kAdapterCategory = 1, kPortCategory = 2;
    const uint32_t kSniaApp = 3;  // the queue of the HBA API library
    for (auto ev : {std::make_pair(kPortCategory, 1), std::make_pair(kAdapterCategory, 1),
                    std::make_pair(kPortCategory, 2)})
        ASSERT_TRUE(qvtsim::queue_event(lib->sim().root(), pci, kSniaApp,
                                        event_entry(*lib, pci, ev.first, ev.second)));
    HBA_EVENTINFO buf[100];
    memset(buf, 0xAA, sizeof buf);
    HBA_UINT32 count = 100;
    ASSERT_EQ(hba.GetEventBufferHandler(3, buf, &count), HBA_STATUS_OK);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(buf[0].EventCode, (HBA_UINT32)HBA_EVENT_PORT_ONLINE);
    EXPECT_EQ(buf[1].EventCode, (HBA_UINT32)HBA_EVENT_PORT_OFFLINE);
    HBA_PORTATTRIBUTES p;
    ASSERT_EQ(hba.GetPortAttributesByWWNHandler(0, port, &p), HBA_STATUS_OK);
    uint32_t fc_id;
    memcpy(&fc_id, &buf[0].Event, 4);
    EXPECT_EQ(fc_id, p.PortFcId);
    EXPECT_EQ(buf[2].EventCode, 0xAAAAAAAAu) << "written past the events";

    count = 100;
    ASSERT_EQ(hba.GetEventBufferHandler(3, buf, &count), HBA_STATUS_OK);
    EXPECT_EQ(count, 0u) << "the queue was drained";
    EXPECT_EQ(hba.GetEventBufferHandler(4, buf, &count), HBA_STATUS_ERROR_INVALID_HANDLE);
}

}  // namespace
}  // namespace snia_test
