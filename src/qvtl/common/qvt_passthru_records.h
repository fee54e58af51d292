#ifndef QVT_PASSTHRU_RECORDS_H
#define QVT_PASSTHRU_RECORDS_H

// Records of the two pass-through commands the transport carries itself:
// a SCSI command to a LUN (SCSI generic) and an ELS or CT frame (FC bsg or
// the FC driver's device).

#include <cstddef>
#include <cstdint>

#include "qvt_defs.h"
#include "qvt_ioctl.h"

#define QVT_IOCMD_SCSI_PASSTHRU 0xC050BA01u
#define QVT_IOCMD_FC_PASSTHRU 0xC060BA02u

typedef struct lun_s {
    uint8_t lun[8];  // SAM eight-byte LUN, wire form
} lun_t;

typedef struct scsi_cdb_s {
    uint8_t scsi_cdb[16];
} scsi_cdb_t;

typedef struct qvt_ioctl_scsi_s {
    uint32_t status;  // 0, or 1 when the host adapter or low-level driver reported an error
    uint16_t qvtd_num;
    uint16_t vf_id;
    wwn_t lpwwn;
    wwn_t rpwwn;
    lun_t lun;
    scsi_cdb_t cdb;
    int32_t write;
    uint32_t iosz;
    uint8_t rsvd1[3];
    uint8_t scsi_status;
    uint32_t snssz;
    uint64_t iobuf_ptr;
    uint64_t snsbuf_pt;
} qvt_ioctl_scsi_t;
static_assert(sizeof(qvt_ioctl_scsi_t) == 80, "");
static_assert(sizeof(qvt_ioctl_scsi_t) == QVT_IOCMD_SIZE(QVT_IOCMD_SCSI_PASSTHRU), "");
static_assert(offsetof(qvt_ioctl_scsi_t, lpwwn) == 8, "");
static_assert(offsetof(qvt_ioctl_scsi_t, rpwwn) == 16, "");
static_assert(offsetof(qvt_ioctl_scsi_t, lun) == 24, "");
static_assert(offsetof(qvt_ioctl_scsi_t, cdb) == 32, "");
static_assert(offsetof(qvt_ioctl_scsi_t, write) == 48, "");
static_assert(offsetof(qvt_ioctl_scsi_t, iosz) == 52, "");
static_assert(offsetof(qvt_ioctl_scsi_t, scsi_status) == 59, "");
static_assert(offsetof(qvt_ioctl_scsi_t, snssz) == 60, "");
static_assert(offsetof(qvt_ioctl_scsi_t, iobuf_ptr) == 64, "");
static_assert(offsetof(qvt_ioctl_scsi_t, snsbuf_pt) == 72, "");

// FC frame header, wire order.
typedef struct fchs_s {
    uint8_t bytes[24];
} fchs_t;
#define QVT_FCHS_TYPE_OFFSET 8  // FC-4 type: 0x01 ELS, 0x20 generic services
#define QVT_FC_TYPE_ELS 0x01
#define QVT_FC_TYPE_CT 0x20

typedef struct qvt_ioctl_fcpt_s {
    uint32_t status;
    uint16_t qvtd_num;
    uint16_t vf_id;
    wwn_t lpwwn;
    wwn_t dpwwn;  // 0: no destination port, the frame header's D_ID addresses it
    uint32_t tsecs;
    int32_t cts;
    uint32_t cos;
    uint32_t rsvd;
    fchs_t fchs;
    uint32_t nport_nexus_needed;
    uint32_t reqsz;
    uint32_t rspsz;  // in: response buffer size; out: response length
    uint32_t rsvd1;
    uint64_t reqbuf_ptr;
    uint64_t rspbuf_ptr;
} qvt_ioctl_fcpt_t;
static_assert(sizeof(qvt_ioctl_fcpt_t) == 96, "");
static_assert(sizeof(qvt_ioctl_fcpt_t) == QVT_IOCMD_SIZE(QVT_IOCMD_FC_PASSTHRU), "");
static_assert(offsetof(qvt_ioctl_fcpt_t, dpwwn) == 16, "");
static_assert(offsetof(qvt_ioctl_fcpt_t, tsecs) == 24, "");
static_assert(offsetof(qvt_ioctl_fcpt_t, fchs) == 40, "");
static_assert(offsetof(qvt_ioctl_fcpt_t, nport_nexus_needed) == 64, "");
static_assert(offsetof(qvt_ioctl_fcpt_t, rspsz) == 72, "");
static_assert(offsetof(qvt_ioctl_fcpt_t, reqbuf_ptr) == 80, "");
static_assert(offsetof(qvt_ioctl_fcpt_t, rspbuf_ptr) == 88, "");

// The 60-byte pass-through record a bsg ELS/CT request points at.
#define QVT_BSG_FCPT_LEN 60
#define QVT_BSG_FCPT_OFF_STATUS 0
#define QVT_BSG_FCPT_OFF_VF_ID 4
#define QVT_BSG_FCPT_OFF_LPWWN 8
#define QVT_BSG_FCPT_OFF_DPWWN 16
#define QVT_BSG_FCPT_OFF_TSECS 24
#define QVT_BSG_FCPT_OFF_CTS 28
#define QVT_BSG_FCPT_OFF_COS 32
#define QVT_BSG_FCPT_OFF_FCHS 36

#endif  // QVT_PASSTHRU_RECORDS_H
