// The transceiver: its memory image and the speed check.
#include "qvtl_diag.h"
#include "qvtl_diag_cmd.h"

qvt_status_t qvtl_diag_sfp_query(qvtl_t *qvtl, sfp_mem_t *sfp)
{
    if (!qvtl || !sfp)
        return QVT_STATUS_EINVAL;
    qvtl_cmd<qvt_ioctl_diag_sfp_t> c;
    // The image is copied straight into the caller's buffer, which must hold a full sfp_mem_t.
    return qvtl_diag_run(qvtl, QVT_IOCMD_DIAG_SFP, c, &qvt_ioctl_diag_sfp_t::sfp, sfp);
}

qvt_status_t qvtl_sfp_speed(qvtl_t *qvtl, qvt_port_speed_t speed)
{
    if (!qvtl)
        return QVT_STATUS_EINVAL;
    qvtl_cmd<qvt_ioctl_sfp_speed_t> c;
    c.rec.speed = speed;
    // The status is the answer, so a result other than QVT_STATUS_OK can also be a transport
    // failure.
    return qvtl_diag_status(qvtl, QVT_IOCMD_SFP_SPEED, c);
}
