#ifndef QVTL_TRUNK_H
#define QVTL_TRUNK_H

// Adapter trunking: the FC ports of a dual-port FC adapter switched on and
// off together as one trunk. A failure while switching undoes the ports
// already switched and reports the failed step's status. Nothing is recorded
// in the configuration store.

#include <cstdint>

#include "qvt_qos_records.h"
#include "qvt_status.h"
#include "qvtl_types.h"

// QVT_STATUS_OK when the adapter can trunk; else why not (mezzanine card,
// converged adapter, single port), or QVT_STATUS_FAILED without an IOC.
qvt_status_t qvtl_adapter_is_trunk_capable(qvtl_adapter_t *adapter);
qvt_status_t qvtl_trunk_enable(int ad);
qvt_status_t qvtl_trunk_disable(int ad);
qvt_status_t qvtl_trunk_query(uint32_t ad, qvt_trunk_attr_t *attr);
// QVT_STATUS_NEED_PORTS_DISABLE when the handle's adapter is trunked and a
// port of it is not disabled.
qvt_status_t qvtl_trunk_get_ports_state(qvtl_t *qvtl);
qvt_status_t qvtl_port_enable_trunk(qvtl_t *qvtl);
qvt_status_t qvtl_port_disable_trunk(qvtl_t *qvtl);
qvt_status_t qvtl_port_get_trunk_attr(qvtl_t *qvtl, qvt_trunk_attr_t *attr);

#endif  // QVTL_TRUNK_H
