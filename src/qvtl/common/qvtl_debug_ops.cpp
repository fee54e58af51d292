// Driver log level set, port log, driver trace, firmware-state clear and
// adapter memory read.
#include <cstdlib>
#include <cstring>

#include "qvtl_config.h"
#include "qvtl_config_setters.h"
#include "qvtl_debug.h"

namespace {

// Sends log, trace, port-log and memory-read commands to the driver, each record carrying the
// handle's instance number. Commands without further arguments share send_header, which
// dereferences the handle unchecked, so its callers test for null first. The two that return bulk
// data place record and data area in one zeroed heap block, and copy results out only after both
// the transport and the driver report success.
qvt_status_t send_header(qvtl_t *qvtl, uint32_t code)
{
    qvtl_cmd<qvt_ioctl_gen_t> c;
    c.rec.qvtd_num = (uint16_t)qvtl->instance;
    return qvtl_send(qvtl, code, c);
}

}  // namespace

qvt_status_t qvtl_log_set_level(qvtl_t *qvtl, int log_level, int16_t mod_id)
{
    if (!qvtl)
        return QVT_STATUS_EINVAL;
    qvtl_cmd<qvt_ioctl_log_t> c;
    c.rec.qvtd_num = (uint16_t)qvtl->instance;
    c.rec.log_level = (uint32_t)log_level;
    c.rec.mod_id = mod_id;
    qvt_status_t st = qvtl_send(qvtl, QVT_IOCMD_LOG_SET_LEVEL, c);
    // The level is stored only after the driver has accepted it, and for other modules the
    // driver's result is final.
    if (st != QVT_STATUS_OK || mod_id != QVT_LOG_MODULE_FC)
        return st;
    return qvtl_config_persist([&] { qvtl_config_log_level(qvtl, log_level); });
}

const char *qvtl_get_log_level_str(int log_level)
{
    static const char *const names[] = {"None", "Critical", "Error", "Warning", "Info"};
    // The upper bound must match the last index of names, or the lookup would run past the table.
    if (log_level < 0 || log_level > (int)QVT_LOG_INFO)
        return names[0];
    return names[log_level];
}

qvt_status_t qvtl_debug_portlog(qvtl_t *qvtl, qvt_plog_t *plog)
{
    if (!qvtl || !plog)
        return QVT_STATUS_EINVAL;
    struct with_area {
        qvt_ioctl_debug_t rec;
        qvt_plog_t area;
    };
    // The 12312-byte log must directly follow a 32-byte record, with no padding between them.
    static_assert(sizeof(with_area) == 12344, "");
    auto *buf = static_cast<with_area *>(calloc(1, sizeof(with_area)));
    if (!buf)
        return QVT_STATUS_ENOMEM;
    buf->rec.qvtd_num = (uint16_t)qvtl->instance;
    buf->rec.bufsz = sizeof buf->area;
    buf->rec.buf_ptr = (uint64_t)(uintptr_t)&buf->area;
    qvt_status_t st = qvtl_ioctl(qvtl, QVT_IOCMD_DEBUG_PORTLOG,
                                 reinterpret_cast<qvtl_args_t *>(buf), 0, 0, (int)sizeof *buf);
    // A good transport result only means the record came back; the driver's own verdict is in its
    // status field.
    if (st == QVT_STATUS_OK)
        st = (qvt_status_t)buf->rec.status;
    if (st == QVT_STATUS_OK)
        memcpy(plog, &buf->area, sizeof *plog);
    free(buf);
    return st;
}

qvt_status_t qvtl_debug_portlog_clr(qvtl_t *qvtl)
{
    return qvtl ? send_header(qvtl, QVT_IOCMD_DEBUG_PORTLOG_CLR) : QVT_STATUS_EINVAL;
}

qvt_status_t qvtl_debug_portlog_ctl(qvtl_t *qvtl, qvt_boolean_t ctl)
{
    if (!qvtl)
        return QVT_STATUS_EINVAL;
    qvtl_cmd<qvt_ioctl_portlogctl_t> c;
    c.rec.qvtd_num = (uint16_t)qvtl->instance;
    c.rec.ctl = (uint32_t)ctl;
    return qvtl_send(qvtl, QVT_IOCMD_DEBUG_PORTLOG_CTL, c);
}

qvt_status_t qvtl_debug_control_dtrc(qvtl_t *qvtl, qvt_boolean_t bcntl)
{
    if (!qvtl)
        return QVT_STATUS_EINVAL;
    return send_header(qvtl, bcntl ? QVT_IOCMD_DEBUG_START_DTRC : QVT_IOCMD_DEBUG_STOP_DTRC);
}

qvt_status_t qvtl_debug_control_ftrc(qvtl_t *, qvt_boolean_t)
{
    return QVT_STATUS_CMD_NOTSUPP;
}

qvt_status_t qvtl_debug_fw_state_clr(qvtl_t *qvtl)
{
    return qvtl ? send_header(qvtl, QVT_IOCMD_DEBUG_FW_STATE_CLR) : QVT_STATUS_EINVAL;
}

qvt_status_t qvtl_diag_memread(qvtl_t *qvtl, uint64_t *kva_add, uint32_t nwords, uint64_t off,
                               void *buffer)
{
    if (!qvtl || !kva_add)
        return QVT_STATUS_EINVAL;
    // The transfer length travels as an int: sized in 64 bits, refused when
    // it would not fit.
    uint64_t data_len = 4ull * nwords;
    // For 4 words this is 16 bytes of data plus the 40-byte record, 56 in all. A count of
    // 0x40000000 would wrap to 0 in 32 bits; here it gives 4 GiB and is refused.
    uint64_t total = data_len + sizeof(qvt_ioctl_diag_kva_t);
    if (total > (uint64_t)INT32_MAX)
        return QVT_STATUS_EINVAL;
    auto *buf = static_cast<uint8_t *>(calloc(1, (size_t)total));
    if (!buf)
        return QVT_STATUS_FAILED;
    auto *rec = reinterpret_cast<qvt_ioctl_diag_kva_t *>(buf);
    rec->qvtd_num = (uint16_t)qvtl->instance;
    rec->nwords = nwords;
    rec->addr = *kva_add;
    rec->offset = off;
    // The data area starts right behind the record, inside the same block, so the one length
    // passed below covers both.
    rec->buf_ptr = (uint64_t)(uintptr_t)(buf + sizeof *rec);
    qvt_status_t st = qvtl_ioctl(qvtl, QVT_IOCMD_DIAG_MEMREAD, reinterpret_cast<qvtl_args_t *>(buf),
                                 0, 0, (int)total);
    if (st == QVT_STATUS_OK)
        st = (qvt_status_t)rec->status;
    // On failure the caller's address and buffer keep their old contents. Without a buffer the
    // address is still updated; with one, it must have room for four bytes per word.
    if (st == QVT_STATUS_OK) {
        if (buffer)
            memcpy(buffer, buf + sizeof *rec, (size_t)data_len);
        *kva_add = rec->addr;
    }
    free(buf);
    return st;
}
