#ifndef QVT_FCPIM_RECORDS_H
#define QVT_FCPIM_RECORDS_H

// Driver records and command codes of the FCP initiator module: path
// time-out and queue depth, module statistics, LUN masking and the IO
// throttle (IO profiles: qvt_iopf_records.h). The LUN-mask record starts
// right after the 6-byte head of the common header, so its WWNs sit at
// 2-byte offsets: packed to 2.

#include <cstddef>
#include <cstdint>

#include "qvt_defs.h"
#include "qvt_ids.h"
#include "qvt_ioctl.h"
#include "qvt_lport_records.h"     // qvt_itnim_iostats_t
#include "qvt_passthru_records.h"  // lun_t

#define QVT_IOCMD_FCPIM_FAST_FAILOVER 0xC008B801u
#define QVT_IOCMD_FCPIM_QDEPTH 0xC010B802u
#define QVT_IOCMD_FCPIM_MODSTATS 0xC118B803u
#define QVT_IOCMD_FCPIM_MODSTATS_CLR 0xC008B804u
#define QVT_IOCMD_FCPIM_DEL_ITN_STATS 0xC028B805u
#define QVT_IOCMD_FCPIM_LUNMASK_QUERY QVT_FCPIM_LUNMASK_QUERY_CMD_CODE
#define QVT_IOCMD_FCPIM_LUNMASK_ENABLE 0xC008B807u
#define QVT_IOCMD_FCPIM_LUNMASK_DISABLE 0xC008B808u
#define QVT_IOCMD_FCPIM_LUNMASK_ADD 0xC020B809u
#define QVT_IOCMD_FCPIM_LUNMASK_DELETE 0xC020B80Au
#define QVT_IOCMD_FCPIM_LUNMASK_CLEAR 0xC008B80Bu
#define QVT_IOCMD_FCPIM_THROTTLE_QUERY 0xC010B80Cu
#define QVT_IOCMD_FCPIM_THROTTLE_SET 0xC010B80Du

// Largest path time-out (seconds) and LUN queue depth the driver takes.
#define QVT_FCPIM_PATHTOV_MAX 60
#define QVT_FCPIM_QDEPTH_MAX 2000

typedef struct qvt_ioctl_fcpim_s {
    uint32_t status;
    uint16_t qvtd_num;
    uint16_t path_tov;  // seconds
} qvt_ioctl_fcpim_t;
static_assert(sizeof(qvt_ioctl_fcpim_t) == QVT_IOCMD_SIZE(QVT_IOCMD_FCPIM_FAST_FAILOVER), "");
static_assert(offsetof(qvt_ioctl_fcpim_t, path_tov) == 6, "");

typedef struct qvt_ioctl_fcpim_qdepth_s {
    uint32_t status;
    uint16_t qvtd_num;
    uint16_t q_depth;
    uint32_t rsvd[2];
} qvt_ioctl_fcpim_qdepth_t;
static_assert(sizeof(qvt_ioctl_fcpim_qdepth_t) == QVT_IOCMD_SIZE(QVT_IOCMD_FCPIM_QDEPTH), "");
static_assert(offsetof(qvt_ioctl_fcpim_qdepth_t, q_depth) == 6, "");

typedef struct qvt_ioctl_fcpim_modstats_s {
    uint32_t status;
    uint16_t qvtd_num;
    uint16_t rsvd;
    qvt_itnim_iostats_t modstats;
} qvt_ioctl_fcpim_modstats_t;
static_assert(sizeof(qvt_ioctl_fcpim_modstats_t) == QVT_IOCMD_SIZE(QVT_IOCMD_FCPIM_MODSTATS), "");
static_assert(offsetof(qvt_ioctl_fcpim_modstats_t, modstats) == 8, "");

typedef qvt_ioctl_gen_t qvt_ioctl_fcpim_modstatsclr_t;
static_assert(sizeof(qvt_ioctl_fcpim_modstatsclr_t) == QVT_IOCMD_SIZE(QVT_IOCMD_FCPIM_MODSTATS_CLR),
              "");

// IO counters kept over the initiator-target nexuses already deleted.
typedef struct qvt_fcpim_del_itn_stats_s {
    uint32_t del_itn_iocomp_aborted;
    uint32_t del_itn_iocomp_timedout;
    uint32_t del_itn_iocom_sqer_needed;
    uint32_t del_itn_iocom_res_free;
    uint32_t del_itn_iocom_hostabrts;
    uint32_t del_itn_total_ios;
    uint32_t del_io_iocdowns;
    uint32_t del_tm_iocdowns;
} qvt_fcpim_del_itn_stats_t;
static_assert(sizeof(qvt_fcpim_del_itn_stats_t) == 32, "");

typedef struct qvt_ioctl_fcpim_del_itn_stats_s {
    uint32_t status;
    uint16_t qvtd_num;
    uint16_t rsvd;
    qvt_fcpim_del_itn_stats_t modstats;
} qvt_ioctl_fcpim_del_itn_stats_t;
static_assert(sizeof(qvt_ioctl_fcpim_del_itn_stats_t) ==
                  QVT_IOCMD_SIZE(QVT_IOCMD_FCPIM_DEL_ITN_STATS),
              "");
static_assert(offsetof(qvt_ioctl_fcpim_del_itn_stats_t, modstats) == 8, "");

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

// One LUN-mask entry to add or delete.
typedef struct qvt_ioctl_fcpim_lunmask_s {
    uint32_t status;
    uint16_t qvtd_num;
    uint16_t vf_id;
    wwn_t pwwn;  // logical port; 0 asks for the base port, which comes back
    wwn_t rpwwn;
    lun_t lun;
} qvt_ioctl_fcpim_lunmask_t;
static_assert(sizeof(qvt_ioctl_fcpim_lunmask_t) == QVT_IOCMD_SIZE(QVT_IOCMD_FCPIM_LUNMASK_ADD), "");
static_assert(sizeof(qvt_ioctl_fcpim_lunmask_t) == QVT_IOCMD_SIZE(QVT_IOCMD_FCPIM_LUNMASK_DELETE),
              "");
static_assert(offsetof(qvt_ioctl_fcpim_lunmask_t, pwwn) == 8, "");
static_assert(offsetof(qvt_ioctl_fcpim_lunmask_t, lun) == 24, "");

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
static_assert(sizeof(qvt_ioctl_fcpim_throttle_t) == QVT_IOCMD_SIZE(QVT_IOCMD_FCPIM_THROTTLE_SET),
              "");
static_assert(offsetof(qvt_ioctl_fcpim_throttle_t, throttle) == 8, "");

#endif  // QVT_FCPIM_RECORDS_H
