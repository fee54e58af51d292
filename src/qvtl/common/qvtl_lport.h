#ifndef QVTL_LPORT_H
#define QVTL_LPORT_H

// The FC login model above one FC or FCoE function: logical ports (the base
// port and its NPIV virtual ports) grouped in virtual fabrics, the remote
// ports each logical port sees, and one initiator-target nexus (ITN) per
// logical port and remote target port.
//
// Every operation that sends a driver command returns the transport's status
// when that is not OK, else the driver's; outputs are written only on
// QVT_STATUS_OK. Commands the FC bsg transport cannot carry come back as
// QVT_STATUS_CMD_NOTSUPP there. NULL handles or outputs: QVT_STATUS_EINVAL.

#include <cstdint>

#include "qvt_defs.h"
#include "qvt_lport_records.h"
#include "qvt_status.h"
#include "qvtl_stats_nvpair.h"
#include "qvtl_types.h"

// Logical ports and fabric.
qvt_status_t qvtl_lport_get_attr(qvtl_t *qvtl, uint16_t vf_id, wwn_t pwwn,
                                 qvt_lport_attr_t *lport_attr);
qvt_status_t qvtl_lport_get_stats(qvtl_t *qvtl, uint16_t vf_id, wwn_t pwwn,
                                  const qvtl_stats_t **stats_desc, qvt_lport_stats_t *stats);
qvt_status_t qvtl_lport_get_iostats(qvtl_t *qvtl, uint16_t vf_id, wwn_t pwwn,
                                    const qvtl_stats_t **stats_desc, qvt_itnim_iostats_t *iostats);
qvt_status_t qvtl_lport_reset_stats(qvtl_t *qvtl, uint16_t vf_id, wwn_t pwwn);

// List fetches: `*count` is the capacity of the caller's array on entry and
// the number of entries copied on return (never more than the capacity).
// QVT_STATUS_ENOMEM when the command buffer cannot be allocated (nothing
// sent). On failure `*count` and the array are untouched.
qvt_status_t qvtl_lport_get_rports(qvtl_t *qvtl, uint16_t vf_id, wwn_t pwwn, wwn_t *rports,
                                   int *nrports);
qvt_status_t qvtl_lport_get_rport_qualifiers(qvtl_t *qvtl, uint16_t vf_id, wwn_t pwwn,
                                             qvt_rport_qualifier_t *rport_quals, int *nrports);
qvt_status_t qvtl_fabric_get_lports(qvtl_t *qvtl, uint16_t vf_id, wwn_t *lpwwn, int *nports);

// Remote ports. Where a logical-port WWN of 0 stands for the base port
// (attributes, statistics and their reset) the port attributes are read
// first and their failure is returned.
qvt_status_t qvtl_rport_add(qvtl_t *qvtl, uint16_t vf_id, wwn_t pwwn, wwn_t rpwwn);
qvt_status_t qvtl_rport_remove(qvtl_t *qvtl, uint16_t vf_id, wwn_t pwwn, wwn_t rpwwn);
qvt_status_t qvtl_rport_get_attr(qvtl_t *qvtl, uint16_t vf_id, wwn_t pwwn, wwn_t rpwwn,
                                 qvt_rport_attr_t *attr);
qvt_status_t qvtl_rport_get_attr_by_qualifier(qvtl_t *qvtl, uint16_t vf_id, wwn_t pwwn,
                                              qvt_rport_qualifier_t rport_qual,
                                              qvt_rport_attr_t *attr);
qvt_status_t qvtl_rport_get_stats(qvtl_t *qvtl, uint16_t vf_id, wwn_t pwwn, wwn_t rpwwn,
                                  const qvtl_stats_t **stats_desc, qvt_rport_stats_t *stats);
qvt_status_t qvtl_rport_reset_stats(qvtl_t *qvtl, uint16_t vf_id, wwn_t pwwn, wwn_t rpwwn);
// The remote port's SCSI host, bus and target (the LUN field is not returned).
qvt_status_t qvtl_rport_get_scsi_address(qvtl_t *qvtl, uint16_t vf_id, wwn_t pwwn, wwn_t rpwwn,
                                         uint32_t *host, uint32_t *bus, uint32_t *target);
qvt_status_t qvtl_rport_set_speed(qvtl_t *qvtl, uint16_t vf_id, wwn_t pwwn, wwn_t rpwwn,
                                  qvt_port_speed_t spd);
// The remote port's symbolic name from the fabric name server (GSPN_ID):
// QVT_STATUS_PORT_OFFLINE for a logical port without an address,
// QVT_STATUS_NO_FABRIC on a point-to-point link, QVT_STATUS_FABRIC_RJT when
// the name server rejects. An empty answer leaves `symname` untouched.
qvt_status_t qvtl_get_rport_symname(qvtl_t *qvtl, uint16_t vf_id, uint32_t rport_pid, wwn_t lpwwn,
                                    wwn_t rpwwn, qvt_rport_symname_t *symname);
// The remote port's link error status (RLS): QVT_STATUS_PORT_OFFLINE or
// QVT_STATUS_RPORT_OFFLINE without an address; QVT_STATUS_FAILED when the
// answer is not a whole LS_ACC. `rls_stats` is written only on success.
qvt_status_t qvtl_rport_get_remote_link_error_status(qvtl_t *qvtl, wwn_t lpwwn, wwn_t rpwwn,
                                                     const qvtl_stats_t **stats_desc,
                                                     qvt_rport_remote_link_stats_t *rls_stats);
