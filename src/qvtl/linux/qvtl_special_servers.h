#ifndef QVTL_SPECIAL_SERVERS_H
#define QVTL_SPECIAL_SERVERS_H

// Commands the transport serves itself instead of passing them to a driver's
// command interface: trace and register files in debugfs, NPIV virtual ports
// through the FC transport's sysfs files, Ethernet flash partitions through
// ethtool, SCSI commands through SCSI generic and ELS/CT frames through bsg.

#include <cstdint>

#include "qvt_ioctl.h"
#include "qvtl_types.h"

// Codes.
#define QVT_IOCMD_SCSI_PASSTHRU 0xC050BA01u
#define QVT_IOCMD_FC_PASSTHRU 0xC060BA02u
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
// SCSI generic (SG_IO version 3) on the handle's sg_fd.
qvt_status_t qvtl_scsi_sg_io(qvtl_t *qvtl, qvtl_args_t *args);
// ELS or CT pass-through: on the character device an ioctl on sg_fd, on a
// bsg node an FC transport ELS/CT request on sg_fd.
qvt_status_t qvtl_fcpt_send(qvtl_t *qvtl, qvtl_args_t *args, bool bsg);

#endif
