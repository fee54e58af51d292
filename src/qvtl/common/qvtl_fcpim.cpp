// FCP initiator module queries.
#include "qvtl_fcpim.h"

#include <cstring>

qvt_status_t qvtl_fcpim_lunmask_query(qvtl_t *qvtl, qvt_ioctl_fcpim_lunmask_query_t *query)
{
    if (!qvtl || !query)
        return QVT_STATUS_EINVAL;
    qvtl_cmd<qvt_ioctl_fcpim_lunmask_query_t> c;
    c.rec.qvtd_num = (uint16_t)qvtl->instance;
    qvt_status_t st =
        qvtl_ioctl(qvtl, QVT_IOCMD_FCPIM_LUNMASK_QUERY, &c.args, 0, 0, (int)sizeof c.rec);
    if (st != QVT_STATUS_OK)
        return st;
    memcpy(query, &c.rec, sizeof *query);
    return (qvt_status_t)c.rec.status;
}

qvt_status_t qvtl_fcpim_throttle_query(qvtl_t *qvtl, qvt_defs_fcpim_throttle_t *throttle)
{
    if (!qvtl || !throttle)
        return QVT_STATUS_EINVAL;
    qvtl_cmd<qvt_ioctl_fcpim_throttle_t> c;
    c.rec.qvtd_num = (uint16_t)qvtl->instance;
    qvt_status_t st = qvtl_send(qvtl, QVT_IOCMD_FCPIM_THROTTLE_QUERY, c);
    if (st == QVT_STATUS_OK)
        *throttle = c.rec.throttle;
    return st;
}
