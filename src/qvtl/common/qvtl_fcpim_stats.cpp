// FCP initiator module statistics: the module's IO counters and those kept
// over deleted nexuses.
#include "qvtl_fcpim.h"
#include "qvtl_send.h"
#include "qvtl_stats_query.h"

// Reads the module's counters and the deleted-nexus counters through qvtl_stats_read, each call
// pairing its record's member with the matching descriptor, and clears the module counters with a
// header-only command.
qvt_status_t qvtl_fcpim_get_modstats(qvtl_t *qvtl, const qvtl_stats_t **stats_desc,
                                     qvt_itnim_iostats_t *stats)
{
    return qvtl_stats_read(
        qvtl, &qvt_ioctl_fcpim_modstats_t::modstats, qvtl_qvt_itnim_iostats, stats_desc, stats,
        [&](auto &c) { return qvtl_send_for_ioc(qvtl, QVT_IOCMD_FCPIM_MODSTATS, c); });
}

qvt_status_t qvtl_fcpim_clr_modstats(qvtl_t *qvtl)
{
    return qvtl_send_header(qvtl, QVT_IOCMD_FCPIM_MODSTATS_CLR);
}

// The member is named modstats here too, but it belongs to another record, so the descriptor and
// the command code must change together with it.
qvt_status_t qvtl_fcpim_get_del_itn_stats(qvtl_t *qvtl, const qvtl_stats_t **stats_desc,
                                          qvt_fcpim_del_itn_stats_t *stats)
{
    return qvtl_stats_read(
        qvtl, &qvt_ioctl_fcpim_del_itn_stats_t::modstats, qvtl_qvt_fcpim_del_itn_stats, stats_desc,
        stats, [&](auto &c) { return qvtl_send_for_ioc(qvtl, QVT_IOCMD_FCPIM_DEL_ITN_STATS, c); });
}
