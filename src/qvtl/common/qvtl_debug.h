#ifndef QVTL_DEBUG_H
#define QVTL_DEBUG_H

// Driver log levels and debug operations. The FC port settings use module 19
// on the FC function, the converged port settings module 0 on the Ethernet
// function. Operations that send a driver command return the transport's
// failure, else the driver's status; outputs are written only on success.

#include <cstddef>
#include <cstdint>

#include "qvt_debugfs_records.h"
#include "qvt_defs.h"
#include "qvt_ioctl.h"
#include "qvt_status.h"
#include "qvtl_types.h"

#define QVT_IOCMD_LOG_SET_LEVEL 0xC0104330u
#define QVT_IOCMD_LOG_GET_LEVEL 0xC0104331u
#define QVT_IOCMD_DEBUG_FW_STATE_CLR 0xC0084329u
#define QVT_IOCMD_DEBUG_PORTLOG 0xC020432Bu
#define QVT_IOCMD_DEBUG_PORTLOG_CLR 0xC008432Cu
#define QVT_IOCMD_DEBUG_PORTLOG_CTL 0xC010432Du
#define QVT_IOCMD_DEBUG_START_DTRC 0xC008432Eu
#define QVT_IOCMD_DEBUG_STOP_DTRC 0xC008432Fu
#define QVT_IOCMD_DIAG_MEMREAD 0xC0284312u

#define QVT_LOG_MODULE_ETH 0
#define QVT_LOG_MODULE_FC 19

// The log-level record's header differs from the common one: the driver
// instance follows the level.
typedef struct qvt_ioctl_log_s {
    uint32_t status;
    uint32_t log_level;  // qvt_log_severity_t
    uint16_t qvtd_num;
    int16_t mod_id;  // driver module
    uint8_t rsvd[4];
} qvt_ioctl_log_t;
static_assert(sizeof(qvt_ioctl_log_t) == QVT_IOCMD_SIZE(QVT_IOCMD_LOG_GET_LEVEL), "");
static_assert(offsetof(qvt_ioctl_log_t, log_level) == 4, "");
static_assert(offsetof(qvt_ioctl_log_t, qvtd_num) == 8, "");
static_assert(offsetof(qvt_ioctl_log_t, mod_id) == 10, "");

// Port log: a ring of recent port events.
#define QVT_PLOG_NUM_RECS 256
typedef struct qvt_plog_rec_s {
    uint64_t tv;
    uint8_t port;
    uint8_t mid;
    uint8_t eid;
    uint8_t log_type;
    uint8_t log_num_ints;
    uint8_t rsvd;
    uint16_t misc;
    union {
        char string_log[32];
        uint32_t int_log[8];
    } log_entry;
} qvt_plog_rec_t;
static_assert(sizeof(qvt_plog_rec_t) == 48, "");
static_assert(offsetof(qvt_plog_rec_t, log_entry) == 16, "");

typedef struct qvt_plog_s {
    char plog_sig[8];
    uint8_t plog_enabled;
    uint8_t rsvd[7];
    uint32_t ticks;
    uint16_t head;
    uint16_t tail;
    qvt_plog_rec_t plog_recs[QVT_PLOG_NUM_RECS];
} qvt_plog_t;
static_assert(sizeof(qvt_plog_t) == 12312, "");
static_assert(offsetof(qvt_plog_t, plog_recs) == 24, "");

typedef struct qvt_ioctl_portlogctl_s {
    uint32_t status;
    uint16_t qvtd_num;
    uint16_t rsvd;
    uint32_t ctl;  // qvt_boolean_t
    int32_t inst_no;
} qvt_ioctl_portlogctl_t;
static_assert(sizeof(qvt_ioctl_portlogctl_t) == QVT_IOCMD_SIZE(QVT_IOCMD_DEBUG_PORTLOG_CTL), "");

// Adapter memory read: `nwords` 32-bit words from `addr` + `offset`.
typedef struct qvt_ioctl_diag_kva_s {
    uint32_t status;
    uint16_t qvtd_num;
    uint16_t rsvd;
    uint32_t nwords;
    uint32_t rsvd1;
    uint64_t addr;
    uint64_t offset;
    uint64_t buf_ptr;
} qvt_ioctl_diag_kva_t;
static_assert(sizeof(qvt_ioctl_diag_kva_t) == QVT_IOCMD_SIZE(QVT_IOCMD_DIAG_MEMREAD), "");
static_assert(offsetof(qvt_ioctl_diag_kva_t, addr) == 16, "");
static_assert(offsetof(qvt_ioctl_diag_kva_t, buf_ptr) == 32, "");

// Sets module `mod_id`'s level; for the FC module (19) the level the driver
// accepted is also stored as "log-level" (the store's load failure, or
// QVT_STATUS_CNFG_FAILED when it cannot be rewritten, is then the result).
// Not served on FC bsg nodes.
qvt_status_t qvtl_log_set_level(qvtl_t *qvtl, int log_level, int16_t mod_id);
// "None", "Critical", "Error", "Warning", "Info" for 0 to 4; "None" otherwise.
const char *qvtl_get_log_level_str(int log_level);
// The port log into `plog`; QVT_STATUS_ENOMEM when its buffer cannot be had.
qvt_status_t qvtl_debug_portlog(qvtl_t *qvtl, qvt_plog_t *plog);
qvt_status_t qvtl_debug_portlog_clr(qvtl_t *qvtl);
// Port log on (QVT_TRUE) or off.
qvt_status_t qvtl_debug_portlog_ctl(qvtl_t *qvtl, qvt_boolean_t ctl);
// Driver trace on or off.
qvt_status_t qvtl_debug_control_dtrc(qvtl_t *qvtl, qvt_boolean_t bcntl);
// Firmware trace control is not supported: QVT_STATUS_CMD_NOTSUPP, nothing sent.
qvt_status_t qvtl_debug_control_ftrc(qvtl_t *qvtl, qvt_boolean_t bcntl);
qvt_status_t qvtl_debug_fw_state_clr(qvtl_t *qvtl);
// Reads `nwords` words of adapter memory at `*kva_add` + `off` into `buffer`
// (may be NULL) and sets `*kva_add` to the address the driver returns.
// QVT_STATUS_EINVAL when the transfer would not fit an int,
// QVT_STATUS_FAILED when its buffer cannot be had. Not served on FC bsg nodes.
qvt_status_t qvtl_diag_memread(qvtl_t *qvtl, uint64_t *kva_add, uint32_t nwords, uint64_t off,
                               void *buffer);

// Sets *log_level to 0, then to the driver's level of module `mod_id` when
// the command succeeds. Returns the transport's failure, else the driver's
// status. Not served on FC bsg nodes (QVT_STATUS_CMD_NOTSUPP).
qvt_status_t qvtl_log_get_level(qvtl_t *qvtl, int *log_level, int16_t mod_id);

#endif  // QVTL_DEBUG_H
