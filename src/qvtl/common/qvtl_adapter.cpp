// Adapter operations: enable and disable, state tests, name, personality,
// clean-up of stored settings, firmware reload and the record's getters.
#include "qvtl_adapter.h"

#include <stdio.h>
#include <string.h>

#include <mutex>

#include "qvt_ioc_records.h"
#include "qvtl_config.h"
#include "qvtl_config_setters.h"
#include "qvtl_context.h"
#include "qvtl_discovery.h"
#include "qvtl_flash.h"
#include "qvtl_ioc.h"
#include "qvtl_pcifn.h"
#include "qvtl_port.h"
#include "qvtl_port_ioc.h"
#include "qvtl_status.h"

bool qvtl_adapter_for_each_ioc(qvtl_adapter_t *adapter, const std::function<bool(qvtl_t *)> &fn)
{
    // No adapter counts as a completed walk, so a caller that must tell the two apart checks the
    // pointer first.
    if (!adapter)
        return true;
    // port_count is the highest port number plus one, not the number of ports present. An adapter
    // with only port 1 has a count of 2, and number 0 is skipped below.
    for (int p = 0; p < adapter->port_count; p++) {
        qvtl_port_t *port = qvtl_adapter_get_port(adapter, p);
        if (!port)
            continue;
        for (int id = 0; id < qvtl_port_get_ioc_count(port); id++) {
            qvtl_t *ioc = qvtl_port_get_ioc(port, id);
            if (ioc && !fn(ioc))
                return false;
        }
    }
    return true;
}

namespace {

// Writes `state` only on success, so callers test the status before they look at the value.
qvt_status_t ioc_state(qvtl_t *ioc, uint32_t *state)
{
    qvt_ioc_attr_t attr;
    qvt_status_t st = qvtl_ioc_get_attr(ioc, &attr);
    if (st == QVT_STATUS_OK)
        *state = attr.state;
    return st;
}

}  // namespace

// Looks at one IOC per port and stops at the first that is not operational. A failed query counts
// as not enabled, and ports without IOCs have no say.
qvt_boolean_t qvtl_adapter_is_enabled(uint32_t ad_id)
{
    qvtl_adapter_t *ad = qvtl_adapter_get_by_idx((int)ad_id);
    if (!ad)
        return QVT_FALSE;
    for (int p = 0; p < ad->port_count; p++) {
        qvtl_t *first = qvtl_port_get_first_ioc(qvtl_adapter_get_port(ad, p));
        if (!first)
            continue;
        uint32_t state = 0;
        if (ioc_state(first, &state) != QVT_STATUS_OK || state != QVT_IOC_OPERATIONAL)
            return QVT_FALSE;
    }
    return QVT_TRUE;
}

qvt_boolean_t qvtl_adapter_is_disabled(uint32_t ad_id)
{
    qvtl_adapter_t *ad = qvtl_adapter_get_by_idx((int)ad_id);
    if (!ad)
        return QVT_FALSE;
    // A failed query ends the walk as "not disabled". This is therefore not the opposite of
    // qvtl_adapter_is_enabled: with one port operational and another disabled, both return
    // QVT_FALSE.
    bool all = qvtl_adapter_for_each_ioc(ad, [](qvtl_t *ioc) {
        uint32_t state = 0;
        return ioc_state(ioc, &state) == QVT_STATUS_OK && state == QVT_IOC_DISABLED;
    });
    return all ? QVT_TRUE : QVT_FALSE;
}

qvt_status_t qvtl_adapter_enable(uint32_t ad_id)
{
    qvtl_adapter_t *ad = qvtl_adapter_get_by_idx((int)ad_id);
    if (!ad)
        return QVT_STATUS_FAILED;
    if (qvtl_adapter_is_enabled(ad_id))
        return QVT_STATUS_AD_IS_ENABLE;
    int tried = 0, already = 0;
    qvt_status_t failure = QVT_STATUS_OK;
    // The callback returns true even after a failure, so one bad IOC does not keep the rest from
    // being enabled.
    qvtl_adapter_for_each_ioc(ad, [&](qvtl_t *ioc) {
        qvt_status_t st = qvtl_ioc_enable(ioc);
        tried++;
        if (st == QVT_STATUS_IOC_ENABLED)
            already++;
        else if (st != QVT_STATUS_OK)
            failure = st;
        return true;
    });
    // With four IOCs, four "already" answers give QVT_STATUS_AD_IS_ENABLE; three and one failure
    // give 4 != 3 and so the failure; one and three successes give QVT_STATUS_OK.
    return tried == already ? QVT_STATUS_AD_IS_ENABLE : failure;
}

// No answer is treated as "already done" here: any status but QVT_STATUS_OK is a failure, though
// the walk still reaches every IOC.
qvt_status_t qvtl_adapter_disable(uint32_t ad_id)
{
    qvtl_adapter_t *ad = qvtl_adapter_get_by_idx((int)ad_id);
    if (!ad)
        return QVT_STATUS_FAILED;
    qvt_status_t failure = QVT_STATUS_OK;
    qvtl_adapter_for_each_ioc(ad, [&](qvtl_t *ioc) {
        qvt_status_t st = qvtl_ioc_disable(ioc);
        if (st != QVT_STATUS_OK)
            failure = st;
        return true;
    });
    return failure;
}

