// Fetching the events a driver queued for one application.
#include <errno.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "qvt_ioctl.h"
#include "qvtl_aen.h"

// Fetches up to *count queued events of one application from the driver in a single command. The
// request header and the reply's entries share one buffer. The caller's array is filled only when
// both the transport and the driver report success, and *count then holds the number of entries
// copied.
qvt_status_t qvtl_aen_get_events(qvtl_t *qvtl, qvt_aen_entry_t *events, int *count,
                                 qvt_aen_app_t app)
{
    if (!qvtl || !events || !count)
        return QVT_STATUS_EINVAL;
    const int asked = std::clamp(*count, 0, QVT_AEN_FETCH_MAX);
    *count = asked;
    // The transport's argument buffer at least, so that the transport may
    // treat it as one; the driver writes at most 24 + 64 x asked bytes.
    const size_t bytes = std::max(sizeof(qvtl_args_t), sizeof(qvt_ioctl_aen_t) +
                                                           sizeof(qvt_aen_entry_t) * (size_t)asked);
    // 64-bit words give the record its alignment, and their number is rounded up: 3 entries need
    // 24 + 64 x 3 = 216 bytes, so 27 words, unless the argument type is larger.
    std::vector<uint64_t> storage;
    try {
        storage.assign((bytes + 7) / 8, 0);
    } catch (const std::bad_alloc &) {
        return QVT_STATUS_ENOMEM;
    }
    auto *rec = reinterpret_cast<qvt_ioctl_aen_t *>(storage.data());
    rec->qvtd_num = (uint32_t)qvtl->instance;
    rec->aen_count = (uint32_t)asked;
    rec->app_id = (uint32_t)app;
    rec->block = 0;
    rec->rsvd = 0;
    qvt_status_t st = qvtl_ioctl(qvtl, QVT_IOCMD_AEN_GET, reinterpret_cast<qvtl_args_t *>(rec), 0,
                                 0, (int)QVT_AEN_FETCH_BYTES(asked));
    if (st != QVT_STATUS_OK) {
        printf("%s:%d ioctl error: %s, fd: %d, app: %d inst: %d\n", __func__, __LINE__,
               strerror(errno), qvtl->fd, (int)app, qvtl->instance);
        return st;
    }
    *count = (int)std::min<uint32_t>(rec->aen_count, (uint32_t)asked);
    // The count was cut to the number asked for, so this copy cannot pass the end of either array.
    if (rec->status == QVT_STATUS_OK)
        memcpy(events, rec->aen_list, sizeof(qvt_aen_entry_t) * (size_t)*count);
    return (qvt_status_t)rec->status;
}
