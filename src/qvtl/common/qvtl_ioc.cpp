// Operations on one IOC: accessors, lookups over the global IOC list, and
// the IOC driver commands.
#include "qvtl_ioc.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <mutex>

#include "qvt_ids.h"
#include "qvtl_config.h"
#include "qvtl_context.h"
#include "qvtl_discovery.h"
#include "qvtl_send.h"
#include "qvtl_platform.h"
#include "qvtl_port_ioc.h"
#include "qvtl_status.h"
#include "qvtl_text.h"

namespace {

// Reads IOC handles' records, finds handles in the global list, and sends the driver commands that
// query or change an IOC. A command's reply is copied out after its status has been checked, and
// settings kept in the configuration file are saved only once the driver has accepted them. The
// accessors for the port name, current MAC and PCI function take the context's record_fields lock,
// since those fields may change after discovery. Discovery fills a record through
// qvtl_fill_ioc_info, which then makes sure the configuration file has an entry for it. The FC or
// Ethernet type decides which address identifies an IOC.
bool is_fc(const qvtl_t *h)
{
    return h->ioc_type == QVT_IOC_TYPE_FC || h->ioc_type == QVT_IOC_TYPE_FCoE;
}

// Polls the IOC state once a second, up to 20 times, for `target`.
qvt_status_t wait_for_state(qvtl_t *qvtl, qvt_ioc_state_t target)
{
    // The sleep comes before each query, so even an immediate change takes a second to be seen,
    // and giving up takes at least 20. A failed query counts as "not there yet" rather than ending
    // the wait.
    for (int poll = 0; poll < 20; poll++) {
        qvtl_pf_sleep(1);
        qvt_ioc_attr_t attr;
        if (qvtl_ioc_get_attr(qvtl, &attr) == QVT_STATUS_OK && attr.state == target)
            return QVT_STATUS_OK;
    }
    return QVT_STATUS_FAILED;
}

// Returns the first match in id order, or null. An id without an entry is skipped, so a gap does
// not end the search.
template <class Match>
qvtl_t *find_global(Match match)
{
    int total = qvtl_ioc_get_num();
    for (int id = 0; id < total; id++) {
        auto *h = static_cast<qvtl_t *>(qvtl_list_find(qvtl_ioc_get_list(), id, e_ic));
        if (h && match(h))
            return h;
    }
    return nullptr;
}

}  // namespace

// ---- Accessors ------------------------------------------------------------

void qvtl_ioc_get_path(qvtl_t *qvtl, char *devpath, char *hwpath, char *adapter_hwpath)
{
    // The copies are bounded by the record's field sizes, not the caller's, so each buffer must be
    // at least as large as its field. A null output is skipped.
    if (!qvtl)
        return;
    if (devpath)
        snprintf(devpath, sizeof qvtl->devpath, "%s", qvtl->devpath);
    if (hwpath)
        snprintf(hwpath, sizeof qvtl->ioc_hwpath, "%s", qvtl->ioc_hwpath);
    if (adapter_hwpath)
        snprintf(adapter_hwpath, sizeof qvtl->adapter_hwpath, "%s", qvtl->adapter_hwpath);
}

// Does nothing, so the handle stays usable and in the list afterwards.
void qvtl_ioc_close(qvtl_t *) {}
// This and the accessors down to the lookups use the handle unchecked, so it must not be null.
wwn_t qvtl_ioc_get_pwwn(qvtl_t *qvtl)
{
    return qvtl->pwwn;
}
wwn_t qvtl_ioc_get_nwwn(qvtl_t *qvtl)
{
    return qvtl->nwwn;
}
mac_t qvtl_ioc_get_mac(qvtl_t *qvtl)
{
    return qvtl->mac;
}
mac_t qvtl_ioc_get_factory_mac(qvtl_t *qvtl)
{
    return qvtl->factory_mac;
}

// Asks the driver first and falls back to the last known address when that fails. The query runs
// before the lock is taken, so other users of the record fields don't wait for the driver.
mac_t qvtl_ioc_get_current_mac(qvtl_t *qvtl)
{
    qvt_ioctl_ioc_info_t info;
    const bool fresh = qvtl_ioc_get_info(qvtl, &info) == QVT_STATUS_OK;
    std::lock_guard<std::mutex> guard(qvtl_ctx().record_fields);
    if (fresh)
        qvtl->current_mac = info.current_mac;
    return qvtl->current_mac;
}

