#ifndef QVTL_QOS_H
#define QVTL_QOS_H

// QoS and target rate limiting of FC ports; the two exclude each other. On a
// trunked adapter QoS is switched for all ports together, through port 0,
// undone on the ports already changed when one fails, and followed by a
// restart of every port's link.

#include <cstdint>

#include "qvt_defs.h"
#include "qvt_qos_records.h"
#include "qvt_status.h"
#include "qvtl_stats_nvpair.h"
#include "qvtl_types.h"

qvt_status_t qvtl_qos_enable(qvtl_t *qvtl);
qvt_status_t qvtl_qos_disable(qvtl_t *qvtl);
// One port, recorded as "qos" in the store.
qvt_status_t qvtl_qos_enable_internal(qvtl_t *qvtl);
qvt_status_t qvtl_qos_disable_internal(qvtl_t *qvtl);
qvt_status_t qvtl_qos_get_attr(qvtl_t *qvtl, qvt_qos_attr_t *attr);
qvt_status_t qvtl_qos_get_vc_attr(qvtl_t *qvtl, qvt_qos_vc_attr_t *attr);
qvt_status_t qvtl_qos_get_stats(qvtl_t *qvtl, const qvtl_stats_t **stats_desc,
                                qvt_fcport_stats_t *stats);
qvt_status_t qvtl_qos_reset_stats(qvtl_t *qvtl);
// The bandwidth shares go to the driver unaltered; not recorded in the store.
qvt_status_t qvtl_qos_set_bw(qvtl_t *qvtl, uint8_t high, uint8_t med, uint8_t low);
qvt_status_t qvtl_ratelim_enable(qvtl_t *qvtl);
qvt_status_t qvtl_ratelim_disable(qvtl_t *qvtl);
qvt_status_t qvtl_ratelim_set_speed(qvtl_t *qvtl, qvt_port_speed_t rlmspeed);
qvt_status_t qvtl_ratelim_get_attr(qvtl_t *qvtl, qvtl_trl_attr_t *attr);

#endif  // QVTL_QOS_H
