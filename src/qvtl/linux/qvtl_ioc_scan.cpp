// The global IOC list: one handle per PCI function of both drivers, each
// identified by the IOC-information command.
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include "qvt_ioc_records.h"
#include "qvtl_discovery.h"
#include "qvtl_discovery_state.h"
#include "qvtl_ioc.h"
#include "qvtl_platform.h"
#include "qvtl_status.h"
#include "qvtl_context.h"

namespace {

// Builds the global list of handles, one per PCI function, in the shared discovery state.
// qvtl_ioc_scan drops the old descriptors and list, then runs qvtl_ioc_scan_cna for the FC
// functions and after that for the Ethernet ones. Each pass has the sysfs scan fill its part of
// the map, queries every entry there through a temporary handle and appends a lasting handle made
// from the reply. The FC pass must come first, since the Ethernet entries start at the index where
// the FC ones end.
bool node_exists(const char *path)
{
    struct stat st;
    return qvtl_pf_stat(path, &st) == 0;
}

// The command device of an FC function: its bsg node, else its fc_host node,
// else the FC driver's character device.
void fc_device_path(int host, char *out, size_t len)
{
    snprintf(out, len, "/dev/bsg/fc_host%d", host);
    if (node_exists(out))
        return;
    snprintf(out, len, "/dev/fc_host%d", host);
    if (node_exists(out))
        return;
    snprintf(out, len, "%s", "/dev/qvt");
}

// Each listed handle carries a copy of this descriptor number, so the copies are reset too;
// otherwise they could later name an unrelated file that reuses the number.
void close_ipfc(qvtl_discovery_state &d)
{
    if (d.ipfc_fd >= 0)
        qvtl_pf_close(d.ipfc_fd);
    d.ipfc_fd = -1;
    for (qvtl_t *h = d.ioc_list; h; h = h->next)
        h->ipfc_fd = -1;
}

// The append helper needs an existing head, so the first handle becomes the head directly.
void append_ioc(qvtl_discovery_state &d, qvtl_t *h)
{
    if (!d.ioc_list)
        d.ioc_list = h;
    else
        qvtl_list_append(d.ioc_list, h, e_ic);
}

}  // namespace