uint32_t qvtl_ioc_get_port_id(qvtl_t *qvtl)
{
    return (uint32_t)qvtl->port_num;
}
qvt_ioc_type_t qvtl_ioc_get_ioc_type(qvtl_t *qvtl)
{
    return qvtl->ioc_type;
}
char *qvtl_ioc_get_name(qvtl_t *qvtl)
{
    // The name is copied into a buffer of the calling thread, so a rename cannot change it while
    // it is read. The next call on the same thread overwrites it: copy the first name before
    // fetching a second. The caller must not free it.
    thread_local char name[sizeof(qvtl_t::port_name)];
    std::lock_guard<std::mutex> guard(qvtl_ctx().record_fields);
    memcpy(name, qvtl->port_name, sizeof name);
    return name;
}
char *qvtl_ioc_get_sn(qvtl_t *qvtl)
{
    // Unlike the name, this is a pointer into the record itself and lives as long as the record.
    return qvtl->serialnum;
}
uint16_t qvtl_ioc_get_instance(qvtl_t *qvtl)
{
    return (uint16_t)qvtl->instance;
}
int qvtl_ioc_get_pcifn(qvtl_t *qvtl)
{
    std::lock_guard<std::mutex> guard(qvtl_ctx().record_fields);
    return qvtl->pcifn_id;
}
int qvtl_ioc_get_adapter_id(qvtl_t *qvtl)
{
    return qvtl->ad_id;
}
int qvtl_ioc_get_index(qvtl_t *qvtl)
{
    return qvtl->id;
}

// ---- Lookups over the global list -----------------------------------------

qvtl_t *qvtl_ioc_get_by_eth_name(const char *eth_name)
{
    if (!eth_name)
        return nullptr;
    return find_global([eth_name](const qvtl_t *h) { return strcmp(h->eth_name, eth_name) == 0; });
}

int qvtl_ioc_get_inst_num_by_pwwn(wwn_t pwwn)
{
    // The type test matters because qvtl_fill_ioc_info gives Ethernet IOCs a port name of 0, which
    // a search for 0 would otherwise match.
    qvtl_t *h = find_global([pwwn](const qvtl_t *x) { return is_fc(x) && x->pwwn == pwwn; });
    return h ? h->instance : -1;
}

int qvtl_ioc_get_inst_num_by_mac(mac_t mac)
{
    // FCoE IOCs carry a MAC too, so the search is limited to the LL type.
    qvtl_t *h = find_global([&mac](const qvtl_t *x) {
        return x->ioc_type == QVT_IOC_TYPE_LL && memcmp(x->mac.mac, mac.mac, 6) == 0;
    });
    return h ? h->instance : -1;
}

int qvtl_ioc_get_global_index(qvtl_t *qvtl)
{
    if (!qvtl)
        return -1;
    // Comparing hardware paths instead of pointers also finds the entry for a handle that is a
    // separate record of the same IOC.
    qvtl_t *h = find_global(
        [qvtl](const qvtl_t *x) { return strcmp(x->ioc_hwpath, qvtl->ioc_hwpath) == 0; });
    return h ? h->id : -1;
}

// ---- Driver commands --------------------------------------------------------

qvt_status_t qvtl_ioc_compare_versions(qvtl_t *qvtl)
{
    qvtl_cmd<qvt_ioctl_ioc_get_version_t> c;
    qvt_status_t st = qvtl_send(qvtl, QVT_IOCMD_IOC_GET_VERSION, c);
    if (st != QVT_STATUS_OK)
        return st;
    // A mismatch is only reported on standard output; the result stays OK and the caller carries
    // on.
    if (c.rec.version != QVT_IOCTL_INTERFACE_VERSION)
        printf("\nWARNING: PMX and Driver versions don't match!!!\n\n");
    return QVT_STATUS_OK;
}

