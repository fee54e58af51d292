/*
 * Fetches the CEE attributes into the caller's buffer, turning away null arguments and the type
 * QVT_IOC_TYPE_FC before any exchange takes place.
 */
#include "qvtl_cee.h"

#include "qvtl_ioc.h"

qvt_status_t qvtl_cee_get_attr(qvtl_t *qvtl, qvt_cee_attr_t *cee_attr)
{
    if (!qvtl || !cee_attr)
        return QVT_STATUS_EINVAL;
    if (qvtl_ioc_get_ioc_type(qvtl) == QVT_IOC_TYPE_FC)
        return QVT_STATUS_CMD_NOTSUPP;

    static_assert(sizeof(qvt_ioctl_cee_attr_t) + sizeof(qvt_cee_attr_t) == 856, "");
    return qvtl_cee_exchange(qvtl, QVT_IOCMD_CEE_GET_ATTR, cee_attr, sizeof *cee_attr, true);
}
