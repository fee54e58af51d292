// Network boot settings.
#include "qvtl_ethboot.h"

#include <string.h>

#include "qvt_ioctl.h"
#include "qvtl_bios.h"
#include "qvtl_port.h"

namespace {

// Queries the record; when `is_set` holds for it returns `already` with
// nothing written, else applies `set` and writes it back.
template <class IsSet, class Set>
qvt_status_t update(qvtl_t *qvtl, qvt_status_t already, IsSet is_set, Set set)
{
    qvt_ethboot_cfg_t cfg;
    // On an adapter without a valid record this query writes the default one, so enabling boot
    // there sends two writes: the default, then the changed record.
    qvt_status_t st = qvtl_ethboot_query(qvtl, &cfg);
    if (st != QVT_STATUS_OK)
        return st;
    if (is_set(cfg))
        return already;
    set(cfg);
    return qvtl_ethboot_cfg(qvtl, &cfg);
}

}  // namespace

qvt_status_t qvtl_ethboot_cfg(qvtl_t *qvtl, const qvt_ethboot_cfg_t *cfg)
{
    if (!qvtl || !cfg)
        return QVT_STATUS_EINVAL;
    qvtl_cmd<qvt_ioctl_ethboot_t> c;
    c.rec.qvtd_num = (uint16_t)qvtl->instance;
    c.rec.cfg = *cfg;
    // The version has to be set before the checksum, which is computed over the whole record. Both
    // go into the command's copy, so the caller's record keeps its own values.
    c.rec.cfg.version = QVT_ETHBOOT_CFG_VERSION;
    c.rec.cfg.chksum = qvt_checksum_u16(&c.rec.cfg, sizeof c.rec.cfg);
    return qvtl_send(qvtl, QVT_IOCMD_ETHBOOT_CFG, c);
}

qvt_status_t qvtl_ethboot_query(qvtl_t *qvtl, qvt_ethboot_cfg_t *cfg)
{
    if (!qvtl || !cfg)
        return QVT_STATUS_EINVAL;
    qvt_mode_t mode = QVT_MODE_HBA;
    qvt_status_t st = qvtl_port_mode_get(qvtl, QVT_TRUE, &mode);
    if (st != QVT_STATUS_OK)
        return st;
    if (mode == QVT_MODE_HBA)
        return QVT_STATUS_CMD_NOTSUPP;
    qvtl_cmd<qvt_ioctl_ethboot_t> c;
    c.rec.qvtd_num = (uint16_t)qvtl->instance;
    st = qvtl_ioctl(qvtl, QVT_IOCMD_ETHBOOT_QUERY, &c.args, 0, 0, (int)sizeof c.rec);
    if (st != QVT_STATUS_OK)
        return st;
    // A refused read ends here whatever version the reply carries, so the default record is not
    // written over settings that could not be read.
    if (c.rec.status != QVT_STATUS_OK || c.rec.cfg.version == QVT_ETHBOOT_CFG_VERSION) {
        *cfg = c.rec.cfg;
        return (qvt_status_t)c.rec.status;
    }
    // No valid record on the adapter: write the default one.
    qvt_ethboot_cfg_t def;
    memset(&def, 0, sizeof def);
    // qvtl_ethboot_cfg sets the version in its own copy only; def needs it as well because def is
    // what the caller receives.
    def.version = QVT_ETHBOOT_CFG_VERSION;
    st = qvtl_ethboot_cfg(qvtl, &def);
    if (st == QVT_STATUS_OK) {
        // The checksum was also filled in on that copy. Here def still has a zero chksum, the same
        // bytes the write started from, so this yields the value that was sent.
        def.chksum = qvt_checksum_u16(&def, sizeof def);
        *cfg = def;
    }
    return st;
}

qvt_status_t qvtl_ethboot_enable(qvtl_t *qvtl)
{
    return update(
        qvtl, QVT_STATUS_ETHBOOT_ENABLED, [](const qvt_ethboot_cfg_t &c) { return c.enable != 0; },
        [](qvt_ethboot_cfg_t &c) { c.enable = 1; });
}

qvt_status_t qvtl_ethboot_disable(qvtl_t *qvtl)
{
    return update(
        qvtl, QVT_STATUS_ETHBOOT_DISABLED, [](const qvt_ethboot_cfg_t &c) { return c.enable == 0; },
        [](qvt_ethboot_cfg_t &c) { c.enable = 0; });
}

qvt_status_t qvtl_ethboot_vlan(qvtl_t *qvtl, uint16_t vlan)
{
    // The comparison uses the queried record, so asking for VLAN 0 right after the default record
    // was created finds it already set and returns QVT_STATUS_OK.
    return update(
        qvtl, QVT_STATUS_OK, [vlan](const qvt_ethboot_cfg_t &c) { return c.vlan == vlan; },
        [vlan](qvt_ethboot_cfg_t &c) { c.vlan = vlan; });
}