qvt_status_t qvtl_iocfc_get_attr(qvtl_t *qvtl, qvt_iocfc_attr_t *iocfc_attr)
{
    if (!qvtl || !is_fc(qvtl))
        return QVT_STATUS_FAILED;
    qvtl_cmd<qvt_ioctl_iocfc_attr_t> c;
    c.rec.qvtd_num = (uint16_t)qvtl->instance;
    qvt_status_t st = qvtl_send(qvtl, QVT_IOCMD_IOCFC_GET_ATTR, c);
    // The output may be null, in which case the call just tells whether the query works.
    if (st == QVT_STATUS_OK && iocfc_attr)
        *iocfc_attr = c.rec.iocfc_attr;
    return st;
}

// The driver's OK does not end the call: the state is polled until it is operational, so this can
// block for 20 seconds or more and return QVT_STATUS_FAILED although the command was accepted.
qvt_status_t qvtl_ioc_enable(qvtl_t *qvtl)
{
    qvt_status_t st = qvtl_send_header(qvtl, QVT_IOCMD_IOC_ENABLE);
    return st != QVT_STATUS_OK ? st : wait_for_state(qvtl, QVT_IOC_OPERATIONAL);
}

qvt_status_t qvtl_ioc_disable(qvtl_t *qvtl)
{
    qvt_status_t st = qvtl_send_header(qvtl, QVT_IOCMD_IOC_DISABLE);
    return st != QVT_STATUS_OK ? st : wait_for_state(qvtl, QVT_IOC_DISABLED);
}

qvt_status_t qvtl_ioc_get_attr(qvtl_t *qvtl, qvt_ioc_attr_t *ioc_attr)
{
    if (!qvtl)
        return QVT_STATUS_FAILED;
    qvtl_cmd<qvt_ioctl_ioc_attr_t> c;
    c.rec.qvtd_num = (uint16_t)qvtl->instance;
    qvt_status_t st = qvtl_send(qvtl, QVT_IOCMD_IOC_GET_ATTR, c);
    if (st == QVT_STATUS_OK && ioc_attr)
        *ioc_attr = c.rec.ioc_attr;
    return st;
}

qvt_status_t qvtl_ioc_get_info(qvtl_t *qvtl, qvt_ioctl_ioc_info_t *ioc_info)
{
    if (!qvtl)
        return QVT_STATUS_FAILED;
    qvtl_cmd<qvt_ioctl_ioc_info_t> c;
    c.rec.qvtd_num = (uint16_t)qvtl->instance;
    // Sent with qvtl_ioctl, which keeps the transport's status apart from the driver's. The
    // driver's is returned at the end, so *ioc_info is filled even when that one reports a
    // failure.
    qvt_status_t st = qvtl_ioctl(qvtl, QVT_IOCMD_IOC_GET_INFO, &c.args, 0, 0, (int)sizeof c.rec);
    if (st != QVT_STATUS_OK)
        return st;
    qvt_ioc_attr_t attr;
    st = qvtl_ioc_get_attr(qvtl, &attr);
    if (st != QVT_STATUS_OK)
        return st;
    // PCI function 1 of an A2 device has no IOC information.
    if (attr.pci_attr.device_id == QVT_PCI_DEVICE_ID_A2 && attr.pci_attr.pcifn == 1)
        return QVT_STATUS_FAILED;
    if (ioc_info)
        *ioc_info = c.rec;
    return (qvt_status_t)c.rec.status;
}

// *stats_desc receives the address of a shared descriptor, which the caller must not free; both
// outputs are optional and stay untouched on failure.
qvt_status_t qvtl_ioc_get_stats(qvtl_t *qvtl, const qvtl_stats_t **stats_desc,
                                qvt_ioc_stats_t *ioc_stats)
{
    qvtl_cmd<qvt_ioctl_ioc_stats_t> c;
    c.rec.qvtd_num = (uint16_t)qvtl->instance;
    qvt_status_t st = qvtl_send(qvtl, QVT_IOCMD_IOC_GET_STATS, c);
    if (st == QVT_STATUS_OK) {
        if (ioc_stats)
            *ioc_stats = c.rec.ioc_stats;
        if (stats_desc)
            *stats_desc = &qvtl_qvt_ioc_drv_stats;
    }
    return st;
}

