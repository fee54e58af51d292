#ifndef QVT_IOPF_RECORDS_H
#define QVT_IOPF_RECORDS_H

// Driver records and command codes of IO profiling in the FCP initiator
// module: latency buckets and IO counters of a nexus or of its LUNs.

#include <cstddef>
#include <cstdint>

#include "qvt_defs.h"
#include "qvt_ioctl.h"
#include "qvt_lport_records.h"     // qvt_itnim_iostats_t
#include "qvt_passthru_records.h"  // lun_t

#define QVT_IOCMD_FCPIM_IOPF_START 0xC920B80Eu
#define QVT_IOCMD_FCPIM_IOPF_STOP 0xC920B80Fu
#define QVT_IOCMD_FCPIM_IOPF_SHOW 0xC220B810u
#define QVT_IOCMD_FCPIM_IOPF_QUERY 0xC030B811u
#define QVT_IOCMD_FCPIM_IOPF_RESET 0xC920B812u

// LUNs one start, stop or reset carries, and profiles one query lists.
#define QVT_IOPF_MAX_LUNS 256
// Latency buckets of a profile.
#define QVT_IOPF_BUCKETS 5

typedef enum qvt_fcpim_iopf_lun_type {
    QVT_FCPIM_IOPF_NONE = 0,
    QVT_FCPIM_IOPF_ALL = 2,
    QVT_FCPIM_IOPF_RANGE = 3,
    QVT_FCPIM_IOPF_ONE_LUN = 4,
} qvt_fcpim_iopf_lun_type_t;
static_assert(sizeof(qvt_fcpim_iopf_lun_type_t) == 4, "");

typedef enum qvt_fcpim_iopf_data_type {
    QVT_FCPIM_IOPF_DATA_NONE = 0,
    QVT_FCPIM_IOPF_DATA_ITN = 2,
    QVT_FCPIM_IOPF_DATA_LUN = 3,
} qvt_fcpim_iopf_data_type_t;

// Five latency buckets. The driver delivers min, max and avg in its clock
// units, avg as the bucket's total; qvtl_fcpim_iopf_show converts them.
typedef struct qvt_itnim_latency_s {
    uint64_t min[QVT_IOPF_BUCKETS];
    uint64_t max[QVT_IOPF_BUCKETS];
    uint64_t count[QVT_IOPF_BUCKETS];  // IOs of the bucket
    uint64_t avg[QVT_IOPF_BUCKETS];
    uint32_t iocomps[QVT_IOPF_BUCKETS];
    uint32_t clock_res_mul;
    uint32_t clock_res_div;
    uint32_t iopf_start_time;
    uint64_t total_iolat_avg;
} qvt_itnim_latency_t;
static_assert(sizeof(qvt_itnim_latency_t) == 200, "");
static_assert(offsetof(qvt_itnim_latency_t, iocomps) == 160, "");
static_assert(offsetof(qvt_itnim_latency_t, clock_res_mul) == 180, "");
static_assert(offsetof(qvt_itnim_latency_t, total_iolat_avg) == 192, "");

// One profile: a nexus or one of its LUNs.
typedef struct qvt_fcpim_iopf_s {
    wwn_t rpwwn;
    wwn_t lpwwn;
    lun_t lun;
    uint16_t id;
    uint8_t lun_status;
    uint8_t show_done;
    uint32_t iopf_type;  // qvt_fcpim_iopf_lun_type_t
    qvt_itnim_latency_t io_lat;
    qvt_itnim_iostats_t io_st;
} qvt_fcpim_iopf_t;
static_assert(sizeof(qvt_fcpim_iopf_t) == 504, "");
static_assert(offsetof(qvt_fcpim_iopf_t, iopf_type) == 28, "");
static_assert(offsetof(qvt_fcpim_iopf_t, io_lat) == 32, "");
static_assert(offsetof(qvt_fcpim_iopf_t, io_st) == 232, "");

