// FCP initiator module: the LUN-mask query and switches, and the IO
// throttle.
#include "qvtl_fcpim.h"

#include <cstring>

#include "qvtl_send.h"

// Each operation sends one command and returns a status. The mask query calls qvtl_ioctl directly
// and so handles the transport's and the driver's status itself, while the mask switches and the
// throttle calls leave that to shared send helpers.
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
    // `st` tells only that the command got through; the driver's own verdict is in the record,
    // which is copied out before that verdict is returned.
    memcpy(query, &c.rec, sizeof *query);
    return (qvt_status_t)c.rec.status;
}

qvt_status_t qvtl_fcpim_lunmask_enable(qvtl_t *qvtl)
{
    return qvtl_send_header(qvtl, QVT_IOCMD_FCPIM_LUNMASK_ENABLE);
}

qvt_status_t qvtl_fcpim_lunmask_disable(qvtl_t *qvtl)
{
    return qvtl_send_header(qvtl, QVT_IOCMD_FCPIM_LUNMASK_DISABLE);
}

qvt_status_t qvtl_fcpim_throttle_query(qvtl_t *qvtl, qvt_defs_fcpim_throttle_t *throttle)
{
    return qvtl_query_member(qvtl, &qvt_ioctl_fcpim_throttle_t::throttle, throttle, [&](auto &c) {
        return qvtl_send_for_ioc(qvtl, QVT_IOCMD_FCPIM_THROTTLE_QUERY, c);
    });
}

qvt_status_t qvtl_fcpim_throttle_set(qvtl_t *qvtl, uint16_t value)
{
    if (!qvtl)
        return QVT_STATUS_EINVAL;
    qvtl_cmd<qvt_ioctl_fcpim_throttle_t> c;
    // The value must be in the record before the send.
    c.rec.throttle.cfg_value = value;
    return qvtl_send_for_ioc(qvtl, QVT_IOCMD_FCPIM_THROTTLE_SET, c);
}
