// A client that starts a library's event delivery and leaves without freeing
// it, as many programs do: it loads the library with dlopen, starts it the
// way its users do, proves that the event thread delivers, and returns from
// main, with the library still loaded or after dlclose.
//
//   leave_without_free hbaapi|agent LIBRARY loaded|unloaded idle|busy|fork
//
// "hbaapi": HBA_RegisterLibraryV2 and the load call, as the common HBA API
// library does, then an adapter-add registration; "agent": init_hba_lib,
// the event callback and register_for_events, as the daemon does. "busy"
// leaves with an event being delivered to a callback that takes its time;
// "fork" forks first, and the copy, which has no event thread, leaves too.
// The simulated root comes from QVT_ROOT. Exit status 0 when the process
// ends normally; 2 for bad arguments, 3 when a step fails, 4 when a thread
// of the library still runs as the program's first exit handler (the last
// to run) is reached, 5 when the forked copy does not end with 0 in time.
#include <dlfcn.h>
#include <signal.h>
#include <sys/wait.h>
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
#include <string>
#include <thread>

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

void delivered()
{
    g_event_thread = gettid();
    g_delivered++;
    if (g_slow)
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
}

void on_adapter_add(void *, HBA_WWN, HBA_UINT32)
{
    delivered();
}

void on_agent_event(const char *)
{
    delivered();
}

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
    for (int i = 0; i < 1000; i++) {
        int status = 0;
        if (waitpid(copy, &status, WNOHANG) == copy)
            return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    fprintf(stderr, "the forked copy did not end\n");
    kill(copy, SIGKILL);
    waitpid(copy, nullptr, 0);
    return false;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 5)
        return 2;
    const std::string kind = argv[1], where = argv[3], how = argv[4];
    const char *root = getenv("QVT_ROOT");
    if ((kind != "hbaapi" && kind != "agent") || (where != "loaded" && where != "unloaded") ||
        (how != "idle" && how != "busy" && how != "fork") || !root)
        return 2;
    atexit(check_no_thread_left);
    void *lib = dlopen(argv[2], RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        fprintf(stderr, "%s\n", dlerror());
        return 3;
    }
    if (!(kind == "hbaapi" ? start_hbaapi(lib) : start_agent(lib))) {
        fprintf(stderr, "the library did not start\n");
        return 3;
    }
    // An adapter's add event reaches the HBA API registration; the agent
    // turns a PCI function's event into event JSON.
    const uint32_t category = kind == "hbaapi" ? QVT_AEN_CAT_ADAPTER : QVT_AEN_CAT_IOC;
    const int32_t event =
        kind == "hbaapi" ? (int32_t)QVT_ADAPTER_AEN_ADD : (int32_t)QVT_IOC_AEN_HBGOOD;
    if (!send_event(root, "0000:04:00.0", category, event) || !wait_delivered(1)) {
        fprintf(stderr, "no event was delivered\n");
        return 3;
    }
    if (how == "busy") {
        g_slow = true;
        if (!send_event(root, "0000:04:00.0", category, event))
            return 3;
        for (int i = 0; i < 3000 && g_delivered < 2; i++)  // the thread in the callback
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (how == "fork") {
        pid_t copy = fork();
        if (copy < 0)
            return 3;
        if (copy > 0 && !forked_copy_ends(copy))
            return 5;
    }
    if (where == "unloaded")
        dlclose(lib);
    return 0;
}
