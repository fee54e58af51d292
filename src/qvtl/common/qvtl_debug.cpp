// Driver log levels.
#include "qvtl_debug.h"

// Asks the driver for one module's log level; the output is zeroed before sending, so a failed
// command leaves 0 there.
qvt_status_t qvtl_log_get_level(qvtl_t *qvtl, int *log_level, int16_t mod_id)
{
    if (!qvtl || !log_level)
        return QVT_STATUS_EINVAL;
    *log_level = 0;
    qvtl_cmd<qvt_ioctl_log_t> c;
    c.rec.qvtd_num = (uint16_t)qvtl->instance;
    c.rec.mod_id = mod_id;
    qvt_status_t st = qvtl_send(qvtl, QVT_IOCMD_LOG_GET_LEVEL, c);
    if (st == QVT_STATUS_OK)
        *log_level = (int)c.rec.log_level;
    return st;
}
