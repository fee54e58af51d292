// The PCI-function layout of an adapter and the vHBA and vNIC functions it
// holds: create, delete, bandwidth, enable, disable and personality.
#include <cstring>
#include <mutex>

#include "qvtl_context.h"
#include "qvtl_discovery.h"
#include "qvtl_ioc.h"
#include "qvtl_pcifn.h"

namespace {

// OK when the handle's IOC reports itself operational; the query's failure,
// else QVT_STATUS_IOC0_DISABLED.
qvt_status_t require_operational(qvtl_t *qvtl)
{
    // Starts as false, so the adapter counts as operational only if the query says so.
    qvt_boolean_t op = QVT_FALSE;
    qvt_status_t st = qvtl_ioc_is_operational(qvtl, &op);
    if (st != QVT_STATUS_OK)
        return st;
    return op == QVT_TRUE ? QVT_STATUS_OK : QVT_STATUS_IOC0_DISABLED;
}

// Reads the layout through the handle's IOC without the operational check.
qvt_status_t read_cfg(qvtl_t *qvtl, qvt_ablk_cfg_t *cfg)
{
    qvtl_cmd<qvt_ioctl_pcifn_cfg_t> c;
    c.rec.qvtd_num = (uint16_t)qvtl->instance;
    // The copy below depends on success, so a failed read leaves the caller's layout as it was.
    qvt_status_t st = qvtl_send(qvtl, QVT_IOCMD_PCIFN_CFG_GET, c);
    if (st == QVT_STATUS_OK)
        memcpy(cfg, &c.rec.pcifn_cfg, sizeof *cfg);
    return st;
}

// A checked function: operational, valid on `port_id` in the configured
// layout and of personality `pers` there.
qvt_status_t check_function(qvtl_t *qvtl, uint32_t port_id, uint16_t pcifn_id,
                            qvi_pcifn_class_t pers)
{
    // Must come first: it proves pcifn_id is below QVT_MAX_PCIFN, and the array access below
    // relies on that. It hands back no layout, so the layout is read a second time for the
    // personality.
    qvt_status_t st = qvtl_verify_cfg_pcifn_id(qvtl, port_id, pcifn_id);
    if (st != QVT_STATUS_OK)
        return st;
    qvt_ablk_cfg_t cfg;
    st = qvtl_pcifn_cfg_get(qvtl, &cfg);
    if (st != QVT_STATUS_OK)
        return st;
    if (cfg.inst[QVT_ABLK_CONFIGURED].pf_cfg[pcifn_id].pers != pers)
        return QVT_STATUS_INV_PCIFN;
    return QVT_STATUS_OK;
}

// One function command; `r` is filled by the caller but for the header.
qvt_status_t send_pcifn(qvtl_t *qvtl, uint32_t code, qvt_ioctl_pcifn_t &r)
{
    qvtl_cmd<qvt_ioctl_pcifn_t> c;
    c.rec = r;
    // Set after the record is copied, so whatever the caller left in this field is replaced.
    c.rec.qvtd_num = (uint16_t)qvtl->instance;
    qvt_status_t st = qvtl_send(qvtl, code, c);
    // Copied back even on failure; it is how create gets the new function's id. Callers must look
    // at the status before using the reply.
    r = c.rec;
    return st;
}

// Shared by the vHBA and vNIC creates. There is no function to check yet, so it asks only that the
// adapter is operational. The new id is stored only on success.
qvt_status_t create(qvtl_t *qvtl, uint16_t bw_min, uint16_t bw_max, uint32_t port_id,
                    qvi_pcifn_class_t pers, uint16_t *pcifn_id)
{
    qvt_status_t st = require_operational(qvtl);
    if (st != QVT_STATUS_OK)
        return st;
    // Zeroed, so fields not set here go out as 0.
    qvt_ioctl_pcifn_t r = {};
    r.bw_min = bw_min;
    r.bw_max = bw_max;
    r.port = (uint8_t)port_id;
    r.pcifn_class = pers;
    st = send_pcifn(qvtl, QVT_IOCMD_PCIFN_CREATE, r);
    if (st == QVT_STATUS_OK)
        *pcifn_id = r.pcifn_id;
    return st;
}

// Shared by delete and set-bandwidth, which differ in the command code and in the bandwidths;
// delete passes 0 for both. The check comes before the record is built, so a function of the wrong
// personality or port is refused with nothing sent.
qvt_status_t change(qvtl_t *qvtl, uint32_t code, uint16_t bw_min, uint16_t bw_max, uint32_t port_id,
                    uint16_t pcifn_id, qvi_pcifn_class_t pers)
{
    qvt_status_t st = check_function(qvtl, port_id, pcifn_id, pers);
    if (st != QVT_STATUS_OK)
        return st;
    qvt_ioctl_pcifn_t r = {};
    r.pcifn_id = pcifn_id;
    r.port = (uint8_t)port_id;
    r.bw_min = bw_min;
    r.bw_max = bw_max;
    r.pcifn_class = pers;
    return send_pcifn(qvtl, code, r);
}

// For commands that need no more than the instance number: the record names no function, and the
// layout is not consulted.
qvt_status_t send_header(qvtl_t *qvtl, uint32_t code)
{
    if (!qvtl)
        return QVT_STATUS_EINVAL;
    qvtl_cmd<qvt_ioctl_gen_t> c;
    c.rec.qvtd_num = (uint16_t)qvtl->instance;
    return qvtl_send(qvtl, code, c);
}

// Passes the function number on without looking it up in the layout, unlike change. pers is a
// plain integer so that enable and disable can pass 0, where no personality is meant.
qvt_status_t function_command(qvtl_t *qvtl, uint32_t code, uint16_t pcifn, uint32_t pers)
{
    if (!qvtl)
        return QVT_STATUS_EINVAL;
    qvt_ioctl_pcifn_t r = {};
    r.pcifn_id = pcifn;
    r.pcifn_class = pers;
    return send_pcifn(qvtl, code, r);
}

}  // namespace

