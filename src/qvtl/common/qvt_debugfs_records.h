#ifndef QVT_DEBUGFS_RECORDS_H
#define QVT_DEBUGFS_RECORDS_H

// Records of the commands the transport serves itself through debugfs
// (trace and register files) and the FC transport's sysfs files (NPIV
// virtual ports).

#include <cstddef>
#include <cstdint>

#include "qvt_defs.h"
#include "qvt_ioctl.h"

// Size of a trace buffer read from debugfs.
#define QVT_DEBUG_TRC_BUFSZ 65568

// Driver trace, firmware trace and saved firmware trace.
typedef struct qvt_ioctl_debug_s {
    uint32_t status;
    uint16_t qvtd_num;
    uint16_t rsvd;
    uint32_t bufsz;
    int32_t inst_no;
    uint64_t buf_ptr;
    uint64_t offset;
} qvt_ioctl_debug_t;
static_assert(sizeof(qvt_ioctl_debug_t) == QVT_IOCMD_SIZE(0xC0204325u), "");
static_assert(offsetof(qvt_ioctl_debug_t, buf_ptr) == 16, "");

typedef struct qvt_ioctl_diag_regread_s {
    uint32_t status;
    uint16_t qvtd_num;
    uint16_t rsvd;
    uint32_t off;
    uint32_t nwords;
    int32_t inst_no;
    uint32_t force;
    uint64_t buf_ptr;
} qvt_ioctl_diag_regread_t;
static_assert(sizeof(qvt_ioctl_diag_regread_t) == QVT_IOCMD_SIZE(0xC0204311u), "");
static_assert(offsetof(qvt_ioctl_diag_regread_t, off) == 8, "");
static_assert(offsetof(qvt_ioctl_diag_regread_t, buf_ptr) == 24, "");

typedef struct qvt_ioctl_diag_regwrite_s {
    uint32_t status;
    uint16_t qvtd_num;
    uint16_t rsvd;
    uint32_t off;
    uint32_t word;
    int32_t inst_no;
    uint32_t force;
} qvt_ioctl_diag_regwrite_t;
static_assert(sizeof(qvt_ioctl_diag_regwrite_t) == QVT_IOCMD_SIZE(0xC0184313u), "");

// Logical port configuration (the part used when creating a virtual port).
typedef struct qvt_lport_cfg_s {
    wwn_t pwwn;
    wwn_t nwwn;
    char sym_name[128];
    char node_sym_name[128];
    uint32_t roles;     // qvt_lport_role_t bits
    uint8_t itn_flags;  // retry, task_retry_id, rec_support, confirm from the top
    uint8_t rsvd[3];
    uint32_t preboot_vp;  // qvt_boolean_t
    uint8_t tag[16];
    uint32_t synth_fc;  // qvt_boolean_t
} qvt_lport_cfg_t;
static_assert(sizeof(qvt_lport_cfg_t) == 304, "");
static_assert(offsetof(qvt_lport_cfg_t, sym_name) == 16, "");
static_assert(offsetof(qvt_lport_cfg_t, roles) == 272, "");

typedef struct qvt_ioctl_vport_s {
    uint32_t status;
    uint16_t qvtd_num;
    uint16_t vf_id;
    wwn_t vpwwn;
    wwn_t vnwwn;
} qvt_ioctl_vport_t;
static_assert(sizeof(qvt_ioctl_vport_t) == QVT_IOCMD_SIZE(0xC018B302u), "");

typedef struct qvt_ioctl_vport_create_s {
    uint32_t status;
    uint16_t qvtd_num;
    uint16_t vf_id;
    wwn_t vpwwn;
    qvt_lport_cfg_t port_cfg;
} qvt_ioctl_vport_create_t;
static_assert(sizeof(qvt_ioctl_vport_create_t) == QVT_IOCMD_SIZE(0xC140B301u), "");
static_assert(offsetof(qvt_ioctl_vport_create_t, port_cfg) == 16, "");

#endif  // QVT_DEBUGFS_RECORDS_H
