// FCP initiator module settings that the configuration file keeps too: the
// path failover time-out and the LUN queue depth.
#include "qvtl_config_setters.h"
#include "qvtl_fcpim.h"
#include "qvtl_send.h"

qvt_status_t qvtl_fcpim_fast_failover(qvtl_t *qvtl, uint16_t path_tov)
{
    if (!qvtl)
        return QVT_STATUS_EINVAL;
    if (path_tov > QVT_FCPIM_PATHTOV_MAX)
        return QVT_STATUS_EINVAL_TOV;
    qvtl_cmd<qvt_ioctl_fcpim_t> c;
    c.rec.path_tov = path_tov;
    return qvtl_send_and_record(qvtl, QVT_IOCMD_FCPIM_FAST_FAILOVER, c,
                                [&] { qvtl_config_fcpim(qvtl, path_tov); });
}

qvt_status_t qvtl_fcpim_qdepth(qvtl_t *qvtl, uint16_t q_depth)
{
    if (!qvtl)
        return QVT_STATUS_EINVAL;
    if (q_depth > QVT_FCPIM_QDEPTH_MAX)
        return QVT_STATUS_EINVAL_QDEPTH;
    qvtl_cmd<qvt_ioctl_fcpim_qdepth_t> c;
    c.rec.q_depth = q_depth;
    return qvtl_send_and_record(qvtl, QVT_IOCMD_FCPIM_QDEPTH, c,
                                [&] { qvtl_config_qdepth(qvtl, q_depth); });
}
