#ifndef QVTL_FCPIM_H
#define QVTL_FCPIM_H

// FCP initiator module of an FC PCI function: path time-out and LUN queue
// depth, module statistics, LUN masking kept in step with the operating
// system's SCSI devices, IO profiles and the IO throttle.
//
// Unless said otherwise an operation returns the transport's status when
// the command did not reach the driver, else the driver's status, and writes
// its outputs only on QVT_STATUS_OK. Commands the FC bsg transport has no
// number for (queue depth, IO profiles) come back as QVT_STATUS_CMD_NOTSUPP
// there. NULL handles or outputs: QVT_STATUS_EINVAL, nothing sent.

#include "qvt_fcpim_records.h"
#include "qvt_iopf_records.h"
#include "qvt_status.h"
#include "qvtl_stats_nvpair.h"
#include "qvtl_types.h"

// Path failover time-out (seconds) and LUN queue depth. Above 60 and above
// 2000 they are refused with QVT_STATUS_EINVAL_TOV and
// QVT_STATUS_EINVAL_QDEPTH, nothing sent. Once the driver took the value it
// is stored in the configuration file: the load's failure, or
// QVT_STATUS_CNFG_FAILED when the rewrite fails, is returned then although
// the driver keeps the new value.
qvt_status_t qvtl_fcpim_fast_failover(qvtl_t *qvtl, uint16_t path_tov);
qvt_status_t qvtl_fcpim_qdepth(qvtl_t *qvtl, uint16_t q_depth);

// Module statistics (and their descriptor qvtl_qvt_itnim_iostats, when
// `stats_desc` is given), clearing them, and the counters kept over deleted
// nexuses (descriptor qvtl_qvt_fcpim_del_itn_stats).
qvt_status_t qvtl_fcpim_get_modstats(qvtl_t *qvtl, const qvtl_stats_t **stats_desc,
                                     qvt_itnim_iostats_t *stats);
qvt_status_t qvtl_fcpim_clr_modstats(qvtl_t *qvtl);
qvt_status_t qvtl_fcpim_get_del_itn_stats(qvtl_t *qvtl, const qvtl_stats_t **stats_desc,
                                          qvt_fcpim_del_itn_stats_t *stats);

// Reads the LUN-mask configuration. The whole record (header included) is
// copied to *query whenever the command reached the driver, whatever the
// driver's status; returns the transport's failure, else the driver's
// status. *query is untouched when the transport failed.
qvt_status_t qvtl_fcpim_lunmask_query(qvtl_t *qvtl, qvt_ioctl_fcpim_lunmask_query_t *query);

// Turn LUN masking on and off; the operating system's devices are left as
// they are.
qvt_status_t qvtl_fcpim_lunmask_enable(qvtl_t *qvtl);
qvt_status_t qvtl_fcpim_lunmask_disable(qvtl_t *qvtl);

// Adds or deletes the mask entry (logical port *pwwn, remote port `rpwwn`,
// `lun`). A *pwwn of 0 names the base port, whose WWN the driver returns
// into *pwwn. Once the command reached the driver, add asks the operating
// system to scan the remote port's SCSI host ("- - -" into its scan file),
// and delete, while masking is enabled, removes the LUN's SCSI device (never
// LUN 0) through its delete file; a missing file or SCSI address skips that
// silently. Delete returns the mask query's failure when the query fails.
qvt_status_t qvtl_fcpim_lunmask_add(qvtl_t *qvtl, uint16_t vf_id, wwn_t *pwwn, wwn_t rpwwn,
                                    lun_t lun);
qvt_status_t qvtl_fcpim_lunmask_delete(qvtl_t *qvtl, uint16_t vf_id, wwn_t *pwwn, wwn_t rpwwn,
                                       lun_t lun);
// Deletes every entry after reading the mask (whose failure is returned,
// nothing cleared); when masking was enabled the operating-system devices of
// the entries in use are removed as delete does.
qvt_status_t qvtl_fcpim_lunmask_clear(qvtl_t *qvtl);

// IO profiles of the nexus (pwwn, rpwwn). Start, stop and reset send at
// most 256 of the `count` LUNs of `luns` (start also their `lun_status`);
// `type` says which LUNs they stand for.
qvt_status_t qvtl_fcpim_iopf_start(qvtl_t *qvtl, uint16_t vf_id, wwn_t pwwn, wwn_t rpwwn,
                                   const lun_t *luns, const uint8_t *lun_status, uint16_t count,
                                   qvt_fcpim_iopf_lun_type_t type);
qvt_status_t qvtl_fcpim_iopf_stop(qvtl_t *qvtl, uint16_t vf_id, wwn_t pwwn, wwn_t rpwwn,
                                  const lun_t *luns, uint16_t count,
                                  qvt_fcpim_iopf_lun_type_t type);
qvt_status_t qvtl_fcpim_iopf_reset(qvtl_t *qvtl, uint16_t vf_id, const wwn_t *pwwn, wwn_t rpwwn,
                                   const lun_t *luns, uint16_t count,
                                   qvt_fcpim_iopf_lun_type_t type);
// Stops every profile of the nexus: the stop command with no LUNs and LUN
// type none.
qvt_status_t qvtl_fcpim_iopf_clr(qvtl_t *qvtl, wwn_t pwwn, wwn_t rpwwn);
// The profile of the nexus (`data_type` QVT_FCPIM_IOPF_DATA_ITN) or of its
// `lun`, with the latencies converted by the driver's clock ratio (each
// bucket's avg becomes a mean, total_iolat_avg the mean weighted by IO
// completions) and the descriptor qvtl_qvt_itnim_iostats for its io_st
// part. A clock divisor of 0 gives QVT_STATUS_FAILED, nothing copied.
qvt_status_t qvtl_fcpim_iopf_show(qvtl_t *qvtl, uint16_t vf_id, const wwn_t *pwwn, wwn_t rpwwn,
                                  qvt_fcpim_iopf_data_type_t data_type, lun_t lun,
                                  qvt_fcpim_iopf_t *iopf, const qvtl_stats_t **stats_desc);
// The conversion show applies to a profile's buckets, in place: min of
// all ones becomes 0; min and max are scaled by clock_res_mul /
// clock_res_div; the avg (a total) of a bucket with IOs becomes its scaled
// mean; total_iolat_avg the mean of the avgs weighted by iocomps (0 without
// completions). All unsigned 64-bit, products wrapping. QVT_STATUS_FAILED,
// nothing changed, when clock_res_div is 0.
qvt_status_t qvtl_fcpim_iopf_convert(qvt_itnim_latency_t *lat);
// The running profiles: `*count` of them (at most 256) into `cfg`, which
// has room for 256. QVT_STATUS_ENOMEM when the result area cannot be had.
qvt_status_t qvtl_fcpim_iopf_query(qvtl_t *qvtl, qvt_fcpim_iopf_cfg_t *cfg, int *count);

// Reads the maximum, current and configured IO throttle into *throttle,
// which is written only on QVT_STATUS_OK.
qvt_status_t qvtl_fcpim_throttle_query(qvtl_t *qvtl, qvt_defs_fcpim_throttle_t *throttle);
// Sets the configured throttle; no range check, the configuration file is
// not written.
qvt_status_t qvtl_fcpim_throttle_set(qvtl_t *qvtl, uint16_t value);

#endif  // QVTL_FCPIM_H