qvt_status_t qvtl_pcifn_cfg_get(qvtl_t *qvtl, qvt_ablk_cfg_t *pcifn_cfg)
{
    if (!qvtl || !pcifn_cfg)
        return QVT_STATUS_EINVAL;
    // Asked anew on each call, so everything that reads the layout through here also gets the
    // operational check.
    qvt_status_t st = require_operational(qvtl);
    return st != QVT_STATUS_OK ? st : read_cfg(qvtl, pcifn_cfg);
}

qvt_status_t qvtl_verify_cfg_pcifn_id(qvtl_t *qvtl, uint32_t port_id, uint32_t pfn)
{
    if (!qvtl)
        return QVT_STATUS_FAILED;
    qvt_ablk_cfg_t cfg;
    qvt_status_t st = qvtl_pcifn_cfg_get(qvtl, &cfg);
    if (st != QVT_STATUS_OK)
        return st;
    // Guards the index below. It stands after the read, so a failing read is reported even when
    // pfn is out of range too.
    if (pfn >= QVT_MAX_PCIFN)
        return QVT_STATUS_INV_PCIFN;
    const qvt_ablk_cfg_pf_t &pf = cfg.inst[QVT_ABLK_CONFIGURED].pf_cfg[pfn];
    // A slot must be valid before its port counts: a matching port in an unused slot is still
    // refused.
    return pf.valid && pf.port_id == port_id ? QVT_STATUS_OK : QVT_STATUS_INV_PCIFN;
}

qvt_status_t qvtl_vhba_create(qvtl_t *qvtl, uint16_t bandwidth, uint16_t *pcifn_id,
                              uint32_t port_id)
{
    if (!qvtl || !pcifn_id)
        return QVT_STATUS_EINVAL;
    // The single bandwidth goes out as the maximum, with a minimum of 0.
    qvt_status_t st = create(qvtl, 0, bandwidth, port_id, QVI_PCIFN_CLASS_FC, pcifn_id);
    if (st == QVT_STATUS_OK) {
        // The lock covers just the store to the handle, not the driver command before it. From
        // here on, qvtl_vhba_get_attr and qvtl_pcifn_get_bandwidth work on the new function.
        std::lock_guard<std::mutex> guard(qvtl_ctx().record_fields);
        qvtl->pcifn_id = *pcifn_id;
    }
    return st;
}

qvt_status_t qvtl_vnic_create(qvtl_t *qvtl, uint16_t bw_min, uint16_t bw_max, uint16_t *pcifn_id,
                              uint32_t port_id)
{
    if (!qvtl || !pcifn_id)
        return QVT_STATUS_EINVAL;
    // Unlike the vHBA create, this leaves the handle's own pcifn_id alone; the caller gets the id
    // through the pointer.
    return create(qvtl, bw_min, bw_max, port_id, QVI_PCIFN_CLASS_ETH, pcifn_id);
}

qvt_status_t qvtl_vhba_delete(qvtl_t *qvtl, uint32_t port_id, uint16_t pcifn_id)
{
    // A null handle gives QVT_STATUS_FAILED here and in the other checked changes, but
    // QVT_STATUS_EINVAL in the creates and the enable and disable calls.
    if (!qvtl)
        return QVT_STATUS_FAILED;
    // The FC class makes the check refuse a vNIC's id with QVT_STATUS_INV_PCIFN.
    return change(qvtl, QVT_IOCMD_PCIFN_DELETE, 0, 0, port_id, pcifn_id, QVI_PCIFN_CLASS_FC);
}