qvt_status_t qvtl_ioc_get_fwstats(qvtl_t *qvtl, const qvtl_stats_t **stats_desc,
                                  qvt_fw_stats_t *fwstats)
{
    if (!qvtl)
        return QVT_STATUS_FAILED;
    // One buffer: the record with the 936-byte data area right behind it, both
    // exchanged (960 bytes), so a transport that copies only the payload
    // carries the data too. It is never smaller than the argument buffer.
    const size_t total = sizeof(qvt_ioctl_ioc_fwstats_t) + sizeof(qvt_fw_stats_t);
    // The 936 data bytes leave 24 for the record. A change in either structure's size stops the
    // build here instead of silently shifting the exchange.
    static_assert(total == 960, "firmware statistics buffer is 960 bytes");
    static_assert(total <= QVTL_ARGS_SIZE, "");
    auto *args = static_cast<qvtl_args_t *>(calloc(1, sizeof(qvtl_args_t)));
    if (!args)
        return QVT_STATUS_ENOMEM;
    auto *rec = reinterpret_cast<qvt_ioctl_ioc_fwstats_t *>(args);
    // The data area starts right behind the record in the same allocation, so buf_ptr and the
    // payload length describe the same bytes.
    uint8_t *area = args->buf + sizeof *rec;
    rec->qvtd_num = (uint16_t)qvtl->instance;
    rec->buf_size = sizeof(qvt_fw_stats_t);
    rec->buf_ptr = (uint64_t)(uintptr_t)area;
    qvt_status_t st = qvtl_ioctl(qvtl, QVT_IOCMD_IOC_GET_FWSTATS, args, 0, 0, (int)total);
    if (st == QVT_STATUS_OK)
        st = (qvt_status_t)rec->status;
    if (st == QVT_STATUS_OK) {
        if (fwstats)
            memcpy(fwstats, area, sizeof *fwstats);
        if (stats_desc)
            *stats_desc = &qvtl_qvt_fw_stats;
    }
    free(args);
    return st;
}

qvt_status_t qvtl_ioc_reset_stats(qvtl_t *qvtl)
{
    return qvtl_send_header(qvtl, QVT_IOCMD_IOC_RESET_STATS);
}
qvt_status_t qvtl_ioc_reset_fwstats(qvtl_t *qvtl)
{
    return qvtl_send_header(qvtl, QVT_IOCMD_IOC_RESET_FWSTATS);
}

// Sets one IOC and makes no check of the values or the handle; qvtl_iocfc_intr_set does that. If
// the driver refuses, the configuration file is not changed.
qvt_status_t qvtl_iocfc_intr_set_internal(qvtl_t *qvtl, qvt_boolean_t coalesce, uint16_t delay,
                                          uint16_t latency)
{
    qvtl_cmd<qvt_ioctl_iocfc_intr_t> c;
    c.rec.qvtd_num = (uint16_t)qvtl->instance;
    c.rec.attr.coalesce = coalesce ? 1 : 0;
    c.rec.attr.latency = latency;
    c.rec.attr.delay = delay;
    qvt_status_t st = qvtl_send(qvtl, QVT_IOCMD_IOCFC_SET_INTR, c);
    if (st != QVT_STATUS_OK)
        return st;
    return qvtl_config_persist([&] { qvtl_config_iocfc_intr(qvtl, coalesce, delay, latency); });
}

