// Ethernet port attributes.
#include "qvtl_ethport.h"

#include "qvt_ioctl.h"

qvt_status_t qvtl_ethport_get_attr(qvtl_t *qvtl, qvt_ethport_attr_t *attr)
{
    if (!qvtl || !attr)
        return QVT_STATUS_EINVAL;
    // Starts zeroed, so a field the driver leaves alone reaches the caller as zero and not as
    // leftover stack contents.
    qvt_ioctl_ethport_attr_t rec = {};
    rec.qvtd_num = (uint16_t)qvtl->instance;
    qvt_status_t st = qvtl_ioctl_nomask(qvtl, QVT_IOCMD_ETHPORT_GET_ATTR, &rec, (int)sizeof rec);
    if (st != QVT_STATUS_OK)
        return st;
    *attr = rec.attr;
    return (qvt_status_t)rec.status;
}
