#ifndef QVT_ADAPTER_RECORDS_H
#define QVT_ADAPTER_RECORDS_H

// Driver records and command codes of the adapter-level commands (sent to
// each IOC of an adapter): name, personality and firmware reload.

#include <cstddef>
#include <cstdint>

#include "qvt_defs.h"
#include "qvt_ioctl.h"

// The name record is the IOC name record, qvt_ioctl_ioc_set_adapter_name_t
// (qvt_ioc_records.h), sent under its own code.

#define QVT_IOCMD_ADAPTER_SET_NAME 0xC048430Au
#define QVT_IOCMD_ADAPTER_CFG_MODE 0xC010430Fu
#define QVT_IOCMD_ADAPTER_RELOAD_FW 0xC0084310u

typedef struct qvt_adapter_cfg_mode_s {
    uint16_t max_pf;
    uint16_t max_vf;
    uint32_t mode;  // qvt_mode_t
} qvt_adapter_cfg_mode_t;
static_assert(sizeof(qvt_adapter_cfg_mode_t) == 8, "");

typedef struct qvt_ioctl_adapter_cfg_mode_s {
    uint32_t status;
    uint16_t qvtd_num;
    uint16_t rsvd;
    qvt_adapter_cfg_mode_t cfg;
} qvt_ioctl_adapter_cfg_mode_t;
static_assert(sizeof(qvt_ioctl_adapter_cfg_mode_t) == QVT_IOCMD_SIZE(QVT_IOCMD_ADAPTER_CFG_MODE),
              "");
static_assert(offsetof(qvt_ioctl_adapter_cfg_mode_t, cfg) == 8, "");

#endif  // QVT_ADAPTER_RECORDS_H
