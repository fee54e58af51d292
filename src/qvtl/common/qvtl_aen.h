#ifndef QVTL_AEN_H
#define QVTL_AEN_H

// Event delivery of the adapter access library. For now delivery is not
// started: the calls succeed without a thread, so callers can be written
// against the final interface.

#include "qvt_status.h"

// Starts event delivery; returns QVT_STATUS_OK.
qvt_status_t qvtl_aen_init(void);

// Stops event delivery; no result.
void qvtl_aen_exit(void);

#endif  // QVTL_AEN_H
