#ifndef QVTL_PORT_H
#define QVTL_PORT_H

// Physical port operations.

#include "qvt_defs.h"
#include "qvt_status.h"
#include "qvtl_types.h"

// The port's personality from the IOC attributes of `qvtl`: the active mode
// when `active` is QVT_TRUE, else the configured one. *port_mode is written
// only on success; the result is the attribute query's status.
qvt_status_t qvtl_port_mode_get(qvtl_t *qvtl, qvt_boolean_t active, qvt_mode_t *port_mode);

#endif // QVTL_PORT_H
