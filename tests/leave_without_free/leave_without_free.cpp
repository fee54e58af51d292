// A client that starts a library's event delivery and leaves without freeing
// it, as many programs do: it loads the library with dlopen, starts it the
// way its users do, proves that the event thread delivers, and returns from
// main, with the library still loaded or after dlclose.
//
//   leave_without_free hbaapi|agent|common LIBRARY loaded|unloaded HOW
//   HOW: idle|busy|fork|forkbusy|stuck
//
// "hbaapi": HBA_RegisterLibraryV2 and the load call, as the common HBA API
// library does, then an adapter-add registration; "agent": init_hba_lib,
// the event callback and register_for_events, as the daemon does; "common":
// LIBRARY is the system's common HBA API library (its hba.conf naming ours),
// loaded and given an adapter-add, an adapter and a port registration, and
// "unloaded" there is its HBA_FreeLibrary with the registrations left in
// place, as a program that frees before it leaves does. "busy" leaves with
// an event being delivered to a callback that takes its time; "fork" forks
// first, and the copy, which has no event thread, leaves too; "forkbusy"
// forks while the callback takes its time; "stuck" leaves while a callback
// waits for a lock that the leaving thread holds. The simulated root comes
// from QVT_ROOT.
//
// The agent library also leaves while other threads are inside its calls
// (started as above, the event proven):
//
//   leave_without_free agent LIBRARY loaded calling       exit() from a thread
//   leave_without_free agent LIBRARY unloaded calling     events stopped, then
//                                                         dlclose under slow calls
//   leave_without_free agent LIBRARY loaded forking [N]   N forked children (4)
//                                                         each start and stop it
//                                                         (normal build only)
//   leave_without_free agent LIBRARY unloaded cycling [N]
//
// "cycling" repeats N times (20 by default) dlopen, start, an event, a check
// that the start found the same adapters, free_hba_lib and dlclose, then
// prints the descriptors and resident memory before and after. The counts
// are small for the test; run by hand with more (16 children, 200 cycles).
//
// Exit status 0 when the process ends normally; 2 for bad
// arguments, 3 when a step fails, 4 when a thread of the library still runs
// as the program's first exit handler (the last to run) is reached, 5 when
// the forked copy does not end with 0 in time, 6 when the cycles leave more
// than 16 descriptors open; killed by SIGALRM when it has not ended after a
// minute.
#include <dlfcn.h>
#include <time.h>

#include <hbaapi.h>
#include <vendorhbaapi.h>
#include <json/json.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// By its path, so that every program including this header finds it.
#include "../common/ChildExit.h"
#include "../common/OpenDescriptors.h"
#include "AgentCallbacks.h"
#include "qvt_aen_records.h"
#include "qvt_ids.h"
#include "sim_events.h"
#include "sim_control.h"
#include "sim_store.h"

