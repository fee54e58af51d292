#ifndef QVTL_SCSI_H
#define QVTL_SCSI_H

// SCSI pass-through: one SCSI command to a LUN of a remote FC target port,
// through the operating system's SCSI generic node of that LUN, and the six
// standard commands built on it. REPORT LUNS replies are filtered to the
// LUNs the LUN mask allows while masking is enabled.
//
// Common arguments: the function's handle, the virtual fabric, the logical
// port and remote port WWNs, the LUN in wire form, the caller's CDB (all 16
// bytes go out), the caller's direction flag (carried in the record; the
// direction itself follows the opcode), the data buffer of `iosz` bytes, the
// SCSI status byte out, the sense buffer and its size (in: room; out: the
// record's sense length, which the generic-node path leaves as given).
//
// Results: QVT_STATUS_EINVAL for missing arguments, the nexus lookup's
// failure, QVT_STATUS_NO_FCPIM_NEXUS (52) when the nexus is not online,
// QVT_STATUS_FAILED when the LUN has no generic node of its own (REPORT LUNS
// may use another LUN's node of the same target) or it cannot be opened,
// QVT_STATUS_ENOMEM, the transport's failure, else 0 or 1 (the host adapter
// or low-level driver reported an error). The SCSI status and sense length
// are written only when the command completed. Every call opens and closes
// its own node; the handle is not changed, so threads may share it.

#include <cstdint>

#include "qvt_defs.h"
#include "qvt_passthru_records.h"
#include "qvt_scsi_data.h"
#include "qvt_status.h"
#include "qvtl_types.h"

// Sends the caller's CDB unchanged.
qvt_status_t qvtl_scsi_cmnd(qvtl_t *qvtl, uint16_t vf_id, wwn_t lpwwn, wwn_t rpwwn, lun_t lun,
                            scsi_cdb_t *cdb, int write, void *iobuf, uint32_t iosz,
                            uint8_t *scsi_status, void *snsbuf, uint32_t *snssz);

// Builders: each sets its opcode and fields in the caller's CDB (other bytes
// go out as the caller left them), ignores `write` and sends the command.
// INQUIRY: allocation length = iosz (16 bits, bytes 3-4).
qvt_status_t qvtl_scsi_inquiry(qvtl_t *qvtl, uint16_t vf_id, wwn_t lpwwn, wwn_t rpwwn, lun_t lun,
                               scsi_cdb_t *cdb, int write, void *iobuf, uint32_t iosz,
                               uint8_t *scsi_status, void *snsbuf, uint32_t *snssz);
qvt_status_t qvtl_scsi_readcapacity(qvtl_t *qvtl, uint16_t vf_id, wwn_t lpwwn, wwn_t rpwwn,
                                    lun_t lun, scsi_cdb_t *cdb, int write, void *iobuf,
                                    uint32_t iosz, uint8_t *scsi_status, void *snsbuf,
                                    uint32_t *snssz);
// READ CAPACITY (16): service action 0x10, allocation length = iosz.
qvt_status_t qvtl_scsi_readcapacity16(qvtl_t *qvtl, uint16_t vf_id, wwn_t lpwwn, wwn_t rpwwn,
                                      lun_t lun, scsi_cdb_t *cdb, int write, void *iobuf,
                                      uint32_t iosz, uint8_t *scsi_status, void *snsbuf,
                                      uint32_t *snssz);
// REPORT LUNS into a buffer the library allocates: `*iobuf` receives it
// (null when it could not be allocated) and the caller frees it, also when
// the command fails; `iosz` is not used. An 816-byte buffer is tried first;
// a longer list is asked for again with the exact size (at most 8 + 8 x
// 65536 bytes).
qvt_status_t qvtl_scsi_reportluns(qvtl_t *qvtl, uint16_t vf_id, wwn_t lpwwn, wwn_t rpwwn, lun_t lun,
                                  scsi_cdb_t *cdb, int write, void **iobuf, uint32_t iosz,
                                  uint8_t *scsi_status, void *snsbuf, uint32_t *snssz);