// One running profile as the query lists it.
typedef struct qvt_fcpim_iopf_cfg_s {
    wwn_t rpwwn;
    wwn_t lpwwn;
    lun_t lun_id;
    uint32_t iopf_type;  // qvt_fcpim_iopf_lun_type_t
    uint8_t lun_status;
    uint8_t rsvd[3];
} qvt_fcpim_iopf_cfg_t;
static_assert(sizeof(qvt_fcpim_iopf_cfg_t) == 32, "");
static_assert(offsetof(qvt_fcpim_iopf_cfg_t, iopf_type) == 24, "");
static_assert(offsetof(qvt_fcpim_iopf_cfg_t, lun_status) == 28, "");

// Start, stop and reset of the listed LUNs of a nexus.
typedef struct qvt_ioctl_fcpim_iopf_s {
    uint32_t status;
    uint16_t qvtd_num;
    uint16_t vf_id;
    uint32_t all_range;  // qvt_fcpim_iopf_lun_type_t
    int32_t flow_count;  // LUNs listed
    wwn_t pwwn;
    wwn_t rpwwn;
    lun_t lun[QVT_IOPF_MAX_LUNS];
    uint8_t lun_status[QVT_IOPF_MAX_LUNS];  // start only
} qvt_ioctl_fcpim_iopf_t;
static_assert(sizeof(qvt_ioctl_fcpim_iopf_t) == QVT_IOCMD_SIZE(QVT_IOCMD_FCPIM_IOPF_START), "");
static_assert(sizeof(qvt_ioctl_fcpim_iopf_t) == QVT_IOCMD_SIZE(QVT_IOCMD_FCPIM_IOPF_STOP), "");
static_assert(sizeof(qvt_ioctl_fcpim_iopf_t) == QVT_IOCMD_SIZE(QVT_IOCMD_FCPIM_IOPF_RESET), "");
static_assert(offsetof(qvt_ioctl_fcpim_iopf_t, all_range) == 8, "");
static_assert(offsetof(qvt_ioctl_fcpim_iopf_t, pwwn) == 16, "");
static_assert(offsetof(qvt_ioctl_fcpim_iopf_t, lun) == 32, "");
static_assert(offsetof(qvt_ioctl_fcpim_iopf_t, lun_status) == 2080, "");

typedef struct qvt_ioctl_fcpim_iopf_show_s {
    uint32_t status;
    uint16_t qvtd_num;
    uint16_t vf_id;
    int32_t itn_lun;  // qvt_fcpim_iopf_data_type_t
    uint32_t rsvd;
    wwn_t pwwn;
    wwn_t rpwwn;
    lun_t lun;
    qvt_fcpim_iopf_t iopf;
} qvt_ioctl_fcpim_iopf_show_t;
static_assert(sizeof(qvt_ioctl_fcpim_iopf_show_t) == QVT_IOCMD_SIZE(QVT_IOCMD_FCPIM_IOPF_SHOW), "");
static_assert(offsetof(qvt_ioctl_fcpim_iopf_show_t, pwwn) == 16, "");
static_assert(offsetof(qvt_ioctl_fcpim_iopf_show_t, iopf) == 40, "");

// The query; the driver writes `flow_count` results of 32 bytes where
// `iopf_cfg` points.
typedef struct qvt_ioctl_fcpim_iopf_query_s {
    uint32_t status;
    uint16_t qvtd_num;
    uint16_t vf_id;
    wwn_t pwwn;
    wwn_t rpwwn;
    lun_t lun;
    uint32_t flow_count;
    uint32_t rsvd;
    uint64_t iopf_cfg;  // address of the result area
} qvt_ioctl_fcpim_iopf_query_t;
static_assert(sizeof(qvt_ioctl_fcpim_iopf_query_t) == QVT_IOCMD_SIZE(QVT_IOCMD_FCPIM_IOPF_QUERY),
              "");
static_assert(offsetof(qvt_ioctl_fcpim_iopf_query_t, flow_count) == 32, "");
static_assert(offsetof(qvt_ioctl_fcpim_iopf_query_t, iopf_cfg) == 40, "");

#endif  // QVT_IOPF_RECORDS_H