qvt_status_t qvtl_vnic_delete(qvtl_t *qvtl, uint32_t port_id, uint16_t pcifn_id)
{
    if (!qvtl)
        return QVT_STATUS_FAILED;
    return change(qvtl, QVT_IOCMD_PCIFN_DELETE, 0, 0, port_id, pcifn_id, QVI_PCIFN_CLASS_ETH);
}

qvt_status_t qvtl_vhba_set_bw(qvtl_t *qvtl, uint16_t bandwidth, uint32_t port_id, uint16_t pcifn_id)
{
    if (!qvtl)
        return QVT_STATUS_FAILED;
    // Sends a minimum of 0, as qvtl_vhba_create does, so a vHBA's bandwidth is just a maximum.
    return change(qvtl, QVT_IOCMD_PCIFN_SET_BW, 0, bandwidth, port_id, pcifn_id,
                  QVI_PCIFN_CLASS_FC);
}

qvt_status_t qvtl_vnic_set_bw(qvtl_t *qvtl, uint16_t bw_min, uint16_t bw_max, uint32_t port_id,
                              uint16_t pcifn_id)
{
    if (!qvtl)
        return QVT_STATUS_FAILED;
    return change(qvtl, QVT_IOCMD_PCIFN_SET_BW, bw_min, bw_max, port_id, pcifn_id,
                  QVI_PCIFN_CLASS_ETH);
}

qvt_status_t qvtl_pcifn_enable(qvtl_t *qvtl, uint16_t pcifn)
{
    return function_command(qvtl, QVT_IOCMD_PCIFN_ENABLE, pcifn, 0);
}

qvt_status_t qvtl_pcifn_disable(qvtl_t *qvtl, uint16_t pcifn)
{
    return function_command(qvtl, QVT_IOCMD_PCIFN_DISABLE, pcifn, 0);
}

qvt_status_t qvtl_pcifn_cfg_type(qvtl_t *qvtl, uint16_t pcifn, qvi_pcifn_class_t type)
{
    // The same record as for enable and disable, but here the class field carries the wanted
    // personality.
    return function_command(qvtl, QVT_IOCMD_PCIFN_CFG_TYPE, pcifn, type);
}

qvt_status_t qvtl_vhba_enable(qvtl_t *qvtl)
{
    return send_header(qvtl, QVT_IOCMD_VHBA_ENABLE);
}

qvt_status_t qvtl_vhba_disable(qvtl_t *qvtl)
{
    return send_header(qvtl, QVT_IOCMD_VHBA_DISABLE);
}

qvt_status_t qvtl_vnic_enable(qvtl_t *qvtl)
{
    return send_header(qvtl, QVT_IOCMD_VNIC_ENABLE);
}

qvt_status_t qvtl_vnic_disable(qvtl_t *qvtl)
{
    return send_header(qvtl, QVT_IOCMD_VNIC_DISABLE);
}

qvt_status_t qvtl_vnic_clear_stats(qvtl_t *qvtl)
{
    return send_header(qvtl, QVT_IOCMD_VNIC_CLEAR_STATS);
}

qvt_status_t qvtl_pcifn_get_bandwidth(qvtl_t *qvtl, int *bw_min, int *bw_max)
{
    if (!qvtl || !bw_min || !bw_max)
        return QVT_STATUS_FAILED;
    // The layout is read through the adapter's first IOC, not the handle itself, so the
    // operational check applies to that IOC. The handle still decides which slot is looked up.
    qvtl_adapter_t *adapter = qvtl_adapter_get_by_idx(qvtl_ioc_get_adapter_id(qvtl));
    qvtl_t *first = adapter ? qvtl_adapter_get_first_ioc(adapter) : nullptr;
    if (!first)
        return QVT_STATUS_FAILED;
    qvt_ablk_cfg_t cfg;
    qvt_status_t st = qvtl_pcifn_cfg_get(first, &cfg);
    if (st != QVT_STATUS_OK)
        return st;
    *bw_min = -1;
    *bw_max = -1;
    // pcifn_id can be negative, so both ends are tested before it is used as an index.
    if (qvtl->pcifn_id >= 0 && qvtl->pcifn_id < QVT_MAX_PCIFN) {
        // Taken from the active layout, whereas the checks before a change look at the configured
        // one; the two can differ.
        const qvt_ablk_cfg_pf_t &pf = cfg.inst[QVT_ABLK_ACTIVE].pf_cfg[qvtl->pcifn_id];
        if (pf.valid) {
            *bw_min = pf.bw_min;
            *bw_max = pf.bw_max;
        }
    }
    // Also reached when the function has no valid slot: callers must test for -1, not just the
    // status.
    return QVT_STATUS_OK;
}