// As qvtl_scsi_reportluns, and `*bufsz` gets the size of `*iobuf` (0 when
// none), so readers stay inside the buffer they got.
qvt_status_t qvtl_scsi_reportluns_sized(qvtl_t *qvtl, uint16_t vf_id, wwn_t lpwwn, wwn_t rpwwn,
                                        lun_t lun, scsi_cdb_t *cdb, void **iobuf, uint32_t *bufsz,
                                        uint8_t *scsi_status, void *snsbuf, uint32_t *snssz);
qvt_status_t qvtl_scsi_testunitready(qvtl_t *qvtl, uint16_t vf_id, wwn_t lpwwn, wwn_t rpwwn,
                                     lun_t lun, scsi_cdb_t *cdb, int write, void *iobuf,
                                     uint32_t iosz, uint8_t *scsi_status, void *snsbuf,
                                     uint32_t *snssz);
// READ (10) of 8 blocks from the LBA the caller's CDB holds.
qvt_status_t qvtl_scsi_read10(qvtl_t *qvtl, uint16_t vf_id, wwn_t lpwwn, wwn_t rpwwn, lun_t lun,
                              scsi_cdb_t *cdb, int write, void *iobuf, uint32_t iosz,
                              uint8_t *scsi_status, void *snsbuf, uint32_t *snssz);

// The operating system's device of SCSI address host:bus:target:lun ("/dev/sdc",
// "/dev/st0") into the caller's buffer `*name`, at most 63 characters and
// the NUL (callers pass 64-byte slots); `*count` becomes 1. QVT_STATUS_FAILED
// when the device or its block or tape entry is not found (the buffer is
// then untouched), QVT_STATUS_ENOMEM, QVT_STATUS_EINVAL for null arguments.
qvt_status_t qvtl_get_osname(uint32_t host, uint32_t bus, uint32_t target, uint32_t lun,
                             char **name, uint32_t *count);

// The OS LUN number of a wire-form LUN: its first two bytes, big-endian.
uint32_t qvtl_os_lun_number(lun_t lun);

// Steps of the general command, for its tests. Opens the generic node of
// the LUN into `qvtl->sg_fd` (pass a call's own handle, qvtl_call_handle);
// `any_lun_node` lets another LUN's node of the same target stand in.
qvt_status_t qvtl_prep_scsi_passthru_sg(qvtl_t *qvtl, uint16_t vf_id, wwn_t lpwwn, wwn_t rpwwn,
                                        lun_t lun, bool any_lun_node);
// The generic node's path ("/dev/sgN") of host:bus:target:lun into `path`
// (`len` bytes): its own node, else with `any_lun_node` the first node of a
// LUN of the same target in directory order. QVT_STATUS_FAILED when none,
// QVT_STATUS_ENOMEM; `path` is written only on success.
qvt_status_t qvtl_get_rport_lun_sg(int host, int bus, int target, int lun, bool any_lun_node,
                                   char *path, size_t len);

// The remote port's LUNs (REPORT LUNS on LUN 0, virtual fabric 0) into
// `luns` (room for `QVTL_MAX_RPORT_LUNS`): the first min(list, reply buffer,
// 1024) of them, in list order, and their number into `*count`. While LUN
// masking is enabled only LUN 0 and the allowed LUNs come back. A completed
// command with a SCSI status other than GOOD gives QVT_STATUS_FAILED; on any
// failure `luns` and `*count` are untouched.
#define QVTL_MAX_RPORT_LUNS 1024
qvt_status_t qvtl_fcpim_get_luns(qvtl_t *qvtl, wwn_t lpwwn, wwn_t rpwwn, lun_t *luns,
                                 uint32_t *count);

#endif  // QVTL_SCSI_H
