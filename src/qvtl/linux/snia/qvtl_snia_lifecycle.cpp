// Load and free of the HBA API library. The SNIA and the OEM interface share
// one adapter list: each load is counted, the first load of either scans the
// adapters, the last free of both releases them, and event delivery runs
// from the first SNIA load to the last SNIA free. So a client that loads
// twice starts nothing twice, and one interface's free never pulls the
// adapters from under the other. Loads and frees may be made from an event
// callback, also while another thread's free waits for that callback.
//
// The vendor functions may run on any thread beside a load or free: each
// holds the records' read guard for its whole call, and the scan and the
// release take the write side. The library is never unloaded (it is linked
// so that dlclose leaves it mapped): the common HBA API library removes the
// callbacks it still holds after it has freed and closed this library.
#include <assert.h>
#include <pthread.h>
#include <stdio.h>

#include <atomic>
#include <mutex>
#include <new>

#include "qvtl_aen.h"
#include "qvtl_platform.h"
#include "qvtl_records_guard.h"
#include "qvtl_snia.h"

namespace {

// Serialises loads, frees and scans. Never held while waiting for the event
// thread to end: a callback of that thread may load or free.
std::mutex g_load_lock;
unsigned g_snia_loads = 0;
unsigned g_oem_loads = 0;
// Last SNIA frees waiting for the event thread they stopped: the adapters
// stay until the last of them has seen its thread end.
unsigned g_frees_waiting = 0;
std::atomic<HBA_UINT32> g_adapter_count{0};

// Releases the adapters once no load of either interface is left and no
// free waits for an event thread, when no call is reading them any more;
// the count goes to 0 with them. Nothing of the library runs after that, so
// the platform goes too, with the platform library loaded for it, and a
// later load attaches afresh; but an event thread still on its way out
// (freed from its own callback) may use it, and then it stays. The caller
// holds the load lock.
void release_if_unused()
{
    if (g_snia_loads != 0 || g_oem_loads != 0 || g_frees_waiting != 0)
        return;
    qvtl_records_write_guard records;
    qvtl_adapter_free();
    g_adapter_count = 0;
    qvtl_libexit();
    if (qvtl_aen_idle())
        qvtl_platform_release();
}

// Set in a fork's child of a loaded client: the child has no event thread
// (only the forking thread is copied) until its first load or registration.
std::atomic<bool> g_child_without_delivery{false};

// A fork's child gets the load lock free and no free waiting for an event
// thread: the threads that held it or waited, if any, are not in the child.
void forget_in_child()
{
    new (&g_load_lock) std::mutex;
    g_frees_waiting = 0;
    g_child_without_delivery = g_snia_loads > 0;
}
[[maybe_unused]] const int g_fork_hook = pthread_atfork(nullptr, nullptr, forget_in_child);

}  // namespace

int qvtl_adapter_get_init(void)
{
    qvtl_records_write_guard records;
    int count = qvtl_adapter_scan();
    if (count > 0)
        g_adapter_count = (HBA_UINT32)count;
    else
        fprintf(stderr, "No Adapter Found!\n");
    return count;
}

HBA_UINT32 qvtl_adapter_get_number(void)
{
    return g_adapter_count;
}

HBA_STATUS qvtl_snia_load(void)
{
    std::lock_guard<std::mutex> hold(g_load_lock);
    if (g_snia_loads > 0) {
        g_snia_loads++;
        qvtl_snia_resume_events();
        return HBA_STATUS_OK;
    }
    qvt_status_t st = qvtl_libinit(qvt_aen_app_snia);
    if (st != QVT_STATUS_OK)
        fprintf(stderr, "config file is open by other process. Try later\n");
    if (g_oem_loads == 0)
        qvtl_adapter_get_init();
    qvtl_aen_init();  // a failed start is not reported
    g_snia_loads = 1;
    return (HBA_STATUS)st;
}

void qvtl_snia_resume_events(void)
{
    if (g_child_without_delivery.exchange(false))
        qvtl_aen_init();
}

HBA_STATUS qvtl_snia_free(void)
{
    std::unique_lock<std::mutex> hold(g_load_lock);
    if (g_snia_loads == 0 || --g_snia_loads != 0)
        return HBA_STATUS_OK;
    // The event thread may be inside a callback that loads or frees: it is
    // waited for with the load lock let go, and whatever load or free it
    // makes meanwhile finds the count at 0 already.
    const qvtl_aen_stopped_t stopped = qvtl_aen_stop();
    g_frees_waiting++;
    hold.unlock();
    qvtl_aen_join(stopped);
    hold.lock();
    assert(g_frees_waiting > 0);
    g_frees_waiting--;
    release_if_unused();
    return HBA_STATUS_OK;
}

HBA_STATUS qvtl_oem_load(void)
{
    std::lock_guard<std::mutex> hold(g_load_lock);
    if (g_snia_loads == 0 && g_oem_loads == 0)
        qvtl_adapter_get_init();
    g_oem_loads++;
    return HBA_STATUS_OK;
}

HBA_STATUS qvtl_oem_free(void)
{
    std::lock_guard<std::mutex> hold(g_load_lock);
    if (g_oem_loads == 0)
        return HBA_STATUS_OK;
    g_oem_loads--;
    release_if_unused();
    return HBA_STATUS_OK;
}

HBA_UINT32 qvtl_vendor_lib_get_attributes(HBA_LIBRARYATTRIBUTES *attributes)
{
    if (!attributes)
        return 1;
    memset(attributes, 0, sizeof *attributes);  // final 0, empty LibPath, zero build_date
    snprintf(attributes->VName, sizeof attributes->VName, "%s", "Calvora");
    snprintf(attributes->VVersion, sizeof attributes->VVersion, "%s", "Version 1.0");
    return 1;
}
