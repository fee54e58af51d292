#ifndef QVTL_PCIFN_H
#define QVTL_PCIFN_H

// PCI-function personality checks.

#include "qvt_defs.h"
#include "qvt_status.h"
#include "qvtl_types.h"

// Whether the handle's adapter may be switched to `cfg_mode`: the device id
// must be in device-id group B (else QVT_STATUS_FEATURE_NOT_SUPPORTED) and the
// manufacturing block must grant the mode's capability (else
// QVT_STATUS_UNSUPP_MODE); a failing query is returned as it is.
qvt_status_t qvtl_verify_mode_change(qvtl_t *qvtl, qvt_mode_t cfg_mode);

#endif // QVTL_PCIFN_H
