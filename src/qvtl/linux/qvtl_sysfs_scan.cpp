// The PCI function map: the functions bound to each driver, read from the
// drivers' sysfs directories in directory order.
#include <regex.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "qvtl_discovery_state.h"
#include "qvtl_platform.h"
#include "qvtl_status.h"
#include "qvtl_context.h"

#define QVTL_FC_DRIVER_DIR "/sys/bus/pci/drivers/qvt"
#define QVTL_ETH_DRIVER_DIR "/sys/bus/pci/drivers/rzn"

namespace {

// The SCSI host number of an FC function: the digits after the first four
// characters of the first entry of its directory whose name contains "host".
// Returns 1 and sets *host when found, 0 when there is none, -1 when the
// directory cannot be opened.
int function_host(const char *pci_name, int *host)
{
    char path[512];
    snprintf(path, sizeof path, "%s/%s", QVTL_FC_DRIVER_DIR, pci_name);
    void *dir = qvtl_pf_opendir(path);
    if (!dir)
        return -1;
    qvt_platform_dirent_t ent;
    int found = 0;
    while (qvtl_pf_readdir(dir, &ent) == 1) {
        if (strstr(ent.name, "host")) {
            *host = strlen(ent.name) > 4 ? atoi(ent.name + 4) : 0;
            found = 1;
            break;
        }
    }
    qvtl_pf_closedir(dir);
    return found;
}

}  // namespace

// Adds this driver's functions to the map, FC functions first. Returns
// QVT_STATUS_OK, QVT_STATUS_NO_DRIVER when the driver's directory is missing,
// or QVT_STATUS_FAILED; entries added before a failure stay.
qvt_status_t qvtl_sysfs_scan(qvt_ioc_type_t type)
{
    qvtl_discovery_state &d = qvtl_ctx().discovery;
    bool fc = (type != QVT_IOC_TYPE_LL);
    regex_t re;
    if (regcomp(&re, "[a-f0-9]{4}:[a-f0-9]{2}:[a-f0-9]{2}.[a-f0-9]", REG_EXTENDED | REG_NOSUB) != 0)
        return QVT_STATUS_FAILED;

    void *dir = qvtl_pf_opendir(fc ? QVTL_FC_DRIVER_DIR : QVTL_ETH_DRIVER_DIR);
    if (!dir) {
        regfree(&re);
        return QVT_STATUS_NO_DRIVER;
    }
    qvt_status_t st = QVT_STATUS_OK;
    qvt_platform_dirent_t ent;
    while (d.map_count < QVTL_MAX_PCI_FUNCS) {
        int r = qvtl_pf_readdir(dir, &ent);
        if (r < 0)
            st = QVT_STATUS_FAILED;
        if (r <= 0)
            break;
        if (regexec(&re, ent.name, 0, nullptr, 0) != 0)
            continue;
        qvtl_pci_host_map_t &m = d.map[d.map_count];
        memset(&m, 0, sizeof m);
        snprintf(m.pci_name, sizeof m.pci_name, "%.127s", ent.name);
        if (fc) {
            int host = 0;
            int r2 = function_host(m.pci_name, &host);
            if (r2 < 0) {
                st = QVT_STATUS_FAILED;
                break;
            }
            if (r2 == 0)
                continue;  // no SCSI host: the next function takes this index
            m.host_num = host;
            m.instance = d.map_count;
            d.map_count++;
            d.qvt_inst_cnt++;
        } else {
            m.host_num = 0;
            m.instance = d.map_count - d.qvt_inst_cnt;
            d.map_count++;
        }
    }
    qvtl_pf_closedir(dir);
    regfree(&re);
    return st;
}

int qvtl_pci_map_count(void)
{
    return qvtl_ctx().discovery.map_count;
}

const qvtl_pci_host_map_t *qvtl_pci_map_entry(int index)
{
    if (index < 0 || index >= qvtl_ctx().discovery.map_count)
        return nullptr;
    return &qvtl_ctx().discovery.map[index];
}
