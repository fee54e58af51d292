#ifndef QVTL_PORT_H
#define QVTL_PORT_H

// Physical port operations: attributes, state and type texts, statistics,
// enable and disable (a converged port's FCoE side on its own while its
// Ethernet side is up), the persistent FC settings (recorded in
// /etc/qvt.conf once the driver accepted them), RNID, FAA, personality,
// BB-credit recovery, network partitioning and the FEC state.
//
// Every operation that sends a driver command returns the transport's status
// when that is not OK, else the driver's; outputs are valid only on
// QVT_STATUS_OK. A persistent setting the driver accepted returns the store's
// load failure, or QVT_STATUS_CNFG_FAILED when the store could not be
// rewritten; the driver keeps the setting in both cases.

#include <cstdint>

#include "qvt_defs.h"
#include "qvt_port_records.h"
#include "qvt_status.h"
#include "qvtl_port_ioc.h"
#include "qvtl_stats_nvpair.h"
#include "qvtl_types.h"

// The adapter and port a handle belongs to; NULL when missing.
qvtl_port_t *qvtl_port_of(qvtl_t *qvtl);

const char *qvtl_port_get_state_name(uint32_t port_state);
// The port type text ("16G FC", "10G Eth"), at most 14 characters, into
// `type` (15 bytes). QVT_STATUS_EINVAL for an unknown IOC or card type.
qvt_status_t qvtl_port_get_type(qvtl_t *qvtl, char *type);
// The active (`active` true) or configured personality of the port.
qvt_status_t qvtl_port_mode_get(qvtl_t *qvtl, qvt_boolean_t active, qvt_mode_t *port_mode);
qvt_status_t qvtl_port_is_cna(qvtl_t *qvtl, qvt_boolean_t active, qvt_boolean_t *flag);

qvt_status_t qvtl_port_get_attr(qvtl_t *qvtl, qvt_port_attr_t *attr);
qvt_status_t qvtl_port_get_stats(qvtl_t *qvtl, const qvtl_stats_t **stats_desc,
                                 qvt_port_stats_t *stats);
qvt_status_t qvtl_port_reset_stats(qvtl_t *qvtl);
qvt_status_t qvtl_fcoe_get_stats(qvtl_t *qvtl, const qvtl_stats_t **stats_desc,
                                 qvt_fcport_stats_t *stats);
qvt_status_t qvtl_fcoe_reset_stats(qvtl_t *qvtl);
qvt_status_t qvtl_fcoe_port_enable(qvtl_t *qvtl);
qvt_status_t qvtl_fcoe_port_disable(qvtl_t *qvtl);
// Enables the port; on a converged port whose Ethernet side is up only the
// FCoE function is enabled.
qvt_status_t qvtl_port_enable(qvtl_t *qvtl);
// Disables the port; on a converged port whose Ethernet side is disabled only
// the FCoE function. When the driver disabled an untrunked FC port whose boot
// BIOS is on, the boot record takes the port's configured speed and topology.
qvt_status_t qvtl_port_disable(qvtl_t *qvtl);
qvt_status_t qvtl_port_cfg_topology(qvtl_t *qvtl, qvt_port_topology_t topo);
qvt_status_t qvtl_port_cfg_speed(qvtl_t *qvtl, qvt_port_speed_t speed);
qvt_status_t qvtl_port_cfg_hardalpa(qvtl_t *qvtl, uint8_t alpa);
qvt_status_t qvtl_port_clr_hardalpa(qvtl_t *qvtl);
qvt_status_t qvtl_port_cfg_maxfrsize(qvtl_t *qvtl, uint16_t maxfrsize);
qvt_status_t qvtl_port_cfg_rnid_info(qvtl_t *qvtl, qvt_port_rnid_t info);
qvt_status_t qvtl_port_get_rnid_info(qvtl_t *qvtl, qvt_port_rnid_t *info);
qvt_status_t qvtl_faa_query(qvtl_t *qvtl, qvt_faa_attr_t *attr);
// Changes the personality of port `port_id`: the function must be
// operational (QVT_STATUS_IOC0_DISABLED) and the port untrunked
// (QVT_STATUS_ERROR_TRUNK_ENABLED); with cleanup_req the port's stored
// settings and flash configuration are erased afterwards.
qvt_status_t qvtl_port_cfg_mode(qvtl_t *qvtl, qvt_port_cfg_mode_t *cfg, int port_id,
                                qvt_boolean_t cleanup_req);
qvt_status_t qvtl_port_cleanup(qvtl_t *qvtl, int port_id);
// BB-credit recovery: FC functions only (QVT_STATUS_BBCR_FC_ONLY; a NULL
// handle is QVT_STATUS_NO_PORT_INSTANCE).
qvt_status_t qvtl_port_bbcr_enable(qvtl_t *qvtl, uint8_t bb_scn);
qvt_status_t qvtl_port_bbcr_disable(qvtl_t *qvtl);
qvt_status_t qvtl_port_bbcr_get_attr(qvtl_t *qvtl, qvt_bbcr_attr_t *attr);
qvt_status_t qvtl_port_nwpart_enable(qvtl_t *qvtl, int port_id);
qvt_status_t qvtl_port_nwpart_disable(qvtl_t *qvtl, int port_id);
qvt_status_t qvtl_port_get_fec_state(qvtl_t *qvtl, qvt_fec_state_t *fec_state);

#endif  // QVTL_PORT_H
