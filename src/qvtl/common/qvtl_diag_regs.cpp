// Register read and write (served by the drivers' debugfs files).
#include <climits>
#include <memory>
#include <new>

#include "qvt_debugfs_records.h"
#include "qvtl_diag.h"
#include "qvtl_diag_cmd.h"

qvt_status_t qvtl_diag_regread(qvtl_t *qvtl, uint32_t off, uint32_t nwords, uint32_t *buffer,
                               uint32_t force)
{
    // The byte count and the lengths built on it (up to nwords * 4 + 32)
    // must fit the transport's int lengths before anything is sent.
    if (!qvtl || !buffer || nwords > (uint32_t)((INT_MAX - 32) / 4))
        return QVT_STATUS_EINVAL;
    std::unique_ptr<qvtl_cmd<qvt_ioctl_diag_regread_t>> c(new (std::nothrow)
                                                              qvtl_cmd<qvt_ioctl_diag_regread_t>);
    if (!c)
        return QVT_STATUS_FAILED;
    const int bytes = (int)nwords * 4;
    c->rec.qvtd_num = (uint16_t)qvtl->instance;
    c->rec.off = off;
    c->rec.nwords = nwords;
    c->rec.force = force;
    c->rec.buf_ptr = (uint64_t)(uintptr_t)buffer;
    qvt_status_t st = qvtl_ioctl(qvtl, QVT_IOCMD_DIAG_REGREAD, &c->args, bytes + 32, bytes + 28,
                                 (int)sizeof(qvt_ioctl_diag_regread_t));
    return st != QVT_STATUS_OK ? st : (qvt_status_t)c->rec.status;
}

qvt_status_t qvtl_diag_regwrite(qvtl_t *qvtl, uint32_t off, uint32_t word, uint32_t force)
{
    if (!qvtl)
        return QVT_STATUS_EINVAL;
    qvtl_cmd<qvt_ioctl_diag_regwrite_t> c;
    c.rec.off = off;
    c.rec.word = word;
    c.rec.force = force;
    return qvtl_diag_status(qvtl, QVT_IOCMD_DIAG_REGWRITE, c);
}
