#include "qvtl_cee.h"

#include <cstdlib>
#include <cstring>

#include "qvtl_ioc.h"

qvt_status_t qvtl_cee_get_attr(qvtl_t *qvtl, qvt_cee_attr_t *cee_attr)
{
    if (!qvtl || !cee_attr)
        return QVT_STATUS_EINVAL;
    if (qvtl_ioc_get_ioc_type(qvtl) == QVT_IOC_TYPE_FC)
        return QVT_STATUS_CMD_NOTSUPP;

    // The header with the 832-byte data area right behind it.
    const size_t total = sizeof(qvt_ioctl_cee_attr_t) + sizeof(qvt_cee_attr_t);
    static_assert(total == 856, "CEE attribute buffer is 856 bytes");
    uint8_t *area = static_cast<uint8_t *>(calloc(1, sizeof(qvt_cee_attr_t)));
    if (!area)
        return QVT_STATUS_FAILED;
    qvtl_cmd<qvt_ioctl_cee_attr_t> c;
    c.rec.qvtd_num = (uint16_t)qvtl->instance;
    c.rec.buf_size = sizeof(qvt_cee_attr_t);
    c.rec.buf_ptr = (uint64_t)(uintptr_t)area;
    qvt_status_t st = qvtl_ioctl(qvtl, QVT_IOCMD_CEE_GET_ATTR, &c.args, (int)total, (int)total - 4,
                                 (int)sizeof c.rec);
    if (st == QVT_STATUS_OK) {
        memcpy(cee_attr, area, sizeof *cee_attr);
        st = (qvt_status_t)c.rec.status;
    }
    free(area);
    return st;
}
