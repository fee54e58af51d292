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

    // One buffer: the header with the 832-byte data area right behind it,
    // both exchanged, so a transport that copies only the payload carries the
    // attributes too. It is never smaller than the argument buffer.
    const size_t total = sizeof(qvt_ioctl_cee_attr_t) + sizeof(qvt_cee_attr_t);
    static_assert(total == 856, "CEE attribute buffer is 856 bytes");
    auto *args = static_cast<qvtl_args_t *>(calloc(1, sizeof(qvtl_args_t)));
    if (!args)
        return QVT_STATUS_FAILED;
    auto *rec = reinterpret_cast<qvt_ioctl_cee_attr_t *>(args);
    uint8_t *area = args->buf + sizeof *rec;
    rec->qvtd_num = (uint16_t)qvtl->instance;
    rec->buf_size = sizeof(qvt_cee_attr_t);
    rec->buf_ptr = (uint64_t)(uintptr_t)area;
    qvt_status_t st =
        qvtl_ioctl(qvtl, QVT_IOCMD_CEE_GET_ATTR, args, (int)total, (int)total - 4, (int)total);
    if (st == QVT_STATUS_OK) {
        memcpy(cee_attr, area, sizeof *cee_attr);
        st = (qvt_status_t)rec->status;
    }
    free(args);
    return st;
}
