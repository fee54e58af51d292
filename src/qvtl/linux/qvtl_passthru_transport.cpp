// SCSI and FC frame pass-through on the descriptors the pass-through
// callers open.
#include "qvtl_special_servers.h"

// Not served yet.
qvt_status_t qvtl_scsi_sg_io(qvtl_t *, qvtl_args_t *) { return QVT_STATUS_CMD_NOTSUPP; }
qvt_status_t qvtl_fcpt_send(qvtl_t *, qvtl_args_t *, bool) { return QVT_STATUS_CMD_NOTSUPP; }
