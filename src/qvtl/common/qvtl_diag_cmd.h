#ifndef QVTL_DIAG_CMD_H
#define QVTL_DIAG_CMD_H

// How the diagnostics operations send their commands (internal).

#include "qvt_ioctl.h"
#include "qvtl_types.h"

// Sends the record of `c` with the handle's instance; returns the
// transport's status.
template <class T>
qvt_status_t qvtl_diag_send(qvtl_t *qvtl, uint32_t code, qvtl_cmd<T> &c)
{
    c.rec.qvtd_num = (uint16_t)qvtl->instance;
    return qvtl_ioctl(qvtl, code, &c.args, 0, 0, (int)sizeof(T));
}

// Sends `c`; once the command went through, copies its result record
// `field` into *out and returns the firmware's status. A transport failure
// returns its status and leaves *out untouched.
template <class T, class R>
qvt_status_t qvtl_diag_run(qvtl_t *qvtl, uint32_t code, qvtl_cmd<T> &c, R T::*field, R *out)
{
    qvt_status_t st = qvtl_diag_send(qvtl, code, c);
    if (st != QVT_STATUS_OK)
        return st;
    *out = c.rec.*field;
    return (qvt_status_t)c.rec.status;
}

// Sends `c` and returns the transport's failure, else the firmware's status.
template <class T>
qvt_status_t qvtl_diag_status(qvtl_t *qvtl, uint32_t code, qvtl_cmd<T> &c)
{
    qvt_status_t st = qvtl_diag_send(qvtl, code, c);
    return st != QVT_STATUS_OK ? st : (qvt_status_t)c.rec.status;
}

#endif  // QVTL_DIAG_CMD_H