namespace {

std::atomic<int> g_delivered{0};
std::atomic<pid_t> g_event_thread{0};  // the thread that called back
std::atomic<bool> g_slow{false};       // the callbacks take their time
std::atomic<bool> g_stuck{false};      // the callbacks wait for g_client_lock
std::mutex g_client_lock;              // the client's own lock
pid_t g_program = 0;                   // this process; not the forked copy

void delivered()
{
    g_event_thread = gettid();
    g_delivered++;
    if (g_slow)
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    if (g_stuck) {
        std::lock_guard<std::mutex> wait(g_client_lock);
    }
}

void on_adapter_add(void *, HBA_WWN, HBA_UINT32)
{
    delivered();
}

void on_agent_event(const char *)
{
    delivered();
}

void on_port_event(void *, HBA_WWN, HBA_UINT32, HBA_UINT32) {}

// Sends event `event` of class `category` of the function at `pci` to every
// listener of the root; true when one took it.
bool send_event(const std::string &root, const char *pci, uint32_t category, int32_t event)
{
    Json::Value state;
    qvtsim::Store store(root);
    qvt_aen_entry_t entry;
    std::string err;
    if (!store.snapshot(state) || !qvtsim::build_event(state, pci, category, event, {}, entry, err))
        return false;
    return qvtsim::send_event(root, qvtsim::event_message(entry, QVT_NL_VENDOR_ID)) > 0;
}

// Waits until `n` events were delivered; false after 30 s.
bool wait_delivered(int n)
{
    for (int i = 0; i < 3000 && g_delivered < n; i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return g_delivered >= n;
}

// Registered first, so it runs last of the program's exit handlers, after
// the libraries' and before the leak check of a sanitized build. The forked
// copy holds what the parent's threads had allocated when it was made (the
// data of a callback in progress among them), which no thread of the copy
// can free: the copy is judged by its exit status alone.
void end_copy_unchecked()
{
    if (getpid() != g_program)
        _exit(0);
}

// Registered before the library is loaded, so it runs after every exit
// handler and destructor of the library: by then its event thread has ended.
void check_no_thread_left()
{
    const std::string task = "/proc/self/task/" + std::to_string(g_event_thread.load());
    if (access(task.c_str(), F_OK) == 0) {
        fprintf(stderr, "the library's event thread still runs at exit\n");
        _exit(4);
    }
}

template <typename F>
F sym(void *lib, const char *name)
{
    return reinterpret_cast<F>(dlsym(lib, name));
}

// Loads the HBA API library and registers for adapter-add events.
bool start_hbaapi(void *lib)
{
    auto reg = sym<HBARegisterLibraryV2Func>(lib, "HBA_RegisterLibraryV2");
    HBA_ENTRYPOINTSV2 hba;
    memset(&hba, 0, sizeof hba);
    if (!reg || reg(&hba) != HBA_STATUS_OK || hba.LoadLibraryHandler() != HBA_STATUS_OK)
        return false;
    HBA_CALLBACKHANDLE handle = nullptr;
    return hba.RegisterForAdapterAddEventsHandler(on_adapter_add, nullptr, &handle) ==
           HBA_STATUS_OK;
}

// The system's common HBA API library as a program uses it.
struct CommonLibrary {
    decltype(&HBA_LoadLibrary) load;
    decltype(&HBA_FreeLibrary) free;
    decltype(&HBA_GetNumberOfAdapters) count;
    decltype(&HBA_GetAdapterName) name;
    decltype(&HBA_OpenAdapter) open;
    decltype(&HBA_GetAdapterPortAttributes) port;
    decltype(&HBA_RegisterForAdapterAddEvents) on_add;
    decltype(&HBA_RegisterForAdapterEvents) on_adapter;
    decltype(&HBA_RegisterForAdapterPortEvents) on_port;
};

CommonLibrary common_library(void *lib)
{
    return {
        sym<decltype(&HBA_LoadLibrary)>(lib, "HBA_LoadLibrary"),
        sym<decltype(&HBA_FreeLibrary)>(lib, "HBA_FreeLibrary"),
        sym<decltype(&HBA_GetNumberOfAdapters)>(lib, "HBA_GetNumberOfAdapters"),
        sym<decltype(&HBA_GetAdapterName)>(lib, "HBA_GetAdapterName"),
        sym<decltype(&HBA_OpenAdapter)>(lib, "HBA_OpenAdapter"),
        sym<decltype(&HBA_GetAdapterPortAttributes)>(lib, "HBA_GetAdapterPortAttributes"),
        sym<decltype(&HBA_RegisterForAdapterAddEvents)>(lib, "HBA_RegisterForAdapterAddEvents"),
        sym<decltype(&HBA_RegisterForAdapterEvents)>(lib, "HBA_RegisterForAdapterEvents"),
        sym<decltype(&HBA_RegisterForAdapterPortEvents)>(lib, "HBA_RegisterForAdapterPortEvents")};
}

// Loads the common library and registers for adapter-add events, for the
// first adapter's events and for the events of its first port.
bool start_common(void *lib)
{
    const CommonLibrary c = common_library(lib);
    if (!c.load || !c.free || !c.count || !c.name || !c.open || !c.port || !c.on_add ||
        !c.on_adapter || !c.on_port)
        return false;
    // The common library lists the adapters when it is asked their number.
    if (c.load() != HBA_STATUS_OK || c.count() == 0)
        return false;
    char name[256] = "";
    HBA_HANDLE adapter = c.name(0, name) == HBA_STATUS_OK ? c.open(name) : 0;
    HBA_PORTATTRIBUTES port;
    memset(&port, 0, sizeof port);
    if (adapter == 0 || c.port(adapter, 0, &port) != HBA_STATUS_OK)
        return false;
    HBA_CALLBACKHANDLE add = nullptr, events = nullptr, port_events = nullptr;
    return c.on_add(on_adapter_add, nullptr, &add) == HBA_STATUS_OK &&
           c.on_adapter(on_adapter_add, nullptr, adapter, &events) == HBA_STATUS_OK &&
           c.on_port(on_port_event, nullptr, adapter, port.PortWWN, &port_events) == HBA_STATUS_OK;
}

// Starts the agent library as the daemon does.
bool start_agent(void *lib)
{
    typedef Json::Value Entry(const Json::Value &);
    auto init = sym<Entry *>(lib, "init_hba_lib");
    auto reg = sym<Entry *>(lib, "register_for_events");
    auto set_cb = sym<void (*)(eventProcessingCallback *)>(lib, "registerEventProcessingCb");
    if (!init || !reg || !set_cb)
        return false;
    Json::Value app;
    app["appId"] = 1;
    if (init(app)["result"].asInt() != 0)
        return false;
    set_cb(on_agent_event);
    return reg(Json::Value(Json::objectValue))["result"].asInt() == 0;
}

// Waits up to 10 s for the forked copy; true when it ended with status 0.
bool forked_copy_ends(pid_t copy)
{
    bool stuck;
    int status = qvttest::child_exit_status(copy, 10, &stuck);
    if (stuck)
        fprintf(stderr, "the forked copy did not end\n");
    return status == 0;
}

// ---- The agent library while other threads are inside its calls -----------

typedef Json::Value Entry(const Json::Value &);

// A call the client makes: an entry point and its request.
struct Call {
    Entry *entry;
    Json::Value request;
};

// The port and adapter queries of the default topology: driver commands
// under the inventory's read guard.
std::vector<Call> driver_queries(void *lib)
{
    Json::Value port, adapter;
    port["wwn"] = "20:00:0A:7E:51:00:01:01";
    adapter["wwn"] = "10:00:0A:7E:51:00:01:00";
    return {{sym<Entry *>(lib, "getPortByWwn"), port}, {sym<Entry *>(lib, "getHbaByWwn"), adapter}};
}

// The adapter summary, a port the inventory does not have and the driver
// install status: what the library keeps (the inventory and its maps, the
// platform root) read, and no driver command (the simulator, which stands
// in for the drivers, is made neither for a fork nor for an exit under its
// commands).
std::vector<Call> kept_data_reads(void *lib)
{
    Json::Value unknownPort;
    unknownPort["wwn"] = "20:00:0A:7E:51:00:0F:0F";
    return {{sym<Entry *>(lib, "getGlobalInfo"), Json::Value()},
            {sym<Entry *>(lib, "getPortByWwn"), unknownPort},
            {sym<Entry *>(lib, "getDriverUpdateStatus"), Json::Value()}};
}

// Six threads that make `calls` over and over, in turn, until stopped;
// `inside` counts those that are in a call, `calling` those that have begun
// their first.
struct Callers {
    std::atomic<bool> stop{false};
    std::atomic<int> inside{0};
    std::atomic<int> calling{0};
    std::vector<std::thread> threads;

    explicit Callers(const std::vector<Call> &calls)
    {
        for (int i = 0; i < 6; i++)
            threads.emplace_back([this, calls, i] {
                for (size_t n = i; !stop; n++) {
                    const Call &call = calls[n % calls.size()];
                    inside++;
                    if (n == size_t(i))
                        calling++;
                    call.entry(call.request);
                    inside--;
                }
            });
    }
    ~Callers() { end(); }
    // Waits until every thread is inside a call at once (`together`: calls
    // made slow, so that they overlap) or has begun calling (quick calls, of
    // which six rarely overlap); false after 30 s.
    bool all_inside(bool together)
    {
        std::atomic<int> &count = together ? inside : calling;
        for (int i = 0; i < 30000 && count < 6; i++)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return count == 6;
    }
    void end()
    {
        stop = true;
        for (std::thread &t : threads)
            if (t.joinable())
                t.join();
    }
};

// "loaded calling": exit() from one more thread while six are inside calls
// that read what the library keeps.
// "unloaded calling": the calls made slow, events stopped (nothing of the
// library runs but the calls), dlclose while each thread is inside one.
int leave_while_calling(void *lib, const std::string &root, bool unload)
{
    auto unregister = sym<Entry *>(lib, "unregister_for_events");
    if (!unregister || (unload && !qvtsim::set_delay_ms(root, 40)))
        return 3;
    Callers callers(unload ? driver_queries(lib) : kept_data_reads(lib));
    if (!callers.all_inside(unload))
        return 3;
    if (!unload)
        std::thread([] { exit(0); }).join();  // the process ends in that thread
    callers.stop = true;  // each thread ends its call in progress, after the dlclose
    unregister(Json::Value());
    dlclose(lib);
    callers.end();
    return 0;
}

// "loaded forking": `children` forked one after another while six threads
// are inside calls, each starting and stopping the library.
int fork_while_calling(void *lib, int children)
{
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
    // The sanitizers' runtimes are not made for this: ThreadSanitizer runs no
    // thread in a child of a threaded process, and a child may inherit
    // AddressSanitizer's allocator locked by a thread it does not have.
    (void)lib;
    (void)children;
    printf("forking: not run in the sanitized builds\n");
    return 0;
#else
    Callers callers(kept_data_reads(lib));
    int status = callers.all_inside(false) ? 0 : 3;
    for (int i = 0; i < children && status == 0; i++) {
        pid_t child = fork();
        if (child == 0) {
            // Starts and stops the library as the daemon does; no exit
            // handler and no leak check, for the heap of the threads the
            // child does not have.
            auto free_lib = sym<int (*)()>(lib, "free_hba_lib");
            _exit(start_agent(lib) && free_lib && free_lib() == 0 ? 0 : 3);
        }
        if (child < 0 || !forked_copy_ends(child))
            status = child < 0 ? 3 : 5;
    }
    callers.end();
    return status;
#endif
}

long resident_kb()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    long kb = 0;
    while (status >> key && key != "VmRSS:")
        status.ignore(256, '\n');
    status >> kb;
    return kb;
}

// "unloaded cycling": `cycles` rounds of dlopen, start, event, free and
// dlclose; each start finds the adapters the first found.
int cycle_library(const char *path, const std::string &root, int cycles)
{
    const int fds = qvttest::open_descriptors();
    const long kb = resident_kb();
    int adapters = -1;
    for (int i = 0; i < cycles; i++) {
        void *lib = dlopen(path, RTLD_NOW | RTLD_LOCAL);
        auto info = lib ? sym<Entry *>(lib, "getGlobalInfo") : nullptr;
        auto free_lib = lib ? sym<int (*)()>(lib, "free_hba_lib") : nullptr;
        if (!info || !free_lib || !start_agent(lib) ||
            !send_event(root, "0000:04:00.0", QVT_AEN_CAT_IOC, QVT_IOC_AEN_HBGOOD) ||
            !wait_delivered(i + 1)) {
            fprintf(stderr, "cycle %d: the library did not start\n", i);
            return 3;
        }
        const int found = info(Json::Value())["numOfAdapters"].asInt();
        if (adapters < 0)
            adapters = found;
        if (found != adapters || free_lib() != 0) {
            fprintf(stderr, "cycle %d: %d adapters, %d at first\n", i, found, adapters);
            return 3;
        }
        dlclose(lib);
    }
    const int fdsAfter = qvttest::open_descriptors();
    printf("%d cycles: descriptors %d -> %d, resident memory %ld kB -> %ld kB\n", cycles, fds,
           fdsAfter, kb, resident_kb());
    return fdsAfter - fds > 16 ? 6 : 0;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 5 && argc != 6)
        return 2;
    const std::string kind = argv[1], where = argv[3], how = argv[4];
    const char *root = getenv("QVT_ROOT");
    const bool agentOnly = how == "calling" || how == "forking" || how == "cycling";
    if ((kind != "hbaapi" && kind != "agent" && kind != "common") ||
        (where != "loaded" && where != "unloaded") ||
        (how != "idle" && how != "busy" && how != "fork" && how != "forkbusy" && how != "stuck" &&
         !agentOnly) ||
        !root || (agentOnly && kind != "agent") ||
        (argc == 6 && how != "forking" && how != "cycling"))
        return 2;
    const int count = argc == 6 ? atoi(argv[5]) : how == "forking" ? 4 : 20;
    alarm(60);
    g_program = getpid();
    atexit(end_copy_unchecked);
    atexit(check_no_thread_left);
    if (how == "cycling")
        return cycle_library(argv[2], root, count);
    void *lib = dlopen(argv[2], RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        fprintf(stderr, "%s\n", dlerror());
        return 3;
    }
    const bool started = kind == "hbaapi"  ? start_hbaapi(lib)
                         : kind == "agent" ? start_agent(lib)
                                           : start_common(lib);
    if (!started) {
        fprintf(stderr, "the library did not start\n");
        return 3;
    }
    // An adapter's add event reaches the HBA API registration; the agent
    // turns a PCI function's event into event JSON.
    const uint32_t category = kind == "agent" ? QVT_AEN_CAT_IOC : QVT_AEN_CAT_ADAPTER;
    const int32_t event =
        kind == "agent" ? (int32_t)QVT_IOC_AEN_HBGOOD : (int32_t)QVT_ADAPTER_AEN_ADD;
    if (!send_event(root, "0000:04:00.0", category, event) || !wait_delivered(1)) {
        fprintf(stderr, "no event was delivered\n");
        return 3;
    }
    const int delivered_before = g_delivered;
    if (how == "busy" || how == "forkbusy" || how == "stuck") {
        g_slow = how != "stuck";
        if (how == "stuck") {
            g_client_lock.lock();  // held to the end: the callback waits for ever
            g_stuck = true;
        }
        if (!send_event(root, "0000:04:00.0", category, event))
            return 3;
        for (int i = 0; i < 3000 && g_delivered == delivered_before;
             i++)  // the thread in the callback
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (how == "stuck")
            g_event_thread = 0;  // it cannot end: the exit alone is judged
    }
    if (how == "calling")
        return leave_while_calling(lib, root, where == "unloaded");
    if (how == "forking")
        return fork_while_calling(lib, count);
    if (how == "fork" || how == "forkbusy") {
        pid_t copy = fork();
        if (copy < 0)
            return 3;
        if (copy > 0 && !forked_copy_ends(copy))
            return 5;
    }
    if (where == "unloaded") {
        if (kind == "common" && common_library(lib).free() != HBA_STATUS_OK)
            return 3;
        dlclose(lib);
    }
    return 0;
}
