// FCP initiator module settings that the configuration file keeps too: the
// path failover time-out and the LUN queue depth.
#include "qvtl_config_setters.h"
#include "qvtl_fcpim.h"
#include "qvtl_send.h"

qvt_status_t qvtl_fcpim_fast_failover(qvtl_t *qvtl, uint16_t path_tov)
{
    if (qvtl && path_tov > QVT_FCPIM_PATHTOV_MAX)
        return QVT_STATUS_EINVAL_TOV;
    return qvtl_set_and_record(qvtl, QVT_IOCMD_FCPIM_FAST_FAILOVER, &qvt_ioctl_fcpim_t::path_tov,
                               path_tov, [&] { qvtl_config_fcpim(qvtl, path_tov); });
}

qvt_status_t qvtl_fcpim_qdepth(qvtl_t *qvtl, uint16_t q_depth)
{
    if (qvtl && q_depth > QVT_FCPIM_QDEPTH_MAX)
        return QVT_STATUS_EINVAL_QDEPTH;
    return qvtl_set_and_record(qvtl, QVT_IOCMD_FCPIM_QDEPTH, &qvt_ioctl_fcpim_qdepth_t::q_depth,
                               q_depth, [&] { qvtl_config_qdepth(qvtl, q_depth); });
}
