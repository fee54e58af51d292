// FCP initiator module statistics: the module's IO counters and those kept
// over deleted nexuses.
#include "qvtl_fcpim.h"
#include "qvtl_send.h"

qvt_status_t qvtl_fcpim_get_modstats(qvtl_t *qvtl, const qvtl_stats_t **stats_desc,
                                     qvt_itnim_iostats_t *stats)
{
    if (!qvtl || !stats)
        return QVT_STATUS_EINVAL;
    qvtl_cmd<qvt_ioctl_fcpim_modstats_t> c;
    qvt_status_t st = qvtl_send_for_ioc(qvtl, QVT_IOCMD_FCPIM_MODSTATS, c);
    if (st == QVT_STATUS_OK) {
        *stats = c.rec.modstats;
        if (stats_desc)
            *stats_desc = &qvtl_qvt_itnim_iostats;
    }
    return st;
}

qvt_status_t qvtl_fcpim_clr_modstats(qvtl_t *qvtl)
{
    return qvtl_send_header(qvtl, QVT_IOCMD_FCPIM_MODSTATS_CLR);
}

qvt_status_t qvtl_fcpim_get_del_itn_stats(qvtl_t *qvtl, const qvtl_stats_t **stats_desc,
                                          qvt_fcpim_del_itn_stats_t *stats)
{
    if (!qvtl || !stats)
        return QVT_STATUS_EINVAL;
    qvtl_cmd<qvt_ioctl_fcpim_del_itn_stats_t> c;
    qvt_status_t st = qvtl_send_for_ioc(qvtl, QVT_IOCMD_FCPIM_DEL_ITN_STATS, c);
    if (st == QVT_STATUS_OK) {
        *stats = c.rec.modstats;
        if (stats_desc)
            *stats_desc = &qvtl_qvt_fcpim_del_itn_stats;
    }
    return st;
}
