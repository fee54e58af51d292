// Trace and register files in the drivers' debugfs directories.
#include <fcntl.h>
#include <stdio.h>
#include <string.h>

#include "qvt_debugfs_records.h"
#include "qvtl_platform.h"
#include "qvtl_special_servers.h"

namespace {

const char *kDebugfsRoot = "/sys/kernel/debug";

// The IOC's debugfs directory file `leaf`; false when the hardware path
// would leave the directory.
bool debugfs_path(const qvtl_t *qvtl, const char *leaf, char *out, size_t cap)
{
    // The hardware path becomes part of a file name, so a slash or ".." in it could lead to
    // another file.
    if (strchr(qvtl->ioc_hwpath, '/') || strstr(qvtl->ioc_hwpath, ".."))
        return false;
    // Every type other than FC and FCoE falls to the second directory name.
    const char *type =
        (qvtl->ioc_type == QVT_IOC_TYPE_FC || qvtl->ioc_type == QVT_IOC_TYPE_FCoE) ? "qvt" : "rzn";
    int n = snprintf(out, cap, "%s/%s/pci_dev:%s/%s", kDebugfsRoot, type, qvtl->ioc_hwpath, leaf);
    // snprintf returns the length it needed, so n >= cap means the path was cut. It is refused
    // rather than opened as some other name.
    return n > 0 && (size_t)n < cap;
}

// Copies the record out of the argument buffer, which must hold at least sizeof(T) bytes. Changes
// to the copy do not reach the caller.
template <class T>
T load(const qvtl_args_t *args)
{
    T rec;
    memcpy(&rec, args, sizeof rec);
    return rec;
}

// The handlers return void, so this field is their only way to report a result.
void set_status(qvtl_args_t *args, qvt_status_t st)
{
    args->gen.status = st;
}

}  // namespace

void qvtl_debug_trc(qvtl_t *qvtl, uint32_t cmd, qvtl_args_t *args, int, int)
{
    const char *leaf = cmd == QVT_IOCMD_DEBUG_DRV_TRACE        ? "drvtrc"
                       : cmd == QVT_IOCMD_DEBUG_FW_TRACE       ? "fwtrc"
                       : cmd == QVT_IOCMD_DEBUG_FW_SAVED_TRACE ? "fwsave"
                                                               : nullptr;
    if (!leaf) {
        set_status(args, QVT_STATUS_CMD_NOTSUPP);
        return;
    }
    qvt_ioctl_debug_t rec = load<qvt_ioctl_debug_t>(args);
    char path[512];
    // A refused path and a failed open both give -1 and are reported alike as QVT_STATUS_EFOPEN.
    int fd = debugfs_path(qvtl, leaf, path, sizeof path) ? qvtl_pf_open(path, O_RDWR) : -1;
    if (fd < 0) {
        set_status(args, QVT_STATUS_EFOPEN);
        return;
    }
    // One read of a whole trace buffer; a caller that says its buffer is
    // smaller gets no more than that.
    size_t len = QVT_DEBUG_TRC_BUFSZ;
    // A size of 0 counts as not stated, so the full length is read and the caller's buffer must be
    // that large.
    if (rec.bufsz && rec.bufsz < len)
        len = rec.bufsz;
    void *buf = (void *)(uintptr_t)rec.buf_ptr;
    // A null buffer skips the read and fails. A short or empty read counts as success, and the
    // number of bytes is not passed back.
    ssize_t n = buf ? qvtl_pf_read(fd, buf, len) : -1;
    qvtl_pf_close(fd);
    set_status(args, n < 0 ? QVT_STATUS_FAILED : QVT_STATUS_OK);
}

void qvtl_debug_reg(qvtl_t *qvtl, uint32_t cmd, qvtl_args_t *args, int, int)
{
    bool read = cmd == QVT_IOCMD_DEBUG_REG_READ;
    if (!read && cmd != QVT_IOCMD_DEBUG_REG_WRITE) {
        set_status(args, QVT_STATUS_CMD_NOTSUPP);
        return;
    }
    char text[32];
    uint32_t nwords = 0;
    void *buf = nullptr;
    if (read) {
        qvt_ioctl_diag_regread_t rec = load<qvt_ioctl_diag_regread_t>(args);
        // Both numbers are hexadecimal without a prefix: offset 0x1c and 4 words give "1c:4".
        snprintf(text, sizeof text, "%x:%x", rec.off, rec.nwords);
        nwords = rec.nwords;
        buf = (void *)(uintptr_t)rec.buf_ptr;
    } else {
        qvt_ioctl_diag_regwrite_t rec = load<qvt_ioctl_diag_regwrite_t>(args);
        snprintf(text, sizeof text, "%x:%x", rec.off, rec.word);
    }
    char path[512];
    int fd = debugfs_path(qvtl, read ? "regrd" : "regwr", path, sizeof path)
                 ? qvtl_pf_open(path, O_RDWR)
                 : -1;
    if (fd < 0) {
        set_status(args, QVT_STATUS_EFOPEN);
        return;
    }
    qvt_status_t st = QVT_STATUS_OK;
    size_t len = strlen(text);
    // A register read writes its request and then reads the answer through the same descriptor, 4
    // bytes a word, so 4 words need 16 bytes. A short write counts as failure, and the answer is
    // then not read.
    if (qvtl_pf_write(fd, text, len) != (ssize_t)len)
        st = QVT_STATUS_FAILED;
    else if (read && (!buf || qvtl_pf_read(fd, buf, (size_t)nwords * 4) < 0))
        st = QVT_STATUS_FAILED;
    qvtl_pf_close(fd);
    set_status(args, st);
}
