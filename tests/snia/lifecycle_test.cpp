// The library freed and loaded again while other threads call in (the way a
// client sees adapters added since its load), and loaded in a forked
// client's child.
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "../common/ChildExit.h"
#include "qvt_aen_records.h"
#include "qvt_ids.h"
#include "qvt_port_records.h"
#include "sim_events.h"
#include "snia_fixture.h"
#include "wmxfc_hbaapi.h"

namespace snia_test {
namespace {

using SniaLifecycle = SniaClient;

// One kind of call a client thread makes over and over: its status must be
// success or the one the call gives when the adapters are gone.
struct Caller {
    const char *name;
    HBA_STATUS stale;
    std::function<HBA_STATUS(HBA_ENTRYPOINTSV2 &)> call;
};

void no_port_event(void *, HBA_WWN, HBA_UINT32, HBA_UINT32) {}

const Caller kCallers[] = {
    {"GetAdapterName", HBA_STATUS_ERROR_ILLEGAL_INDEX,
     [](HBA_ENTRYPOINTSV2 &hba) {
         char name[256];
         HBA_STATUS st = hba.GetAdapterNameHandler(0, name);
         EXPECT_TRUE(st != HBA_STATUS_OK || std::string(name) == "lab-fc-1") << name;
         const HBA_UINT32 count = hba.GetNumberOfAdaptersHandler();
         EXPECT_TRUE(count == 0 || count == 5) << count;
         return st;
     }},
    {"GetAdapterAttributes", HBA_STATUS_ERROR,
     [](HBA_ENTRYPOINTSV2 &hba) {
         HBA_ADAPTERATTRIBUTES attr;
         return hba.GetAdapterAttributesHandler(1, &attr);
     }},
    {"GetAdapterPortAttributes", HBA_STATUS_ERROR_INVALID_HANDLE,
     [](HBA_ENTRYPOINTSV2 &hba) {
         HBA_PORTATTRIBUTES attr;
         return hba.GetAdapterPortAttributesHandler(1, 0, &attr);
     }},
    {"GetPortStatistics", HBA_STATUS_ERROR_INVALID_HANDLE,
     [](HBA_ENTRYPOINTSV2 &hba) {
         HBA_PORTSTATISTICS stats;
         return hba.GetPortStatisticsHandler(1, 0, &stats);
     }},
    {"ScsiReportLUNsV2", HBA_STATUS_ERROR_ILLEGAL_WWN,
     [](HBA_ENTRYPOINTSV2 &hba) {
         const HBA_WWN target = wwn(0x50, 0x0a, 0x7e, 0x51, 0xaa, 0, 1, 1);
         uint8_t rsp[64], sense[32];
         HBA_UINT32 rsp_size = sizeof rsp, sense_size = sizeof sense;
         HBA_UINT8 status = 0xFF;
         return hba.ScsiReportLUNsV2Handler(1, kFc1Port0, target, rsp, &rsp_size, &status, sense,
                                            &sense_size);
     }},
    {"PortEventsRegisteredAndRemoved", HBA_STATUS_ERROR_ILLEGAL_WWN,
     [](HBA_ENTRYPOINTSV2 &hba) {
         HBA_CALLBACKHANDLE cb = nullptr;
         HBA_STATUS st =
             hba.RegisterForAdapterPortEventsHandler(no_port_event, nullptr, 1, kFc1Port0, &cb);
         if (st == HBA_STATUS_OK) {
             EXPECT_EQ(hba.RemoveCallbackHandler(cb), HBA_STATUS_OK);
         }
         return st;
     }},
};

// Six threads call while a seventh frees and loads the library again, for a
// second, with commands slow enough that calls span the frees. Every call
// answers, with its result or the error of an adapter that is gone; the
// sanitized build checks that none touches freed records. Once the last
// load is freed the library counts no adapter.
TEST_F(SniaLifecycle, FreeAndLoadAgainWhileSixThreadsCall)
{
    ASSERT_TRUE(qvtsim::set_delay_ms(lib->sim().root(), 1));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    std::atomic<bool> refreshing{true};
    std::vector<std::thread> threads;
    for (const Caller &c : kCallers) {
        threads.emplace_back([&, c] {
            do {
                HBA_STATUS st = c.call(hba);
                EXPECT_TRUE(st == HBA_STATUS_OK || st == c.stale) << c.name << ": " << st;
            } while (refreshing && !testing::Test::HasFailure());
        });
    }
    int refreshes = 0;
    while (std::chrono::steady_clock::now() < end && !HasFailure()) {
        EXPECT_EQ(hba.FreeLibraryHandler(), HBA_STATUS_OK);
        testing::internal::CaptureStderr();  // calls that find no adapter say so
        EXPECT_EQ(hba.LoadLibraryHandler(), HBA_STATUS_OK);
        testing::internal::GetCapturedStderr();
        refreshes++;
    }
    refreshing = false;
    for (std::thread &t : threads)
        t.join();
    EXPECT_GT(refreshes, 1);
    ASSERT_EQ(hba.FreeLibraryHandler(), HBA_STATUS_OK);
    loaded = false;
    EXPECT_EQ(hba.GetNumberOfAdaptersHandler(), 0u);
}

std::atomic<int> g_adds{0};

void count_add(void *, HBA_WWN, HBA_UINT32)
{
    g_adds++;
}

// Whether an adapter's add event sent now reaches a registration made for
// it, within 20 s; the registration is removed again.
bool adapter_add_arrives(HBA_ENTRYPOINTSV2 &hba, const Library &lib)
{
    HBA_CALLBACKHANDLE cb = nullptr;
    if (hba.RegisterForAdapterAddEventsHandler(count_add, nullptr, &cb) != HBA_STATUS_OK)
        return false;
    const int before = g_adds;
    bool arrived = send_driver_event(lib, "0000:04:00.0", QVT_AEN_CAT_ADAPTER, QVT_ADAPTER_AEN_ADD);
    for (int i = 0; arrived && i < 2000 && g_adds == before; i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    arrived = arrived && g_adds > before;
    return hba.RemoveCallbackHandler(cb) == HBA_STATUS_OK && arrived;
}

// ---- A free waiting for an event callback that loads or frees -------------

// An adapter-add callback that, at its first call, waits until another
// thread has begun its free, gives that free time to reach its wait for
// this very callback, and then makes its own start and end calls.
struct CallbackDuringFree {
    std::function<void()> calls;
    std::mutex m;
    std::condition_variable cv;
    bool entered = false, freeing = false, done = false, freed = false;

    // Waits up to 20 s for `what` under the lock; false when it did not come.
    template <class Pred>
    bool wait_for(Pred what)
    {
        std::unique_lock<std::mutex> lock(m);
        return cv.wait_for(lock, std::chrono::seconds(20), what);
    }
    void set(bool CallbackDuringFree::*flag)
    {
        std::lock_guard<std::mutex> lock(m);
        this->*flag = true;
        cv.notify_all();
    }
};

void calls_during_free(void *u, HBA_WWN, HBA_UINT32)
{
    auto *c = static_cast<CallbackDuringFree *>(u);
    {
        std::lock_guard<std::mutex> lock(c->m);
        if (c->entered)
            return;
        c->entered = true;
        c->cv.notify_all();
    }
    if (c->wait_for([c] { return c->freeing; })) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        c->calls();
    }
    c->set(&CallbackDuringFree::done);
}

// Two threads that wait for each other cannot be ended: the program ends
// here, with the failure said.
void end_if_stuck(bool finished, const char *what)
{
    if (finished)
        return;
    ADD_FAILURE() << what << " never returned: the free and the callback wait for each other";
    fflush(stdout);
    _exit(1);
}

// The last free, on its own thread, while the event thread is inside a
// callback that frees, loads or both, through either interface: the free
// and the callback both return, and events reach a callback after a final
// load.
TEST_F(SniaLifecycle, LastFreeWhileACallbackLoadsOrFrees)
{
    auto oem_load = lib->sym<decltype(&WMXFC_LoadLibrary)>("WMXFC_LoadLibrary");
    auto oem_free = lib->sym<decltype(&WMXFC_FreeLibrary)>("WMXFC_FreeLibrary");
    ASSERT_TRUE(oem_load && oem_free);
    HBA_ENTRYPOINTSV2 &t = hba;
    const struct {
        const char *what;
        std::function<void()> calls;
        bool leaves_loaded;
    } cases[] = {
        {"frees and loads again",
         [&t] {
             EXPECT_EQ(t.FreeLibraryHandler(), HBA_STATUS_OK);
             EXPECT_EQ(t.LoadLibraryHandler(), HBA_STATUS_OK);
         },
         true},
        {"frees", [&t] { EXPECT_EQ(t.FreeLibraryHandler(), HBA_STATUS_OK); }, false},
        {"loads", [&t] { EXPECT_EQ(t.LoadLibraryHandler(), HBA_STATUS_OK); }, true},
        {"loads and frees the OEM interface",
         [&] {
             EXPECT_EQ(oem_load(), HBA_STATUS_OK);
             EXPECT_EQ(oem_free(), HBA_STATUS_OK);
         },
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        CallbackDuringFree during;
        during.calls = c.calls;
        HBA_CALLBACKHANDLE cb = nullptr;
        ASSERT_EQ(hba.RegisterForAdapterAddEventsHandler(calls_during_free, &during, &cb),
                  HBA_STATUS_OK);
        ASSERT_TRUE(
            send_driver_event(*lib, "0000:04:00.0", QVT_AEN_CAT_ADAPTER, QVT_ADAPTER_AEN_ADD));
        ASSERT_TRUE(during.wait_for([&] { return during.entered; }));
        std::thread freeing([&] {
            during.set(&CallbackDuringFree::freeing);
            EXPECT_EQ(hba.FreeLibraryHandler(), HBA_STATUS_OK);
            during.set(&CallbackDuringFree::freed);
        });
        end_if_stuck(during.wait_for([&] { return during.done && during.freed; }),
                     "the free or the callback");
        freeing.join();
        EXPECT_EQ(hba.RemoveCallbackHandler(cb), HBA_STATUS_OK);

        if (c.leaves_loaded) {
            EXPECT_EQ(hba.FreeLibraryHandler(), HBA_STATUS_OK);
        }
        EXPECT_EQ(hba.GetNumberOfAdaptersHandler(), 0u);
        ASSERT_EQ(hba.LoadLibraryHandler(), HBA_STATUS_OK);
        EXPECT_TRUE(adapter_add_arrives(hba, *lib)) << "no event after the final load";
    }
}

// ---- A forked client's child ----------------------------------------------

// An adapter-add callback that holds its call until released.
struct HeldAdd {
    std::mutex m;
    std::condition_variable cv;
    bool entered = false, released = false;
};
HeldAdd g_held;

void held_add(void *, HBA_WWN, HBA_UINT32)
{
    std::unique_lock<std::mutex> lock(g_held.m);
    g_held.entered = true;
    g_held.cv.notify_all();
    g_held.cv.wait(lock, [] { return g_held.released; });
}

void release_held_add()
{
    std::lock_guard<std::mutex> lock(g_held.m);
    g_held.released = true;
    g_held.cv.notify_all();
}

bool send_adapter_add(const Library &lib)
{
    qvt_aen_entry_t e{};
    std::string err;
    bool built = false;
    qvtsim::update_state(lib.sim().root(), [&](Json::Value &s) {
        built = qvtsim::build_event(s, "0000:04:00.0", QVT_AEN_CAT_ADAPTER, QVT_ADAPTER_AEN_ADD, {},
                                    e, err);
        return false;
    });
    return built &&
           qvtsim::send_event(lib.sim().root(), qvtsim::event_message(e, QVT_NL_VENDOR_ID)) > 0;
}

// The child's part: removes the parent's registration (`inherited`, may be
// null), loads when `load` says so, registers for adapter-add events and
// sees one delivered. Never returns; exit status 0 when all of that held,
// else the failed step.
[[noreturn]] void child_gets_events(HBA_ENTRYPOINTSV2 &hba, const Library &lib,
                                    HBA_CALLBACKHANDLE inherited, bool load)
{
    if (inherited && hba.RemoveCallbackHandler(inherited) != HBA_STATUS_OK)
        _exit(10);
    if (load && hba.LoadLibraryHandler() != HBA_STATUS_OK)
        _exit(11);
    HBA_CALLBACKHANDLE cb = nullptr;
    if (hba.RegisterForAdapterAddEventsHandler(count_add, nullptr, &cb) != HBA_STATUS_OK)
        _exit(12);
    const int before = g_adds;
    if (!send_adapter_add(lib))
        _exit(13);
    for (int i = 0; i < 500 && g_adds == before; i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    _exit(g_adds > before ? 0 : 14);
}

// A child of a loaded client registers and gets events: with the parent
// idle, the child loading again or not (the common HBA API library, loaded
// already, would not load its vendor libraries again), and with the
// parent's threads inside the library at the fork (the event thread in a
// callback, a free waiting for it, a call reading the adapters), whose
// locks and calls the child must not inherit.
TEST_F(SniaLifecycle, ForkedChildGetsEvents)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "ThreadSanitizer stops a child that starts threads after a threaded fork";
#endif
    const struct {
        const char *what;
        bool busy, child_loads;
    } cases[] = {{"parent idle, child loads", false, true},
                 {"parent idle, child registers only", false, false},
                 {"parent busy in the library, child loads", true, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const bool busy = c.busy;
        if (!loaded) {
            ASSERT_EQ(hba.LoadLibraryHandler(), HBA_STATUS_OK);
            loaded = true;
        }
        HBA_CALLBACKHANDLE held = nullptr;
        std::thread freeing, reading;
        if (busy) {
            g_held.entered = g_held.released = false;
            ASSERT_EQ(hba.RegisterForAdapterAddEventsHandler(held_add, nullptr, &held),
                      HBA_STATUS_OK);
            ASSERT_TRUE(send_adapter_add(*lib));
            {
                std::unique_lock<std::mutex> lock(g_held.m);
                ASSERT_TRUE(g_held.cv.wait_for(lock, std::chrono::seconds(20),
                                               [] { return g_held.entered; }));
            }
            const std::string &root = lib->sim().root();
            ASSERT_TRUE(qvtsim::set_command_delay_ms(root, QVT_IOCMD_PORT_GET_STATS, 1000));
            ASSERT_TRUE(qvtsim::set_journal_enabled(root, true));
            reading = std::thread([&] {
                HBA_PORTSTATISTICS stats;
                EXPECT_EQ(hba.GetPortStatisticsHandler(1, 0, &stats), HBA_STATUS_OK);
            });
            // The call waits out the command's delay, past the simulator's
            // own locks, which a fork would copy as they are.
            bool in_delay = false;
            for (int i = 0; i < 2000 && !in_delay; i++) {
                for (const qvtsim::JournalEntry &e : qvtsim::read_journal(root))
                    in_delay = in_delay || e.code == QVT_IOCMD_PORT_GET_STATS;
                if (!in_delay)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            EXPECT_TRUE(in_delay);
            freeing = std::thread([&] { EXPECT_EQ(hba.FreeLibraryHandler(), HBA_STATUS_OK); });
            loaded = false;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        } else {
            // The event thread past its start: a thread starting up at the
            // fork may hold the sanitizer allocator's lock, which the child
            // would then wait for for ever.
            ASSERT_TRUE(adapter_add_arrives(hba, *lib));
        }
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            child_gets_events(hba, *lib, held, c.child_loads);
        if (busy) {
            release_held_add();
            reading.join();
            freeing.join();
            EXPECT_EQ(hba.RemoveCallbackHandler(held), HBA_STATUS_OK);
        }
        EXPECT_EQ(qvttest::child_exit_status(child, 20), 0);
    }
}

}  // namespace
}  // namespace snia_test
