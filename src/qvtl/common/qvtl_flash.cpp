#include "qvtl_flash.h"

#include <cstring>

qvt_status_t qvtl_flash_get_attr(qvtl_t *qvtl, qvt_flash_attr_t *attr)
{
    if (!qvtl || !attr)
        return QVT_STATUS_EINVAL;
    qvtl_cmd<qvt_ioctl_flash_attr_t> c;
    c.rec.qvtd_num = (uint16_t)qvtl->instance;
    qvt_status_t st = qvtl_send(qvtl, QVT_IOCMD_FLASH_GET_ATTR, c);
    if (st == QVT_STATUS_OK)
        memcpy(attr, &c.rec.attr, sizeof *attr);
    return st;
}
