// Load and free of the HBA API library. The SNIA and the OEM interface share
// one adapter list: each load is counted, the first load of either scans the
// adapters, the last free of both releases them, and event delivery runs
// from the first SNIA load to the last SNIA free. So a client that loads
// twice starts nothing twice, and one interface's free never pulls the
// adapters from under the other.
#include <stdio.h>

#include <atomic>
#include <mutex>

#include "qvtl_aen.h"
#include "qvtl_platform.h"
#include "qvtl_snia.h"

namespace {

std::mutex g_load_lock;  // serialises scans and frees
unsigned g_snia_loads = 0;
unsigned g_oem_loads = 0;
std::atomic<HBA_UINT32> g_adapter_count{0};

// Releases the adapters once no load of either interface is left.
void release_if_unused()
{
    if (g_snia_loads == 0 && g_oem_loads == 0) {
        qvtl_adapter_free();
        qvtl_libexit();
    }
}

// Runs when the library is unloaded (dlclose, or the end of the process).
// Once every load has been freed nothing of it runs any more, so the platform
// it attached goes, with the platform library loaded for it; a later load of
// this library in the same process attaches afresh. While a load is still
// open its event thread may be using the platform, which then stays.
__attribute__((destructor)) void release_platform_at_unload()
{
    std::lock_guard<std::mutex> hold(g_load_lock);
    if (g_snia_loads == 0 && g_oem_loads == 0)
        qvtl_platform_release();
}

}  // namespace

int qvtl_adapter_get_init(void)
{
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

HBA_STATUS qvtl_snia_free(void)
{
    std::lock_guard<std::mutex> hold(g_load_lock);
    if (g_snia_loads == 0)
        return HBA_STATUS_OK;
    if (--g_snia_loads == 0)
        qvtl_aen_exit();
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
