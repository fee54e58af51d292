// Full discovery: the global IOC list grouped into adapters (by PCI domain
// and bus) and physical ports (by the driver's port id).
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "qvtl_config.h"
#include "qvtl_discovery.h"
#include "qvtl_discovery_state.h"
#include "qvtl_ioc.h"
#include "qvtl_port_ioc.h"
#include "qvtl_status.h"
#include "qvtl_context.h"

namespace {

// Domain and bus of a PCI path: the text before its second ':'.
void domain_bus(const char *path, char out[32])
{
    // At most 31 characters and the terminator fill the 32-byte buffer; a null path becomes an
    // empty text.
    snprintf(out, 32, "%.31s", path ? path : "");
    char *colon = strchr(out, ':');
    // "0000:03:00.1" is cut to "0000:03". A path with fewer than two colons stays whole and is
    // compared as it is.
    if (colon && (colon = strchr(colon + 1, ':')))
        *colon = '\0';
}

// The first adapter among ids 1..last whose path has the same domain and bus.
qvtl_adapter_t *qvtl_exists(const char *adapter_hwpath, int last)
{
    // Ids are handed out without gaps, so this covers every adapter built so far; with `last` 0
    // the loop does not run.
    for (int id = 1; id <= last; id++) {
        auto *a = static_cast<qvtl_adapter_t *>(
            qvtl_list_find(qvtl_ctx().discovery.adapter_list, id, e_ad));
        if (a && qvtl_compare_ad_hwpath(a->adapter_hwpath, adapter_hwpath))
            return a;
    }
    return nullptr;
}

// Registers the adapter's serial number in the configuration store.
void register_adapter(const char *serial)
{
    const char *path = qvtl_get_cfg_path();
    // A store that cannot be loaded is left alone, and discovery goes on without the entry.
    if (qvtl_config_load(path) != QVT_STATUS_OK)
        return;
    if (qvtl_config_ad_lookup(serial) < 0)
        qvtl_config_ad_add(serial);
    qvtl_config_sync(path);
}

const char *adapter_type(uint8_t cap_bm)
{
    bool fc = cap_bm & QVT_IOC_CAP_FC, cna = cap_bm & QVT_IOC_CAP_CNA,
         nic = cap_bm & QVT_IOC_CAP_NIC;
    // The combination has to be tested before the single capabilities, or an IOC with FC and NIC
    // would be labelled "HBA". Without FC, CNA wins over NIC.
    if (fc && (cna || nic))
        return "Varyo";
    if (fc)
        return "HBA";
    if (cna)
        return "CNA";
    if (nic)
        return "NIC";
    return "--";
}

// Runs once per adapter, for the first IOC found on it, so name, model and type come from that
// IOC. Driver texts are copied with an explicit precision because a fixed-width field may lack a
// terminator.
void qvtl_fill_adapter_info(qvtl_adapter_t *a, const qvtl_t *h, const qvt_ioc_attr_t &attr,
                            const qvt_ioctl_ioc_info_t &info)
{
    snprintf(a->serial_num, sizeof a->serial_num, "%s", h->serialnum);
    register_adapter(a->serial_num);
    snprintf(a->model_descr, sizeof a->model_descr, "%.*s",
             (int)sizeof attr.adapter_attr.model_descr, attr.adapter_attr.model_descr);
    // This path comes from the handle, while qvtl_exists is later given the path from the IOC
    // info; grouping relies on the two agreeing in domain and bus.
    snprintf(a->adapter_hwpath, sizeof a->adapter_hwpath, "%s", h->adapter_hwpath);
    snprintf(a->name, sizeof a->name, "%.*s", (int)sizeof info.name, info.name);
    a->cna_capable = attr.adapter_attr.cna_capable ? QVT_TRUE : QVT_FALSE;
    a->trunk_capable = attr.adapter_attr.trunk_capable ? QVT_TRUE : QVT_FALSE;
    snprintf(a->adapter_type, sizeof a->adapter_type, "%s", adapter_type(attr.cap_bm));
}

// Finds the adapter's port with number `port_num`, creating it when missing.
qvtl_port_t *adapter_port(qvtl_adapter_t *a, int port_num)
{
    // Searched by port number because the list is in order of discovery, not sorted.
    auto *p = static_cast<qvtl_port_t *>(qvtl_list_find(a->port_list, port_num, e_prt));
    if (p)
        return p;
    p = static_cast<qvtl_port_t *>(calloc(1, sizeof(qvtl_port_t)));
    if (!p)
        return nullptr;
    p->id = port_num;
    if (!a->port_list)
        a->port_list = p;
    else
        qvtl_list_append(a->port_list, p, e_prt);
    return p;
}

}  // namespace

