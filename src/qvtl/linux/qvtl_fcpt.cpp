// FC pass-through of ELS and CT frames.
#include "qvtl_fcpt.h"

#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include <algorithm>
#include <mutex>

#include "qvtl_context.h"
#include "qvtl_lport.h"
#include "qvtl_passthru_call.h"
#include "qvtl_platform.h"
#include "qvtl_status.h"

// Sends one ELS or CT request and fetches its response over a node opened for that call alone.
// qvtl_fcpt builds a qvtl_passthru_call, which takes its handle copy from here;
// qvtl_prep_fc_passthru_bsg then opens a node into the copy, and only after that is the record
// allocated, filled and sent. An early return needs no cleanup, because the call object's
// destructor closes the node and frees the record.
qvtl_t qvtl_call_handle(const qvtl_t *qvtl)
{
    qvtl_t call;
    {
        std::lock_guard<std::mutex> guard(qvtl_ctx().record_fields);  // renames change the handle
        call = *qvtl;
    }
    // The copied numbers belong to the source handle; left in place, the call's cleanup would
    // close a descriptor it did not open.
    call.fd = -1;
    call.sg_fd = -1;
    return call;
}

qvt_status_t qvtl_open_passthru_node(qvtl_t *qvtl, const char *path)
{
    qvtl->sg_fd = qvtl_pf_open(path, O_RDWR | O_NONBLOCK);
    if (qvtl->sg_fd < 0) {
        qvtl->sg_fd = -1;
        printf("Opening file %s failed\n", path);
        return QVT_STATUS_FAILED;
    }
    return QVT_STATUS_OK;
}

qvt_status_t qvtl_prep_fc_passthru_bsg(qvtl_t *qvtl, uint16_t vf_id, wwn_t lpwwn, wwn_t rpwwn)
{
    if (!qvtl)
        return QVT_STATUS_EINVAL;
    if (rpwwn == 0) {
        qvtl->fd = qvtl_pf_open(qvtl->devpath, O_RDWR | O_NONBLOCK);
        if (qvtl->fd < 0) {
            qvtl->fd = -1;
            qvtl_set_last_error(QVT_STATUS_NO_DRIVER);
            return QVT_STATUS_NO_DRIVER;
        }
        // Both fields hold one descriptor. The call object closes through sg_fd only, so it is
        // closed once.
        qvtl->sg_fd = qvtl->fd;
        return QVT_STATUS_OK;
    }
    uint32_t host = 0, bus = 0, target = 0;
    qvt_status_t st = qvtl_rport_get_scsi_address(qvtl, vf_id, lpwwn, rpwwn, &host, &bus, &target);
    if (st != QVT_STATUS_OK)
        return st;
    char path[64];
    snprintf(path, sizeof path, "/dev/bsg/rport-%u:%u-%u", host, bus, target);
    struct stat sb;
    // Only the bsg path is probed; if the fallback is absent too, the open below reports it. Host
    // 3, bus 0, target 5 gives "/dev/bsg/rport-3:0-5", then "/dev/rport-3:0-5".
    if (qvtl_pf_stat(path, &sb) != 0)
        snprintf(path, sizeof path, "/dev/rport-%u:%u-%u", host, bus, target);
    return qvtl_open_passthru_node(qvtl, path);
}

qvt_status_t qvtl_fcpt(qvtl_t *qvtl, uint16_t vf_id, wwn_t lpwwn, wwn_t dpwwn, uint32_t tsecs,
                       qvt_boolean_t cts, fc_cos_t cos, const fchs_t *fchs, void *reqbuf,
                       uint32_t reqsz, void *rspbuf, uint32_t *rspsz)
{
    if (!qvtl || !fchs || !rspsz)
        return QVT_STATUS_EINVAL;
    qvtl_passthru_call<qvt_ioctl_fcpt_t> pt(qvtl);
    qvt_status_t st = qvtl_prep_fc_passthru_bsg(&pt.call, vf_id, lpwwn, dpwwn);
    if (st == QVT_STATUS_OK)
        st = pt.new_record(vf_id, lpwwn);
    if (st != QVT_STATUS_OK)
        return st;
    qvt_ioctl_fcpt_t &rec = pt.rec();
    rec.dpwwn = dpwwn;
    rec.nport_nexus_needed = dpwwn != 0 ? 1 : 0;
    rec.tsecs = tsecs;
    rec.cts = (int32_t)cts;
    rec.cos = (uint32_t)cos;
    rec.fchs = *fchs;
    rec.reqsz = reqsz;
    rec.rspsz = *rspsz;
    // The buffers travel as addresses, not copies, so both must stay valid until send returns.
    rec.reqbuf_ptr = (uint64_t)(uintptr_t)reqbuf;
    rec.rspbuf_ptr = (uint64_t)(uintptr_t)rspbuf;
    st = pt.send(QVT_IOCMD_FC_PASSTHRU);
    if (st == QVT_STATUS_OK) {
        // The driver's length as it comes may claim more than the buffer
        // took; a caller reads no further than the room it gave.
        *rspsz = std::min(rec.rspsz, *rspsz);
        // The transport worked, so the driver's verdict becomes the result; *rspsz is updated even
        // when that verdict is a failure. A transport failure leaves *rspsz as it was.
        st = (qvt_status_t)rec.status;
    }
    return st;
}