namespace {

// Takes a fixed-width field that may lack a terminator, since strnlen stops at `max`. A longer
// name is cut to leave room for the final zero. The lock keeps qvtl_adapter_copy_name from reading
// a half-written name.
void store_adapter_name(qvtl_adapter_t *ad, const char *name, size_t max)
{
    std::lock_guard<std::mutex> guard(qvtl_ctx().record_fields);
    size_t n = strnlen(name, max);
    if (n >= sizeof ad->name)
        n = sizeof ad->name - 1;
    memcpy(ad->name, name, n);
    ad->name[n] = '\0';
}

}  // namespace

qvt_status_t qvtl_adapter_rename(uint32_t ad_id, const char *name)
{
    qvtl_adapter_t *ad = qvtl_adapter_get_by_idx((int)ad_id);
    // The count stays 0 after a scan that stopped early, so this test turns down an id from such a
    // scan even if the lookup finds a record.
    if (!ad || (int)ad_id > qvtl_adapter_get_count())
        return QVT_STATUS_NO_ADAPTER;
    // The name is stored quoted in /etc/qvt.conf and held in 64 bytes.
    if (!name || strlen(name) > 63 || !qvtl_config_text_is_safe(name))
        return QVT_STATUS_EINVAL;
    // Held until the store is written. store_adapter_name takes record_fields inside it, so code
    // holding record_fields must not go on to take `renames`.
    std::lock_guard<std::mutex> rename(qvtl_ctx().renames);
    qvt_status_t failed = QVT_STATUS_OK;
    // Stops at the first IOC that refuses. The record and the store are updated only after the
    // whole walk succeeded, so they keep the old name otherwise.
    qvtl_adapter_for_each_ioc(ad, [&](qvtl_t *ioc) {
        qvtl_cmd<qvt_ioctl_ioc_set_adapter_name_t> c;
        c.rec.qvtd_num = (uint16_t)ioc->instance;
        snprintf(c.rec.name, sizeof c.rec.name, "%s", name);
        failed = qvtl_send(ioc, QVT_IOCMD_ADAPTER_SET_NAME, c);
        return failed == QVT_STATUS_OK;
    });
    if (failed != QVT_STATUS_OK)
        return failed;
    store_adapter_name(ad, name, strlen(name));
    return qvtl_config_persist([&] {
        // The entry is looked up by serial number and added when missing, before the name is set
        // on it.
        if (qvtl_config_ad_lookup(ad->serial_num) < 0)
            qvtl_config_ad_add(ad->serial_num);
        qvtl_config_ad_name((int)ad_id, name);
    });
}

void qvtl_adapter_set_name(uint32_t ad_id, const char *name)
{
    // Cleared first so that a success does not leave an older error behind.
    qvtl_set_last_error(QVT_STATUS_OK);
    qvt_status_t st = qvtl_adapter_rename(ad_id, name);
    if (st != QVT_STATUS_OK)
        qvtl_set_last_error(st);
}

qvt_status_t qvtl_adapter_copy_name(uint32_t ad_id, char *out, size_t len)
{
    if (!out || len == 0)
        return QVT_STATUS_EINVAL;
    if (ad_id == 0 || (int)ad_id > qvtl_adapter_get_count())
        return QVT_STATUS_NO_ADAPTER;
    qvtl_adapter_t *ad = qvtl_adapter_get_by_idx((int)ad_id);
    qvtl_t *first = qvtl_adapter_get_first_ioc(ad);
    if (!first)
        return QVT_STATUS_NO_ADAPTER;
    qvt_ioctl_ioc_info_t info;
    // The query runs without the lock; only the copy into the record is guarded. When it fails,
    // the name already in the record is used.
    if (qvtl_ioc_get_info(first, &info) == QVT_STATUS_OK)
        store_adapter_name(ad, info.name, sizeof info.name);
    // Taken only after store_adapter_name has released it: a std::mutex cannot be locked twice by
    // one thread.
    std::lock_guard<std::mutex> guard(qvtl_ctx().record_fields);
    snprintf(out, len, "%s", ad->name);
    return QVT_STATUS_OK;
}

char *qvtl_adapter_get_name(uint32_t ad_id)
{
    thread_local char name[sizeof(qvtl_adapter_t::name)];
    return qvtl_adapter_copy_name(ad_id, name, sizeof name) == QVT_STATUS_OK ? name : nullptr;
}