qvt_status_t qvtl_iocfc_intr_set(qvtl_t *qvtl, qvt_boolean_t coalesce, uint16_t delay,
                                 uint16_t latency)
{
    if (!qvtl || !is_fc(qvtl))
        return QVT_STATUS_FAILED;
    qvt_ioc_attr_t attr;
    qvt_status_t st = qvtl_ioc_get_attr(qvtl, &attr);
    if (st != QVT_STATUS_OK)
        return st;
    // Outside group A the setting concerns this IOC alone and the values go to the driver as
    // given. For group A they are restricted and applied to the FC IOCs on all ports of the
    // adapter.
    if (!qvt_devid_in_group_a(attr.pci_attr.device_id))
        return qvtl_iocfc_intr_set_internal(qvtl, coalesce, delay, latency);

    // The accepted pairs of latency and delay are 1/5, 1/75 and 15/75; 15/5 fails because the
    // latency would exceed the delay.
    if ((latency != 1 && latency != 15) || (delay != 5 && delay != 75) || latency > delay)
        return QVT_STATUS_EINVAL;
    qvtl_adapter_t *a = qvtl_adapter_get_by_idx(qvtl->ad_id);
    if (!a)
        return QVT_STATUS_FAILED;
    for (int pn = 0; pn < a->port_count; pn++) {
        qvtl_port_t *p = qvtl_adapter_get_port(a, pn);
        for (int id = 0; id < qvtl_port_get_ioc_count(p); id++) {
            // The loop runs over the port's IOC count while the lookup returns FC IOCs, so ids
            // without one come back null and are skipped.
            qvtl_t *h = qvtl_port_get_fcioc(p, id);
            if (!h)
                continue;
            // The first failure stops the walk without undoing anything: IOCs already handled keep
            // the new values in the driver.
            st = qvtl_iocfc_intr_set_internal(h, coalesce, delay, latency);
            if (st != QVT_STATUS_OK)
                return st;
        }
    }
    return QVT_STATUS_OK;
}

qvt_status_t qvtl_ioc_set_name(qvtl_t *qvtl, const char *name)
{
    if (!qvtl || !name)
        return QVT_STATUS_EINVAL;
    // The name goes into the configuration file as a quoted value.
    if (!qvtl_config_text_is_safe(name) || strlen(name) > 63)
        return QVT_STATUS_EINVAL;
    // Held until the file is saved, so two renames at once cannot leave the driver with one name
    // and the file with the other. The record_fields lock is taken inside it, and code needing
    // both must keep that order.
    std::lock_guard<std::mutex> rename(qvtl_ctx().renames);
    qvtl_cmd<qvt_ioctl_ioc_set_adapter_name_t> c;
    c.rec.qvtd_num = (uint16_t)qvtl->instance;
    snprintf(c.rec.name, sizeof c.rec.name, "%s", name);
    qvt_status_t st = qvtl_send(qvtl, QVT_IOCMD_IOC_SET_NAME, c);
    if (st != QVT_STATUS_OK)
        return st;
    {
        std::lock_guard<std::mutex> guard(qvtl_ctx().record_fields);
        // The record and the file both take the name from the command record as it stands after
        // the call, so the two agree.
        snprintf(qvtl->port_name, sizeof qvtl->port_name, "%s", c.rec.name);
    }
    return qvtl_config_persist([&] { qvtl_config_ioc_name(qvtl, c.rec.name); });
}

qvt_status_t qvtl_ioc_is_operational(qvtl_t *qvtl, qvt_boolean_t *op_state)
{
    if (!qvtl)
        return QVT_STATUS_FAILED;
    qvt_ioc_attr_t attr;
    qvt_status_t st = qvtl_ioc_get_attr(qvtl, &attr);
    // The result tells only whether the query worked; a disabled IOC still gives OK, with
    // *op_state false.
    if (st == QVT_STATUS_OK && op_state)
        *op_state = attr.state == QVT_IOC_OPERATIONAL ? QVT_TRUE : QVT_FALSE;
    return st;
}

// Swaps *qvtl for the first operational IOC on the same port when its own is not operational. The
// result is OK on every path, so a caller learns that none was found only by checking the state of
// the handle it gets back.
qvt_status_t qvtl_ioc_get_operational_pf(qvtl_t **qvtl)
{
    if (!qvtl || !*qvtl)
        return QVT_STATUS_OK;
    qvt_ioc_attr_t attr;
    // A failed query is treated like an operational IOC: the handle is kept and no substitute is
    // sought.
    if (qvtl_ioc_get_attr(*qvtl, &attr) != QVT_STATUS_OK || attr.state == QVT_IOC_OPERATIONAL)
        return QVT_STATUS_OK;
    qvtl_adapter_t *a = qvtl_adapter_get_by_idx((*qvtl)->ad_id);
    qvtl_port_t *p = a ? qvtl_adapter_get_port(a, (*qvtl)->port_num) : nullptr;
    if (!p)
        return QVT_STATUS_OK;
    for (int id = 0; id < p->ioc_count; id++) {
        qvtl_t *h = qvtl_port_get_ioc(p, id);
        if (h && qvtl_ioc_get_attr(h, &attr) == QVT_STATUS_OK &&
            attr.state == QVT_IOC_OPERATIONAL) {
            *qvtl = h;
            break;
        }
    }
    return QVT_STATUS_OK;
}

