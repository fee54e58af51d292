// vNIC attributes and counters: a header command whose data area, too large
// for the argument buffer, comes from the heap.
#include <cstdlib>
#include <cstring>

#include "qvtl_pcifn.h"

namespace {

// Sends `code` for the handle's function with a zeroed heap area of `size`
// bytes behind buf_ptr; on the driver's OK copies the area to `out`. Returns
// QVT_STATUS_ENOMEM when the area cannot be had; the area is always freed.
qvt_status_t read_area(qvtl_t *qvtl, uint32_t code, void *out, size_t size)
{
    void *area = calloc(1, size);
    if (!area)
        return QVT_STATUS_ENOMEM;
    qvtl_cmd<qvt_ioctl_vnic_attr_t> c;
    c.rec.qvtd_num = (uint16_t)qvtl->instance;
    c.rec.pcifn_id = (uint16_t)qvtl->pcifn_id;
    c.rec.bufsz = size;
    c.rec.buf_ptr = (uint64_t)(uintptr_t)area;
    const int total = (int)(sizeof c.rec + size);
    qvt_status_t st = qvtl_ioctl(qvtl, code, &c.args, total, total, (int)sizeof c.rec);
    if (st == QVT_STATUS_OK)
        st = (qvt_status_t)c.rec.status;
    if (st == QVT_STATUS_OK)
        memcpy(out, area, size);
    free(area);
    return st;
}

}  // namespace

qvt_status_t qvtl_vnic_get_attr(qvtl_t *qvtl, qvt_vnic_attr_t *vnic_attr)
{
    if (!qvtl || !vnic_attr)
        return QVT_STATUS_EINVAL;
    return read_area(qvtl, QVT_IOCMD_VNIC_GET_ATTR, vnic_attr, sizeof *vnic_attr);
}

qvt_status_t qvtl_vnic_get_stats(qvtl_t *qvtl, const qvtl_stats_t **desc,
                                 qvt_vnic_stats_t *vnic_stats)
{
    if (!qvtl || !desc || !vnic_stats)
        return QVT_STATUS_EINVAL;
    qvt_status_t st = read_area(qvtl, QVT_IOCMD_VNIC_GET_STATS, vnic_stats, sizeof *vnic_stats);
    if (st == QVT_STATUS_OK)
        *desc = &qvtl_qvt_vnic_stats;
    return st;
}