// The FC frame header of a name-server request from `pid` and the CT
// preamble of `gs_cmd`, both zeroed first (24 and 16 bytes, wire order).
void qvtl_gs_req_fchdr_build(uint8_t fchs[24], uint32_t pid);
void qvtl_gs_req_cthdr_build(uint8_t ct_hdr[16], uint16_t gs_cmd);

// Virtual ports. Create fills a node WWN of 0 in `port_cfg` from the IOC
// information, refuses roles other than 1, 4 and 5 and names the store
// cannot hold (QVT_STATUS_FAILED, QVT_STATUS_EINVAL; nothing sent), and
// records the port as a "vport" entry; delete removes the entry. When the
// driver accepted the change but the store failed, the store's status is
// the result and the driver keeps the change.
qvt_status_t qvtl_vport_create(qvtl_t *qvtl, uint16_t vf_id, qvt_lport_cfg_t *port_cfg);
qvt_status_t qvtl_vport_delete(qvtl_t *qvtl, uint16_t vf_id, wwn_t vpwwn, wwn_t vp_nwwn);
qvt_status_t qvtl_vport_start(qvtl_t *qvtl, uint16_t vf_id, wwn_t vpwwn);
qvt_status_t qvtl_vport_stop(qvtl_t *qvtl, uint16_t vf_id, wwn_t vpwwn);
qvt_status_t qvtl_vport_get_attr(qvtl_t *qvtl, uint16_t vf_id, wwn_t vpwwn,
                                 qvt_vport_attr_t *vport_attr);
qvt_status_t qvtl_vport_get_stats(qvtl_t *qvtl, uint16_t vf_id, wwn_t vpwwn,
                                  const qvtl_stats_t **stats_desc, qvt_vport_stats_t *vport_stats);
qvt_status_t qvtl_vport_reset_stats(qvtl_t *qvtl, uint16_t vf_id, wwn_t vpwwn);
// "Unknown" above 11, else the state's text.
const char *qvtl_vport_get_state_name(uint32_t vport_state);

// ITNs.
qvt_status_t qvtl_itnim_get_attr(qvtl_t *qvtl, uint16_t vf_id, wwn_t lpwwn, wwn_t rpwwn,
                                 qvt_itnim_attr_t *attr);
qvt_status_t qvtl_itnim_get_itnstats(qvtl_t *qvtl, uint16_t vf_id, wwn_t lpwwn, wwn_t rpwwn,
                                     const qvtl_stats_t **stats_desc, qvt_itnim_stats_t *stats);
qvt_status_t qvtl_itnim_get_iostats(qvtl_t *qvtl, uint16_t vf_id, wwn_t lpwwn, wwn_t rpwwn,
                                    const qvtl_stats_t **stats_desc, qvt_itnim_iostats_t *stats);
qvt_status_t qvtl_itnim_reset_stats(qvtl_t *qvtl, uint16_t vf_id, wwn_t lpwwn, wwn_t rpwwn);
// Target-reset blocking per ITN, kept under "trs-cfg". A logical-port WWN of
// 0 is the function's own port (from the IOC information).
qvt_status_t qvtl_itnim_trs_enable(qvtl_t *qvtl, uint16_t vf_id, wwn_t lpwwn, wwn_t rpwwn);
qvt_status_t qvtl_itnim_trs_disable(qvtl_t *qvtl, uint16_t vf_id, wwn_t lpwwn, wwn_t rpwwn);
// The blocked target resets: at most 16 entries into `trs_list`.
qvt_status_t qvtl_itnim_trs_query(qvtl_t *qvtl, uint16_t *trs_count, qvt_trs_list_t *trs_list);
qvt_status_t qvtl_itnim_trs_clear(qvtl_t *qvtl);
// Read plus write bytes of an IO statistics record, found through the rows
// "Read data transferred in bytes" and "Write data transferred in bytes" of
// `stats` (32-bit, wrapping; 0 for a row not found).
uint32_t qvtl_itnim_get_iothroughput(const qvtl_stats_t *stats,
                                     const qvt_itnim_iostats_t *itnim_iostats);

// Virtual fabrics. The mode, add, delete, list and attribute operations are
// not supported: QVT_STATUS_CMD_NOTSUPP, nothing sent, outputs untouched.
qvt_status_t qvtl_vf_get_stats(qvtl_t *qvtl, uint16_t vf_id, const qvtl_stats_t **stats_desc,
                               qvt_vf_stats_t *stats);
qvt_status_t qvtl_vf_reset_stats(qvtl_t *qvtl, uint16_t vf_id);
qvt_status_t qvtl_vf_mode_enable(qvtl_t *qvtl, uint16_t vf_id);
qvt_status_t qvtl_vf_mode_disable(qvtl_t *qvtl);
qvt_status_t qvtl_vf_add(qvtl_t *qvtl, uint16_t vf_id, qvt_lport_cfg_t *port_cfg);
qvt_status_t qvtl_vf_delete(qvtl_t *qvtl, uint16_t vf_id);
qvt_status_t qvtl_vf_list(qvtl_t *qvtl, uint16_t *vf_ids, int *nvfs);
qvt_status_t qvtl_vf_list_all(qvtl_t *qvtl, uint16_t *vf_ids, int *nvfs);
qvt_status_t qvtl_vf_get_attr(qvtl_t *qvtl, uint16_t vf_id, qvt_vf_attr_t *vf_attr);

#endif  // QVTL_LPORT_H
