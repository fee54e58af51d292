#ifndef QVTL_LIST_FETCH_H
#define QVTL_LIST_FETCH_H

// The list fetches of the login model: a heap buffer with the command record
// in front and a data area for the caller's whole capacity behind it, the
// record's data pointer aimed at the area, sent with the whole buffer as the
// transfer length (so an FC bsg node carries the area too).

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "qvt_ioctl.h"
#include "qvt_status.h"
#include "qvtl_types.h"

// Sends `code` with a zeroed buffer of the record Rec plus `area_len` bytes.
// `fill` sets up the record given the area's address; after a successful
// send `take` reads the record and the area. Returns QVT_STATUS_ENOMEM when
// the buffer cannot be allocated (nothing sent), else the transport's
// failure or the driver's status; `take` runs only on QVT_STATUS_OK.
template <class Rec, class Fill, class Take>
qvt_status_t qvtl_list_fetch(qvtl_t *qvtl, uint32_t code, size_t area_len, Fill fill, Take take)
{
    size_t total = sizeof(Rec) + area_len;
    if (total > (size_t)INT32_MAX)
        return QVT_STATUS_ENOMEM;
    // calloc keeps the record 8-byte aligned; the transport sees the buffer
    // as an argument buffer, so it is never smaller than one.
    uint8_t *buf =
        static_cast<uint8_t *>(calloc(1, total < QVTL_ARGS_SIZE ? QVTL_ARGS_SIZE : total));
    if (!buf)
        return QVT_STATUS_ENOMEM;
    Rec *rec = reinterpret_cast<Rec *>(buf);
    rec->qvtd_num = (uint16_t)qvtl->instance;
    fill(*rec, buf + sizeof(Rec));
    qvt_status_t st =
        qvtl_ioctl(qvtl, code, reinterpret_cast<qvtl_args_t *>(buf), 0, 0, (int)total);
    if (st == QVT_STATUS_OK)
        st = (qvt_status_t)rec->status;
    if (st == QVT_STATUS_OK)
        take(*rec, buf + sizeof(Rec));
    free(buf);
    return st;
}

#endif  // QVTL_LIST_FETCH_H