int qvtl_ioc_scan_cna(qvt_ioc_type_t type)
{
    qvtl_discovery_state &d = qvtl_ctx().discovery;
    // Any type other than LL is scanned as FC.
    bool fc = (type != QVT_IOC_TYPE_LL);

    qvtl_pf_mount_debugfs();
    qvt_status_t st = qvtl_sysfs_scan(fc ? QVT_IOC_TYPE_FC : QVT_IOC_TYPE_LL);
    if (st != QVT_STATUS_OK) {
        qvtl_set_last_error(st);
        return -1;
    }
    if (fc) {
        // A failed open is tolerated here and the handles just carry the negative value, whereas
        // the Ethernet pass sends its commands on its node and cannot go on without it.
        d.ipfc_fd = qvtl_pf_open("/dev/qvtipfc", O_RDWR);
    } else {
        d.eth_fd = qvtl_pf_open("/dev/rzn", O_RDWR);
        if (d.eth_fd < 0) {
            qvtl_set_last_error(QVT_STATUS_NO_DRIVER);
            return -1;
        }
    }

    // With 2 FC and 3 Ethernet functions, the FC pass covers map entries 0 and 1, the Ethernet
    // pass 2 to 4, and they return 2 and 3.
    int first = fc ? 0 : d.qvt_inst_cnt;
    int last = fc ? d.qvt_inst_cnt : d.map_count;
    for (int i = first; i < last; i++) {
        const qvtl_pci_host_map_t &m = d.map[i];
        // This handle only carries the query; the instance and host of the listed one come from
        // the driver's reply.
        qvtl_t tmp;
        memset(&tmp, 0, sizeof tmp);
        tmp.ioc_type = type;
        tmp.fd = fc ? -1 : d.eth_fd;
        tmp.sg_fd = -1;
        tmp.ipfc_fd = d.ipfc_fd;
        tmp.host = (uint32_t)m.host_num;
        tmp.instance = m.instance;
        char fc_path[256];
        fc_device_path(m.host_num, fc_path, sizeof fc_path);
        snprintf(tmp.devpath, sizeof tmp.devpath, "%s", fc ? fc_path : "/dev/rzn");

        qvtl_cmd<qvt_ioctl_ioc_info_t> c;
        c.rec.qvtd_num = (uint16_t)m.instance;
        st = qvtl_send(&tmp, QVT_IOCMD_IOC_GET_INFO, c);
        // One failed query ends the pass; handles appended before it stay in the list.
        if (st != QVT_STATUS_OK) {
            qvtl_set_last_error(st);
            close_ipfc(d);
            return -1;
        }
        auto *h = static_cast<qvtl_t *>(calloc(1, sizeof(qvtl_t)));
        if (!h) {
            qvtl_set_last_error(QVT_STATUS_ENOMEM);
            close_ipfc(d);
            return -1;
        }
        const qvt_ioctl_ioc_info_t &info = c.rec;
        h->fd = fc ? -1 : d.eth_fd;
        h->sg_fd = -1;
        h->ipfc_fd = d.ipfc_fd;
        h->instance = info.qvtd_num;
        h->host = info.host;
        // The map index, so ids run on from the FC pass into the Ethernet pass without repeating.
        h->id = i;
        h->pcifn_id = -1;
        qvtl_fill_ioc_info(h, &info);
        // The device path follows the type the driver reported, not the type being scanned for.
        bool fc_reply = (info.ioc_type == QVT_IOC_TYPE_FC || info.ioc_type == QVT_IOC_TYPE_FCoE);
        snprintf(h->devpath, sizeof h->devpath, "%s", fc_reply ? fc_path : "/dev/rzn");
        append_ioc(d, h);
    }
    return fc ? d.qvt_inst_cnt : d.map_count - d.qvt_inst_cnt;
}

int qvtl_ioc_scan(void)
{
    qvtl_discovery_state &d = qvtl_ctx().discovery;
    // Closing comes before freeing because it walks the list to reset the handles' descriptors.
    qvtl_ioc_handles_close();
    qvtl_ioc_free();
    d.qvt_inst_cnt = 0;
    d.map_count = 0;
    int n = qvtl_ioc_scan_cna(QVT_IOC_TYPE_FC);
    // A failed pass returns -1 and adds nothing, so a machine with only one of the drivers still
    // gets its count.
    if (n > 0)
        d.total += n;
    n = qvtl_ioc_scan_cna(QVT_IOC_TYPE_LL);
    if (n > 0)
        d.total += n;
    return d.total;
}

void qvtl_ioc_free(void)
{
    qvtl_discovery_state &d = qvtl_ctx().discovery;
    if (d.ioc_list)
        qvtl_list_free(d.ioc_list, e_ic);
    d.ioc_list = nullptr;
    d.total = 0;
}

int qvtl_ioc_get_num(void)
{
    return qvtl_ctx().discovery.total;
}
qvtl_t *qvtl_ioc_get_list(void)
{
    return qvtl_ctx().discovery.ioc_list;
}

void qvtl_ioc_handles_close(void)
{
    qvtl_discovery_state &d = qvtl_ctx().discovery;
    if (d.eth_fd >= 0)
        qvtl_pf_close(d.eth_fd);
    if (d.ipfc_fd >= 0)
        qvtl_pf_close(d.ipfc_fd);
    d.eth_fd = -1;
    d.ipfc_fd = -1;
    // The handles share the descriptors closed above, so their copies are only reset, never closed
    // again.
    for (qvtl_t *h = d.ioc_list; h; h = h->next) {
        h->fd = -1;
        h->ipfc_fd = -1;
    }
}
