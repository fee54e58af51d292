#ifndef QVT_FCPIM_RECORDS_H
#define QVT_FCPIM_RECORDS_H

// Driver records and command codes of the FCP initiator module's LUN-mask
// and throttle queries. The LUN-mask record starts right after the 6-byte
// head of the common header, so its WWNs sit at 2-byte offsets: packed to 2.

#include <cstddef>
#include <cstdint>

#include "qvt_defs.h"
#include "qvt_ids.h"
#include "qvt_ioctl.h"
#include "qvt_passthru_records.h"  // lun_t

#define QVT_IOCMD_FCPIM_LUNMASK_QUERY QVT_FCPIM_LUNMASK_QUERY_CMD_CODE
#define QVT_IOCMD_FCPIM_THROTTLE_QUERY 0xC010B80Cu

#define QVT_LUNMASK_ENTRIES 16

#pragma pack(push, 2)
// One allowed LUN.
typedef struct qvt_lun_mask_s {
    wwn_t lp_wwn;  // logical port
    wwn_t rp_wwn;  // remote port
    lun_t lun;
    uint8_t ua;
    uint8_t rsvd[3];
    uint16_t rp_tag;
    uint8_t lp_tag;
    uint8_t state;  // 1 for an entry in use
} qvt_lun_mask_t;

typedef struct qvt_lunmask_cfg_s {
    uint8_t status;  // 1 when LUN masking is enabled
    uint8_t rsvd[7];
    qvt_lun_mask_t lun_list[QVT_LUNMASK_ENTRIES];
} qvt_lunmask_cfg_t;

typedef struct qvt_ioctl_fcpim_lunmask_query_s {
    uint32_t status;
    uint16_t qvtd_num;
    qvt_lunmask_cfg_t lun_mask;
    uint8_t rsvd[2];
} qvt_ioctl_fcpim_lunmask_query_t;
#pragma pack(pop)
static_assert(sizeof(qvt_lun_mask_t) == 32, "");
static_assert(offsetof(qvt_lun_mask_t, rp_tag) == 28, "");
static_assert(offsetof(qvt_lun_mask_t, state) == 31, "");
static_assert(sizeof(qvt_lunmask_cfg_t) == 520, "");
static_assert(offsetof(qvt_lunmask_cfg_t, lun_list) == 8, "");
static_assert(sizeof(qvt_ioctl_fcpim_lunmask_query_t) ==
                  QVT_IOCMD_SIZE(QVT_IOCMD_FCPIM_LUNMASK_QUERY),
              "");
static_assert(offsetof(qvt_ioctl_fcpim_lunmask_query_t, lun_mask) == 6, "");

typedef struct qvt_defs_fcpim_throttle_s {
    uint16_t max_value;
    uint16_t cur_value;
    uint16_t cfg_value;
    uint16_t rsvd;
} qvt_defs_fcpim_throttle_t;
static_assert(sizeof(qvt_defs_fcpim_throttle_t) == 8, "");

typedef struct qvt_ioctl_fcpim_throttle_s {
    uint32_t status;
    uint16_t qvtd_num;
    uint16_t vf_id;
    qvt_defs_fcpim_throttle_t throttle;
} qvt_ioctl_fcpim_throttle_t;
static_assert(sizeof(qvt_ioctl_fcpim_throttle_t) == QVT_IOCMD_SIZE(QVT_IOCMD_FCPIM_THROTTLE_QUERY),
              "");
static_assert(offsetof(qvt_ioctl_fcpim_throttle_t, throttle) == 8, "");

#endif  // QVT_FCPIM_RECORDS_H
