// Ethernet port counters and offload configuration.
#include "qvtl_ethport.h"
#include "qvtl_port.h"

qvt_status_t qvtl_ethport_get_stats(qvtl_t *qvtl, const qvtl_stats_t **desc,
                                    qvt_ethport_stats_t *stats)
{
    if (!qvtl || !desc || !stats)
        return QVT_STATUS_EINVAL;
    qvt_ioctl_ethport_stats_t rec = {};
    rec.qvtd_num = (uint16_t)qvtl->instance;
    qvt_status_t st = qvtl_ioctl_nomask(qvtl, QVT_IOCMD_ETHPORT_GET_STATS, &rec, (int)sizeof rec);
    // Returning before either output is assigned keeps *stats and *desc in step: both are written
    // or neither is.
    if (st != QVT_STATUS_OK)
        return st;
    *stats = rec.stats;
    *desc = &qvtl_qvt_ethport_stats;
    return (qvt_status_t)rec.status;
}

qvt_status_t qvtl_ethport_reset_stats(qvtl_t *qvtl)
{
    // The handle is passed on without a null check of its own; the result is whatever the port
    // reset returns.
    return qvtl_port_reset_stats(qvtl);
}

qvt_status_t qvtl_ethport_get_cfg(qvtl_t *qvtl, qvt_ethport_cfg_t *cfg)
{
    if (!qvtl || !cfg)
        return QVT_STATUS_EINVAL;
    qvt_ioctl_ethport_cfg_t rec = {};
    rec.qvtd_num = (uint16_t)qvtl->instance;
    qvt_status_t st = qvtl_ioctl_nomask(qvtl, QVT_IOCMD_ETHPORT_GET_CFG, &rec, (int)sizeof rec);
    if (st != QVT_STATUS_OK)
        return st;
    *cfg = rec.cfg;
    // An error status from the driver can come with a filled *cfg, so callers must check the
    // status before they use the contents.
    return (qvt_status_t)rec.status;
}
