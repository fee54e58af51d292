#ifndef QVTL_DEBUG_H
#define QVTL_DEBUG_H

// Driver log levels. The FC port settings use module 19 on the FC function,
// the converged port settings module 0 on the Ethernet function.

#include <cstddef>
#include <cstdint>

#include "qvt_defs.h"
#include "qvt_ioctl.h"
#include "qvt_status.h"
#include "qvtl_types.h"

#define QVT_IOCMD_LOG_GET_LEVEL 0xC0104331u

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

// Sets *log_level to 0, then to the driver's level of module `mod_id` when
// the command succeeds. Returns the transport's failure, else the driver's
// status. Not served on FC bsg nodes (QVT_STATUS_CMD_NOTSUPP).
qvt_status_t qvtl_log_get_level(qvtl_t *qvtl, int *log_level, int16_t mod_id);

#endif  // QVTL_DEBUG_H
