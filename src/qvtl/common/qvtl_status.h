#ifndef QVTL_STATUS_H
#define QVTL_STATUS_H

#include <cerrno>

#include "qvt_status.h"

// Returns the message text of a status: the table entry for 0..276, and
// "Unknown Failure" for 277 (the end marker) and every larger value. The text
// is static and shared; callers must neither change nor free it.
const char *qvtl_status_to_string(qvt_status_t errcode);

// Stores a status as the process-wide last status (shared by all threads).
void qvtl_set_last_error(qvt_status_t status);

// Returns the last status stored, QVT_STATUS_OK when none was stored yet.
qvt_status_t qvtl_get_last_error(void);

// Maps an errno value of a failed system call to the status the driver
// transport reports for it; any errno not listed is QVT_STATUS_FAILED.
static inline int qvtl_get_status(int err)
{
    switch (err) {
    case EINTR:
        return QVT_STATUS_EINTR;
    case EIO:
        return QVT_STATUS_EIO;
    case ENXIO:
        return QVT_STATUS_ENXIO;
    case EBADF:
        return QVT_STATUS_EBADF;
    case ENOMEM:
        return QVT_STATUS_ENOMEM;
    case ENODEV:
        return QVT_STATUS_NODEV;
    case EINVAL:
        return QVT_STATUS_EINVAL;
    case ENOTTY:
        return QVT_STATUS_ENOTTY;
    case EOPNOTSUPP:
        return QVT_STATUS_CMD_NOTSUPP;
    default:
        return QVT_STATUS_FAILED;
    }
}

#endif  // QVTL_STATUS_H