// ---- Discovery helpers ------------------------------------------------------

qvt_boolean_t qvtl_get_pcifn_from_hwpath(const char *path, int *id)
{
    if (!path || !id)
        return QVT_FALSE;
    size_t len = strlen(path);
    // Searches backwards for the last '.' or ':', so "0000:03:00.1" stops at the dot and gives 1.
    // Index 0 is not examined, and a path without a separator leaves *id alone.
    for (size_t i = len; i-- > 1;) {
        if (path[i] == '.' || path[i] == ':') {
            char digits[3] = {0, 0, 0};
            // At most two characters go into the zeroed three-byte array, so the terminator atoi
            // needs is kept.
            strncpy(digits, path + i + 1, 2);
            *id = atoi(digits);
            return QVT_TRUE;
        }
    }
    return QVT_FALSE;
}

// The order matters: the type must be set before is_fc is asked, the hardware path before the
// function number is taken from it, and the addresses before qvtl_get_ioc_params uses them as
// configuration keys.
void qvtl_fill_ioc_info(qvtl_t *ioc, const qvt_ioctl_ioc_info_t *info)
{
    qvtl_copy_text(ioc->serialnum, info->serialnum);
    qvtl_copy_text(ioc->ioc_hwpath, info->hwpath);
    qvtl_copy_text(ioc->adapter_hwpath, info->adapter_hwpath);
    qvtl_copy_text(ioc->name, info->name);
    qvtl_copy_text(ioc->port_name, info->port_name);
    ioc->ioc_type = (qvt_ioc_type_t)info->ioc_type;
    qvtl_get_pcifn_from_hwpath(ioc->ioc_hwpath, &ioc->pcifn_id);
    if (is_fc(ioc)) {
        ioc->pwwn = info->pwwn;
        ioc->nwwn = info->nwwn;
        ioc->factorypwwn = info->factorypwwn;
        ioc->factorynwwn = info->factorynwwn;
        // A plain FC IOC has its MAC fields left as they were; only FCoE uses both kinds of
        // address.
        if (ioc->ioc_type == QVT_IOC_TYPE_FCoE) {
            ioc->mac = info->mac;
            ioc->factory_mac = info->factory_mac;
        }
    } else {
        ioc->pwwn = 0;
        ioc->nwwn = 0;
        ioc->mac = info->mac;
        ioc->factory_mac = info->factory_mac;
        ioc->current_mac = info->current_mac;
    }
    qvtl_get_ioc_params(ioc, info);
    // The record leaves here unlinked. Refilling one that is already in a list would cut off the
    // entries behind it.
    ioc->next = nullptr;
}

void qvtl_get_ioc_params(qvtl_t *ioc, const qvt_ioctl_ioc_info_t *info)
{
    // Copied before the configuration is loaded, so the interface name is set even when the file
    // cannot be read.
    if (!is_fc(ioc))
        qvtl_copy_text(ioc->eth_name, info->eth_name);
    const char *path = qvtl_get_cfg_path();
    // Without a loaded configuration nothing is added or synced.
    if (qvtl_config_load(path) != QVT_STATUS_OK)
        return;
    if (is_fc(ioc)) {
        // A negative lookup means there is no entry yet; checking first keeps a repeated discovery
        // from adding a second one for the same port name.
        if (qvtl_config_ioc_lookup(ioc->pwwn) < 0)
            qvtl_config_ioc_add(ioc->pwwn);
    } else if (qvtl_config_ethioc_lookup(ioc->mac) < 0) {
        qvtl_config_ethioc_add(ioc->mac);
    }
    qvtl_config_sync(path);
}
