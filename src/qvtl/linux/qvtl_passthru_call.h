#ifndef QVTL_PASSTHRU_CALL_H
#define QVTL_PASSTHRU_CALL_H

// One pass-through command (SCSI or FC frames): the call's own copy of the
// handle, whose node the caller's node choice opens into `call.sg_fd` so that
// it is this call's alone, and the command record Rec on the heap. Only the
// record travels: calloc lets a sanitizer catch a reader that assumes the
// whole argument buffer. The node is closed and the record freed when the
// object goes, whichever way the call ends.

#include <cstdlib>

#include "qvt_ioctl.h"
#include "qvtl_fcpt.h"
#include "qvtl_platform.h"

template <class Rec>
class qvtl_passthru_call {
public:
    explicit qvtl_passthru_call(const qvtl_t *qvtl) : call(qvtl_call_handle(qvtl)) {}
    ~qvtl_passthru_call()
    {
        close_node();
        free(rec_);
    }
    qvtl_passthru_call(const qvtl_passthru_call &) = delete;
    qvtl_passthru_call &operator=(const qvtl_passthru_call &) = delete;

    // Allocates the zeroed record naming the call's function, the virtual
    // fabric and the logical port. QVT_STATUS_ENOMEM when memory is short.
    qvt_status_t new_record(uint16_t vf_id, wwn_t lpwwn)
    {
        rec_ = static_cast<Rec *>(calloc(1, sizeof(Rec)));
        if (!rec_)
            return QVT_STATUS_ENOMEM;
        rec_->qvtd_num = (uint16_t)call.instance;
        rec_->vf_id = vf_id;
        rec_->lpwwn = lpwwn;
        return QVT_STATUS_OK;
    }

    // The record; only after new_record returned QVT_STATUS_OK.
    Rec &rec() { return *rec_; }

    // Sends the record with `code` through the call's node, then closes the
    // node (unless the transport already did). Returns the transport's
    // status; the driver's verdict is in the record.
    qvt_status_t send(uint32_t code)
    {
        qvt_status_t st =
            qvtl_ioctl(&call, code, reinterpret_cast<qvtl_args_t *>(rec_), 0, 0, (int)sizeof(Rec));
        close_node();
        return st;
    }

    qvtl_t call;  // the handle the node choice and the transport are given

private:
    void close_node()
    {
        if (call.sg_fd >= 0)
            qvtl_pf_close(call.sg_fd);
        call.sg_fd = -1;
    }

    Rec *rec_ = nullptr;
};

#endif  // QVTL_PASSTHRU_CALL_H
