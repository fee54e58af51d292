// CEE counters of the Ethernet side of a converged port, and the one
// exchange the CEE queries share.
#include <cstdlib>
#include <cstring>

#include "qvtl_cee.h"
#include "qvtl_ioc.h"

qvt_status_t qvtl_cee_exchange(qvtl_t *qvtl, uint32_t code, void *data, size_t size,
                               bool copy_always)
{
    // One buffer: the header with the data area right behind it, both
    // exchanged, so a transport that copies only the payload carries the
    // data too. It is never smaller than the argument buffer.
    if (sizeof(qvt_ioctl_cee_attr_t) + size > sizeof(qvtl_args_t))
        return QVT_STATUS_EINVAL;
    auto *args = static_cast<qvtl_args_t *>(calloc(1, sizeof(qvtl_args_t)));
    if (!args)
        return QVT_STATUS_FAILED;
    auto *rec = reinterpret_cast<qvt_ioctl_cee_attr_t *>(args);
    uint8_t *area = args->buf + sizeof *rec;
    rec->qvtd_num = (uint16_t)qvtl->instance;
    rec->buf_size = (uint32_t)size;
    rec->buf_ptr = (uint64_t)(uintptr_t)area;
    const int total = (int)(sizeof *rec + size);
    qvt_status_t st = qvtl_ioctl(qvtl, code, args, total, total - 4, total);
    if (st == QVT_STATUS_OK) {
        st = (qvt_status_t)rec->status;
        if (copy_always || st == QVT_STATUS_OK)
            memcpy(data, area, size);
    }
    free(args);
    return st;
}

qvt_status_t qvtl_cee_get_stats(qvtl_t *qvtl, const qvtl_stats_t **desc, qvt_cee_stats_t *stats)
{
    if (!qvtl || !desc || !stats)
        return QVT_STATUS_EINVAL;
    if (qvtl_ioc_get_ioc_type(qvtl) == QVT_IOC_TYPE_FC)
        return QVT_STATUS_CMD_NOTSUPP;
    static_assert(sizeof(qvt_ioctl_cee_stats_t) + sizeof(qvt_cee_stats_t) == 96, "");
    qvt_status_t st = qvtl_cee_exchange(qvtl, QVT_IOCMD_CEE_GET_STATS, stats, sizeof *stats, false);
    if (st == QVT_STATUS_OK)
        *desc = &qvtl_qvt_cee_stats;
    return st;
}

qvt_status_t qvtl_cee_reset_stats(qvtl_t *qvtl)
{
    if (!qvtl)
        return QVT_STATUS_EINVAL;
    if (qvtl_ioc_get_ioc_type(qvtl) == QVT_IOC_TYPE_FC)
        return QVT_STATUS_CMD_NOTSUPP;
    qvtl_cmd<qvt_ioctl_gen_t> c;
    c.rec.qvtd_num = (uint16_t)qvtl->instance;
    return qvtl_send(qvtl, QVT_IOCMD_CEE_RESET_STATS, c);
}
