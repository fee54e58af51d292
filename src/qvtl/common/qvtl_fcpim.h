#ifndef QVTL_FCPIM_H
#define QVTL_FCPIM_H

// FCP initiator module of an FC PCI function: the LUN-mask and IO throttle
// queries.

#include "qvt_fcpim_records.h"
#include "qvt_status.h"
#include "qvtl_types.h"

// Reads the LUN-mask configuration. The whole record (header included) is
// copied to *query whenever the command reached the driver, whatever the
// driver's status; returns the transport's failure, else the driver's
// status. *query is untouched when the transport failed.
qvt_status_t qvtl_fcpim_lunmask_query(qvtl_t *qvtl, qvt_ioctl_fcpim_lunmask_query_t *query);

// Reads the maximum, current and configured IO throttle into *throttle,
// which is written only on QVT_STATUS_OK.
qvt_status_t qvtl_fcpim_throttle_query(qvtl_t *qvtl, qvt_defs_fcpim_throttle_t *throttle);

#endif  // QVTL_FCPIM_H
