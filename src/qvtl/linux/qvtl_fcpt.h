#ifndef QVTL_FCPT_H
#define QVTL_FCPT_H

// FC pass-through: one ELS or CT request and its response, carried by the FC
// driver as command 0xC060BA02 through the node the library picks: the
// remote port's node when a destination WWN is given, else the function's
// own command node (the frame header's D_ID addresses the far side).

#include <cstdint>

#include "qvt_defs.h"
#include "qvt_passthru_records.h"
#include "qvt_port_records.h"
#include "qvt_status.h"
#include "qvtl_types.h"

// Sends the caller's frame header `fchs` and request (`reqsz` bytes) and
// reads the response into `rspbuf` (`*rspsz` bytes on entry; on success the
// length that arrived, never more than that room, whatever the driver
// reports). Returns the node choice's failure, QVT_STATUS_ENOMEM,
// the transport's failure, else the driver's status for the exchange. The
// call opens and closes its node in a private copy of the handle, so calls
// on one handle from several threads never share a descriptor; `qvtl` is
// not changed.
qvt_status_t qvtl_fcpt(qvtl_t *qvtl, uint16_t vf_id, wwn_t lpwwn, wwn_t dpwwn, uint32_t tsecs,
                       qvt_boolean_t cts, fc_cos_t cos, const fchs_t *fchs, void *reqbuf,
                       uint32_t reqsz, void *rspbuf, uint32_t *rspsz);

// A copy of `qvtl` whose descriptors (fd, sg_fd) are -1: the handle a call
// passes on to the transport so that the nodes it opens are its own, never
// another thread's on the same handle.
qvtl_t qvtl_call_handle(const qvtl_t *qvtl);

// Opens the pass-through node `path` into `qvtl->sg_fd`; when it cannot be
// opened prints "Opening file %s failed" and gives QVT_STATUS_FAILED
// (sg_fd -1).
qvt_status_t qvtl_open_passthru_node(qvtl_t *qvtl, const char *path);

// Opens the node for one pass-through into `qvtl->sg_fd`: with a remote-port
// WWN "/dev/bsg/rport-H:B-T" when it exists, else "/dev/rport-H:B-T" (the
// remote port's SCSI address; its lookup failure is returned, an open
// failure prints "Opening file %s failed" and gives QVT_STATUS_FAILED);
// without one the handle's command node, also into `qvtl->fd`
// (QVT_STATUS_NO_DRIVER, also the last status, when it cannot be opened).
qvt_status_t qvtl_prep_fc_passthru_bsg(qvtl_t *qvtl, uint16_t vf_id, wwn_t lpwwn, wwn_t rpwwn);

#endif  // QVTL_FCPT_H
