#ifndef QVTL_SPECIAL_SERVERS_H
#define QVTL_SPECIAL_SERVERS_H

// Commands the transport serves itself instead of passing them to a driver's
// command interface: trace and register files in debugfs, NPIV virtual ports
// through the FC transport's sysfs files, Ethernet flash partitions through
// ethtool, SCSI commands through SCSI generic and ELS/CT frames through bsg.

#include <scsi/sg.h>

#include <cstdint>

#include "qvt_ioctl.h"
#include "qvt_passthru_records.h"
#include "qvtl_types.h"

// Codes.
#define QVT_IOCMD_DEBUG_REG_READ 0xC0204311u
#define QVT_IOCMD_DEBUG_REG_WRITE 0xC0184313u
#define QVT_IOCMD_DEBUG_DRV_TRACE 0xC0204325u
#define QVT_IOCMD_DEBUG_FW_TRACE 0xC0204327u
#define QVT_IOCMD_DEBUG_FW_SAVED_TRACE 0xC0204328u
#define QVT_IOCMD_VPORT_CREATE 0xC140B301u
#define QVT_IOCMD_VPORT_DELETE 0xC018B302u
#define QVT_IOCMD_FLASH_UPDATE_PART 0xC0184354u
#define QVT_IOCMD_FLASH_READ_PART 0xC0184355u

// debugfs and sysfs servers: the outcome goes into the payload's status word.
void qvtl_debug_trc(qvtl_t *qvtl, uint32_t cmd, qvtl_args_t *args, int qvt_len, int rzn_len);
void qvtl_debug_reg(qvtl_t *qvtl, uint32_t cmd, qvtl_args_t *args, int qvt_len, int rzn_len);
void qvtl_fc_vport(qvtl_t *qvtl, uint32_t cmd, qvtl_args_t *args, int qvt_len, int rzn_len);
// ethtool flash server: its status is the command's result.
qvt_status_t qvtl_send_flash_ethtool_cmd(qvtl_t *qvtl, uint32_t cmd, qvtl_args_t *args);
// SCSI generic (SG_IO version 3) on the handle's sg_fd, which the caller
// opened; on success the transport closes it (sg_fd -1), on failure the
// caller does.
qvt_status_t qvtl_scsi_sg_io(qvtl_t *qvtl, qvtl_args_t *args);
// The SG_IO version 3 header of a SCSI command record.
void qvtl_construct_sg_io_v3_hdr(struct sg_io_hdr *hdr, qvt_ioctl_scsi_t *rec);
// ELS or CT pass-through on the handle's sg_fd: an ioctl with the code
// unchanged on the FC driver's device, an FC transport ELS/CT request on a
// bsg node.
qvt_status_t qvtl_fcpt_send(qvtl_t *qvtl, qvtl_args_t *args, bool bsg);
// Builds the 32-byte FC transport request of an ELS/CT pass-through record
// pointing at the 60-byte record `bsg_rec`. QVT_STATUS_FAILED when the frame
// is neither ELS nor CT.
qvt_status_t qvtl_fill_fcpt_bsg_rqst(uint8_t req[32], const qvt_ioctl_fcpt_t *fcpt,
                                     const uint8_t *bsg_rec);

#endif