// "0000:03:00.0" and "0000:03:00.1" both reduce to "0000:03" and match; "0000:04:00.0" does not.
bool qvtl_compare_ad_hwpath(const char *a, const char *b)
{
    char da[32], db[32];
    domain_bus(a, da);
    domain_bus(b, db);
    return strcmp(da, db) == 0;
}

int qvtl_adapter_scan(void)
{
    qvtl_discovery_state &d = qvtl_ctx().discovery;
    // A rescan closes the open handles and then frees the old adapter list, so adapter and port
    // pointers kept from an earlier scan are no longer valid.
    qvtl_ioc_handles_close();
    int total = qvtl_ioc_scan();
    if (d.adapter_list)
        qvtl_list_free(d.adapter_list, e_ad);
    d.adapter_list = nullptr;
    // Set again only when the whole scan succeeds. An early return leaves it 0 even if some
    // adapters are already linked; qvtl_adapter_free or the next scan releases them.
    d.adapter_count = 0;
    if (total == 0)
        return 0;

    int j = 1;
    // Four IOCs on one bus with port ids 0, 1, 0, 1 end up as adapter 1 with two ports of two IOCs
    // each.
    for (int n = 0; n < total; n++) {
        auto *h = static_cast<qvtl_t *>(qvtl_list_find(d.ioc_list, n, e_ic));
        if (!h)
            return 0;
        qvt_ioc_attr_t attr;
        qvt_status_t st = qvtl_ioc_get_attr(h, &attr);
        if (st != QVT_STATUS_OK) {
            qvtl_set_last_error(st);
            return 0;
        }
        // Filled in before the grouping below, which picks the port by port_num.
        h->port_num = attr.port_id;
        h->pcifn_id = (int)attr.pci_attr.pcifn;
        h->vendor_id = attr.pci_attr.vendor_id;
        h->device_id = attr.pci_attr.device_id;

        qvt_ioctl_ioc_info_t info;
        st = qvtl_ioc_get_info(h, &info);
        if (st != QVT_STATUS_OK) {
            qvtl_set_last_error(st);
            return 0;
        }
        char info_adapter_path[33];
        snprintf(info_adapter_path, sizeof info_adapter_path, "%.*s",
                 (int)sizeof info.adapter_hwpath, info.adapter_hwpath);

        // `j` is the next free id, so j - 1 is the last one assigned, and 0 on the first pass.
        qvtl_adapter_t *a = qvtl_exists(info_adapter_path, j - 1);
        if (!a) {
            a = static_cast<qvtl_adapter_t *>(calloc(1, sizeof(qvtl_adapter_t)));
            if (!a) {
                qvtl_set_last_error(QVT_STATUS_ENOMEM);
                return 0;
            }
            a->id = j;
            // Port numbers start at 0, so the count is the number plus one. It only grows: port 0
            // then port 1 gives 1, then 2, while port 1 then port 0 stays at 2.
            a->port_count = h->port_num + 1;
            h->ad_id = j;
            qvtl_fill_adapter_info(a, h, attr, info);
            // Linked before the port is built, so a failure below frees it with the list.
            if (!d.adapter_list)
                d.adapter_list = a;
            else
                qvtl_list_append(d.adapter_list, a, e_ad);
            qvtl_port_t *p = adapter_port(a, h->port_num);
            if (!p || qvtl_port_add_ioc(p, h, nullptr) != QVT_STATUS_OK) {
                qvtl_set_last_error(QVT_STATUS_ENOMEM);
                return 0;
            }
            // Advanced only after the adapter has its port and IOC, so the final count of j - 1
            // covers complete adapters.
            j++;
        } else {
            h->ad_id = a->id;
            qvtl_port_t *p = adapter_port(a, h->port_num);
            if (!p || qvtl_port_add_ioc(p, h, nullptr) != QVT_STATUS_OK) {
                qvtl_set_last_error(QVT_STATUS_ENOMEM);
                return 0;
            }
            if (h->port_num + 1 > a->port_count)
                a->port_count = h->port_num + 1;
        }
    }
    d.adapter_count = j - 1;
    return d.adapter_count;
}

// Handles are closed before the IOC list that holds them is freed. Resetting the pointer and the
// count lets a later scan or a second call start from an empty state.
void qvtl_adapter_free(void)
{
    qvtl_discovery_state &d = qvtl_ctx().discovery;
    qvtl_ioc_handles_close();
    qvtl_ioc_free();
    if (d.adapter_list)
        qvtl_list_free(d.adapter_list, e_ad);
    d.adapter_list = nullptr;
    d.adapter_count = 0;
}

int qvtl_adapter_get_count(void)
{
    return qvtl_ctx().discovery.adapter_count;
}