qvt_status_t qvtl_adapter_cfg_mode(qvtl_t *qvtl, qvt_adapter_cfg_mode_t *cfg,
                                   qvt_boolean_t cleanup_req)
{
    if (!qvtl || !cfg)
        return QVT_STATUS_EINVAL;
    // Checked before anything is sent, so a refused mode leaves both the adapter and its stored
    // settings as they were.
    qvt_status_t st = qvtl_verify_mode_change(qvtl, (qvt_mode_t)cfg->mode);
    if (st != QVT_STATUS_OK)
        return st;
    qvtl_cmd<qvt_ioctl_adapter_cfg_mode_t> c;
    c.rec.qvtd_num = (uint16_t)qvtl->instance;
    c.rec.cfg = *cfg;
    st = qvtl_send(qvtl, QVT_IOCMD_ADAPTER_CFG_MODE, c);
    // Settings are erased only once the driver has accepted the mode. A clean-up failure is
    // returned as the result although the mode change has already been made.
    if (st == QVT_STATUS_OK && cleanup_req)
        st = qvtl_adapter_cleanup(qvtl);
    return st;
}

qvt_status_t qvtl_adapter_cleanup(qvtl_t *qvtl)
{
    qvtl_adapter_t *ad = qvtl ? qvtl_adapter_get_by_idx(qvtl->ad_id) : nullptr;
    if (!ad)
        return QVT_STATUS_FAILED;
    // Ports go from the highest number down and the adapter's own entry last. The first failure
    // ends the clean-up, leaving the lower ports and the adapter entry in the store.
    for (int p = ad->port_count - 1; p >= 0; p--) {
        if (!qvtl_adapter_get_port(ad, p))
            continue;
        qvt_status_t st = qvtl_port_cleanup(qvtl, p);
        if (st != QVT_STATUS_OK)
            return st;
    }
    return qvtl_config_erase([&] { return (qvt_status_t)qvtl_conf_ad_cleanup(ad); });
}

qvt_status_t qvtl_adapter_reload_fw(qvtl_adapter_t *adapter)
{
    qvtl_t *first = qvtl_adapter_get_first_ioc(adapter);
    if (!first)
        return QVT_STATUS_FAILED;
    qvt_status_t st = qvtl_adapter_disable((uint32_t)first->ad_id);
    if (st != QVT_STATUS_OK)
        return st;
    qvtl_cmd<qvt_ioctl_gen_t> c;
    c.rec.qvtd_num = (uint16_t)first->instance;
    qvt_status_t sent =
        qvtl_ioctl(first, QVT_IOCMD_ADAPTER_RELOAD_FW, &c.args, 0, 0, (int)sizeof c.rec);
    // Runs whatever the reload returned, so a failed reload does not leave the adapter disabled.
    // The results are then reported by rank: the failure to send, the driver's status in the
    // record, the outcome of enabling.
    qvt_status_t enabled = qvtl_adapter_enable((uint32_t)first->ad_id);
    if (sent != QVT_STATUS_OK)
        return sent;
    if (c.rec.status != QVT_STATUS_OK)
        return (qvt_status_t)c.rec.status;
    return enabled;
}

// Copies the whole field, including bytes after the terminator, so `out` needs the full field size
// even for a short text. With a null argument `out` stays untouched; the three getters below work
// alike.
void qvtl_adapter_get_serial_num(qvtl_adapter_t *adapter, char *out)
{
    if (adapter && out)
        memcpy(out, adapter->serial_num, sizeof adapter->serial_num);
}

void qvtl_adapter_get_model(qvtl_adapter_t *adapter, char *out)
{
    if (adapter && out)
        memcpy(out, adapter->model_descr, sizeof adapter->model_descr);
}

void qvtl_adapter_get_hw_path(qvtl_adapter_t *adapter, char *out)
{
    if (adapter && out)
        memcpy(out, adapter->adapter_hwpath, sizeof adapter->adapter_hwpath);
}

void qvtl_adapter_get_type(qvtl_adapter_t *adapter, char *out)
{
    if (adapter && out)
        memcpy(out, adapter->adapter_type, sizeof adapter->adapter_type);
}

// Gives the bound for port numbers, not a tally: IOCs on ports 0 and 2 only make it 3.
int qvtl_adapter_get_port_count(int ad_id)
{
    qvtl_adapter_t *ad = qvtl_adapter_get_by_idx(ad_id);
    return ad ? ad->port_count : -1;
}

qvt_status_t qvtl_adapter_get_hw_port_count(int ad_id, int *count)
{
    // Preset so that every failure path leaves -1. `count` may be null when only the status
    // matters.
    if (count)
        *count = -1;
    qvtl_t *first = qvtl_adapter_get_first_ioc(qvtl_adapter_get_by_idx(ad_id));
    if (!first)
        return QVT_STATUS_FAILED;
    qvt_ioc_attr_t attr;
    qvt_status_t st = qvtl_ioc_get_attr(first, &attr);
    if (st == QVT_STATUS_OK && count)
        *count = attr.adapter_attr.nports;
    return st;
}

qvt_boolean_t qvtl_adapter_is_cna_capable(int ad_id)
{
    // Ids start at 1, so 0 and negative values are turned down along with those beyond the last
    // scan's count.
    if (ad_id < 1 || ad_id > qvtl_adapter_get_count())
        return QVT_FALSE;
    qvtl_adapter_t *ad = qvtl_adapter_get_by_idx(ad_id);
    return ad && ad->cna_capable ? QVT_TRUE : QVT_FALSE;
}
