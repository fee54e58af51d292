#ifndef QVT_LPORT_RECORDS_H
#define QVT_LPORT_RECORDS_H

// Driver records and command codes of the FC login model: logical ports,
// remote ports, virtual ports, initiator-target nexuses (ITNs) and virtual
// fabrics. Layouts are the driver's: fixed-width fields, sizes and offsets
// asserted. The virtual-port create and delete records live with the
// transport's sysfs server (qvt_debugfs_records.h).

#include <cstddef>
#include <cstdint>

#include "qvt_debugfs_records.h"
#include "qvt_defs.h"
#include "qvt_ioctl.h"
#include "qvtl_config.h"

// Command codes.
#define QVT_IOCMD_LPORT_GET_ATTR 0xC170B101u
#define QVT_IOCMD_LPORT_GET_IOSTATS 0xC120B102u
#define QVT_IOCMD_LPORT_GET_STATS 0xC108B103u
#define QVT_IOCMD_LPORT_RESET_STATS 0xC010B104u
#define QVT_IOCMD_LPORT_GET_RPORTS 0xC020B105u
#define QVT_IOCMD_RPORT_ADD 0xC018B201u
#define QVT_IOCMD_RPORT_REMOVE 0xC018B202u
#define QVT_IOCMD_RPORT_GET_STATS 0xC120B203u
#define QVT_IOCMD_RPORT_RESET_STATS 0xC018B204u
#define QVT_IOCMD_RPORT_GET_ATTR 0xC168B205u
#define QVT_IOCMD_RPORT_GET_SCSI_ADDR 0xC028B206u
#define QVT_IOCMD_RPORT_SET_SPEED 0xC020B207u
#define QVT_IOCMD_VPORT_START 0xC018B303u
#define QVT_IOCMD_VPORT_STOP 0xC018B304u
#define QVT_IOCMD_VPORT_GET_ATTR 0xC178B305u
#define QVT_IOCMD_VPORT_GET_STATS 0xC158B306u
#define QVT_IOCMD_VPORT_RESET_STATS 0xC010B307u
#define QVT_IOCMD_VF_GET_STATS 0xC038B408u
#define QVT_IOCMD_VF_RESET_STATS 0xC008B409u
#define QVT_IOCMD_FABRIC_GET_LPORTS 0xC018BE01u
#define QVT_IOCMD_ITNIM_GET_ATTR 0xC028BB01u
#define QVT_IOCMD_ITNIM_GET_IOSTATS 0xC128BB02u
#define QVT_IOCMD_ITNIM_RESET_STATS 0xC018BB03u
#define QVT_IOCMD_ITNIM_GET_ITNSTATS 0xC048BB04u
#define QVT_IOCMD_ITNIM_TRS_ENABLE 0xC028BB06u
#define QVT_IOCMD_ITNIM_TRS_DISABLE 0xC028BB07u
#define QVT_IOCMD_ITNIM_TRS_CLEAR 0xC008BB08u
#define QVT_IOCMD_ITNIM_TRS_QUERY 0xC010BB09u

// At most this many blocked target resets come back from the query.
#define QVT_TRS_LIST_MAX 16

// Statistics blocks, passed through raw; the descriptor tables name their
// counters.
#define QVT_RAW_STATS(name, bytes)                                                                 \
    typedef union name##_u {                                                                       \
        uint64_t words[(bytes) / 8];                                                               \
        uint8_t raw[bytes];                                                                        \
    } name##_t;                                                                                    \
    static_assert(sizeof(name##_t) == (bytes), "")
QVT_RAW_STATS(qvt_lport_stats, 248);
QVT_RAW_STATS(qvt_itnim_iostats, 272);
QVT_RAW_STATS(qvt_itnim_stats, 48);
QVT_RAW_STATS(qvt_rport_stats, 264);
QVT_RAW_STATS(qvt_vport_stats, 328);
QVT_RAW_STATS(qvt_vf_stats, 48);
#undef QVT_RAW_STATS

typedef struct qvt_lport_attr_s {
    uint32_t state;  // qvt_lport_state_t
    uint32_t pid;    // FC address, wire order in the low three bytes
    qvt_lport_cfg_t port_cfg;
    uint32_t port_type;  // qvt_port_type_t
    uint32_t loopback;
    wwn_t fabric_name;
    uint8_t fabric_ip_addr[16];
    mac_t fpma_mac;
    uint16_t authfail;
} qvt_lport_attr_t;
static_assert(sizeof(qvt_lport_attr_t) == 352, "");
static_assert(offsetof(qvt_lport_attr_t, port_cfg) == 8, "");
static_assert(offsetof(qvt_lport_attr_t, port_type) == 312, "");
static_assert(offsetof(qvt_lport_attr_t, fabric_name) == 320, "");
static_assert(offsetof(qvt_lport_attr_t, fpma_mac) == 344, "");
static_assert(offsetof(qvt_lport_attr_t, authfail) == 350, "");

// Attributes of one virtual fabric. No driver command carries them (the
// drivers keep a single fabric), so the layout is the library's own.
typedef struct qvt_vf_attr_s {
    uint32_t state;  // virtual fabric state
    uint32_t rsvd;
    wwn_t fabric_name;
} qvt_vf_attr_t;
static_assert(sizeof(qvt_vf_attr_t) == 16, "");

#define QVT_RPORT_SYMNAME_LEN 255
typedef struct qvt_rport_symname_s {
    char symname[QVT_RPORT_SYMNAME_LEN];
} qvt_rport_symname_t;

enum qvt_rport_scsi_function : uint32_t {
    QVT_RPORT_INITIATOR = 1,
    QVT_RPORT_TARGET = 2,
};

typedef struct qvt_rport_attr_s {
    wwn_t nwwn;
    wwn_t pwwn;
    uint32_t cos_supported;  // fc_cos_t
    uint32_t pid;
    uint32_t df_sz;
    uint32_t state;   // qvt_rport_state_t
    uint32_t fc_cos;  // fc_cos_t
    uint32_t cisc;    // qvt_boolean_t
    qvt_rport_symname_t symname;
    uint32_t scsi_function;  // qvt_rport_scsi_function
    qvt_rport_qos_attr_t qos_attr;
    uint32_t curr_speed;      // qvt_port_speed_t
    uint32_t trl_enforced;    // qvt_boolean_t
    uint32_t assigned_speed;  // qvt_port_speed_t
    uint32_t iopf_enabled;    // qvt_boolean_t
    uint32_t rsvd;
} qvt_rport_attr_t;
static_assert(sizeof(qvt_rport_attr_t) == 328, "");
static_assert(offsetof(qvt_rport_attr_t, pid) == 20, "");
static_assert(offsetof(qvt_rport_attr_t, symname) == 40, "");
static_assert(offsetof(qvt_rport_attr_t, scsi_function) == 296, "");
static_assert(offsetof(qvt_rport_attr_t, curr_speed) == 308, "");
static_assert(offsetof(qvt_rport_attr_t, assigned_speed) == 316, "");

typedef struct qvt_rport_qualifier_s {
    wwn_t pwwn;
    uint32_t pid;
    uint32_t rsvd;
} qvt_rport_qualifier_t;
static_assert(sizeof(qvt_rport_qualifier_t) == 16, "");

typedef struct qvt_vport_attr_s {
    qvt_lport_attr_t port_attr;
    uint32_t vport_state;  // qvt_vport_state_t
    uint32_t rsvd;
} qvt_vport_attr_t;
static_assert(sizeof(qvt_vport_attr_t) == 360, "");

typedef struct qvt_itnim_attr_s {
    uint32_t state;  // qvt_itnim_state_t
    uint8_t retry;
    uint8_t task_retry_id;
    uint8_t rec_support;
    uint8_t conf_comp;
    uint8_t trs_blocked;  // target reset blocked
    uint8_t rsvd[7];
} qvt_itnim_attr_t;
static_assert(sizeof(qvt_itnim_attr_t) == 16, "");
static_assert(offsetof(qvt_itnim_attr_t, trs_blocked) == 8, "");

// One ITN whose target reset is blocked: qvt_trs_list_t {lpwwn, rpwwn}, the
// record the configuration store keeps too (qvtl_config.h).
static_assert(sizeof(qvt_trs_list_t) == 16, "");

// Link error status of a remote port, from an RLS exchange (host order).
typedef struct qvt_rport_remote_link_stats_s {
    uint32_t lfc;    // link failures
    uint32_t lsyc;   // losses of synchronisation
    uint32_t lsic;   // losses of signal
    uint32_t pspec;  // primitive-sequence protocol errors
    uint32_t itwc;   // invalid transmission words
    uint32_t icc;    // invalid CRCs
} qvt_rport_remote_link_stats_t;
static_assert(sizeof(qvt_rport_remote_link_stats_t) == 24, "");

// Payload records: the common header with vf_id, then the WWNs named.
#define QVT_LPORT_REC(name, out_type, out_name)                                                    \
    typedef struct name##_s {                                                                      \
        uint32_t status;                                                                           \
        uint16_t qvtd_num;                                                                         \
        uint16_t vf_id;                                                                            \
        wwn_t pwwn;                                                                                \
        out_type out_name;                                                                         \
    } name##_t
QVT_LPORT_REC(qvt_ioctl_lport_attr, qvt_lport_attr_t, attr);
QVT_LPORT_REC(qvt_ioctl_lport_stats, qvt_lport_stats_t, stats);
QVT_LPORT_REC(qvt_ioctl_lport_iostats, qvt_itnim_iostats_t, iostats);
QVT_LPORT_REC(qvt_ioctl_vport_attr, qvt_vport_attr_t, vport_attr);
QVT_LPORT_REC(qvt_ioctl_vport_stats, qvt_vport_stats_t, vport_stats);
#undef QVT_LPORT_REC
static_assert(sizeof(qvt_ioctl_lport_attr_t) == QVT_IOCMD_SIZE(QVT_IOCMD_LPORT_GET_ATTR), "");
static_assert(sizeof(qvt_ioctl_lport_stats_t) == QVT_IOCMD_SIZE(QVT_IOCMD_LPORT_GET_STATS), "");
static_assert(sizeof(qvt_ioctl_lport_iostats_t) == QVT_IOCMD_SIZE(QVT_IOCMD_LPORT_GET_IOSTATS), "");
static_assert(sizeof(qvt_ioctl_vport_attr_t) == QVT_IOCMD_SIZE(QVT_IOCMD_VPORT_GET_ATTR), "");
static_assert(sizeof(qvt_ioctl_vport_stats_t) == QVT_IOCMD_SIZE(QVT_IOCMD_VPORT_GET_STATS), "");
static_assert(offsetof(qvt_ioctl_lport_attr_t, attr) == 16, "");

// Logical-port and virtual-port statistics reset.
typedef struct qvt_ioctl_lport_reset_stats_s {
    uint32_t status;
    uint16_t qvtd_num;
    uint16_t vf_id;
    wwn_t pwwn;
} qvt_ioctl_lport_reset_stats_t;
static_assert(sizeof(qvt_ioctl_lport_reset_stats_t) == QVT_IOCMD_SIZE(QVT_IOCMD_LPORT_RESET_STATS),
              "");
static_assert(sizeof(qvt_ioctl_lport_reset_stats_t) == QVT_IOCMD_SIZE(QVT_IOCMD_VPORT_RESET_STATS),
              "");

// The remote ports of a logical port: up to `nrports` qualifiers where
// `rports` points (behind the record on bsg nodes).
typedef struct qvt_ioctl_lport_get_rports_s {
    uint32_t status;
    uint16_t qvtd_num;
    uint16_t vf_id;
    wwn_t pwwn;
    uint64_t rports;  // data pointer
    uint32_t nrports;
    uint32_t rsvd;
} qvt_ioctl_lport_get_rports_t;
static_assert(sizeof(qvt_ioctl_lport_get_rports_t) == QVT_IOCMD_SIZE(QVT_IOCMD_LPORT_GET_RPORTS),
              "");
static_assert(offsetof(qvt_ioctl_lport_get_rports_t, rports) == 16, "");
static_assert(offsetof(qvt_ioctl_lport_get_rports_t, nrports) == 24, "");

// The logical ports of a fabric: up to `nports` WWNs where `buf_ptr` points.
typedef struct qvt_ioctl_fabric_get_lports_s {
    uint32_t status;
    uint16_t qvtd_num;
    uint16_t vf_id;
    uint64_t buf_ptr;
    uint32_t nports;
    uint32_t rsvd;
} qvt_ioctl_fabric_get_lports_t;
static_assert(sizeof(qvt_ioctl_fabric_get_lports_t) == QVT_IOCMD_SIZE(QVT_IOCMD_FABRIC_GET_LPORTS),
              "");
static_assert(offsetof(qvt_ioctl_fabric_get_lports_t, nports) == 16, "");

// A remote port of a logical port (add, remove, statistics reset).
typedef struct qvt_ioctl_rport_s {
    uint32_t status;
    uint16_t qvtd_num;
    uint16_t vf_id;
    wwn_t pwwn;
    wwn_t rpwwn;
} qvt_ioctl_rport_t;
static_assert(sizeof(qvt_ioctl_rport_t) == QVT_IOCMD_SIZE(QVT_IOCMD_RPORT_ADD), "");
static_assert(sizeof(qvt_ioctl_rport_t) == QVT_IOCMD_SIZE(QVT_IOCMD_RPORT_REMOVE), "");
static_assert(sizeof(qvt_ioctl_rport_t) == QVT_IOCMD_SIZE(QVT_IOCMD_RPORT_RESET_STATS), "");

typedef struct qvt_ioctl_rport_attr_s {
    uint32_t status;
    uint16_t qvtd_num;
    uint16_t vf_id;
    wwn_t pwwn;
    wwn_t rpwwn;
    uint32_t pid;  // 0: any address
    uint32_t rsvd;
    qvt_rport_attr_t attr;
} qvt_ioctl_rport_attr_t;
static_assert(sizeof(qvt_ioctl_rport_attr_t) == QVT_IOCMD_SIZE(QVT_IOCMD_RPORT_GET_ATTR), "");
static_assert(offsetof(qvt_ioctl_rport_attr_t, pid) == 24, "");
static_assert(offsetof(qvt_ioctl_rport_attr_t, attr) == 32, "");

typedef struct qvt_ioctl_rport_stats_s {
    uint32_t status;
    uint16_t qvtd_num;
    uint16_t vf_id;
    wwn_t pwwn;
    wwn_t rpwwn;
    qvt_rport_stats_t stats;
} qvt_ioctl_rport_stats_t;
static_assert(sizeof(qvt_ioctl_rport_stats_t) == QVT_IOCMD_SIZE(QVT_IOCMD_RPORT_GET_STATS), "");

typedef struct qvt_ioctl_rport_scsi_addr_s {
    uint32_t status;
    uint16_t qvtd_num;
    uint16_t vf_id;
    wwn_t pwwn;
    wwn_t rpwwn;
    uint32_t host;
    uint32_t bus;
    uint32_t target;
    uint32_t lun;
} qvt_ioctl_rport_scsi_addr_t;
static_assert(sizeof(qvt_ioctl_rport_scsi_addr_t) == QVT_IOCMD_SIZE(QVT_IOCMD_RPORT_GET_SCSI_ADDR),
              "");
static_assert(offsetof(qvt_ioctl_rport_scsi_addr_t, host) == 24, "");

typedef struct qvt_ioctl_rport_set_speed_s {
    uint32_t status;
    uint16_t qvtd_num;
    uint16_t vf_id;
    uint32_t speed;  // qvt_port_speed_t
    uint32_t rsvd;
    wwn_t pwwn;
    wwn_t rpwwn;
} qvt_ioctl_rport_set_speed_t;
static_assert(sizeof(qvt_ioctl_rport_set_speed_t) == QVT_IOCMD_SIZE(QVT_IOCMD_RPORT_SET_SPEED), "");
static_assert(offsetof(qvt_ioctl_rport_set_speed_t, pwwn) == 16, "");

// An ITN: attributes, and the target-reset enable and disable.
typedef struct qvt_ioctl_itnim_attr_s {
    uint32_t status;
    uint16_t qvtd_num;
    uint16_t vf_id;
    wwn_t lpwwn;
    wwn_t rpwwn;
    qvt_itnim_attr_t attr;
} qvt_ioctl_itnim_attr_t;
static_assert(sizeof(qvt_ioctl_itnim_attr_t) == QVT_IOCMD_SIZE(QVT_IOCMD_ITNIM_GET_ATTR), "");
static_assert(sizeof(qvt_ioctl_itnim_attr_t) == QVT_IOCMD_SIZE(QVT_IOCMD_ITNIM_TRS_ENABLE), "");
static_assert(sizeof(qvt_ioctl_itnim_attr_t) == QVT_IOCMD_SIZE(QVT_IOCMD_ITNIM_TRS_DISABLE), "");

typedef struct qvt_ioctl_itnim_itnstats_s {
    uint32_t status;
    uint16_t qvtd_num;
    uint16_t vf_id;
    wwn_t lpwwn;
    wwn_t rpwwn;
    qvt_itnim_stats_t stats;
} qvt_ioctl_itnim_itnstats_t;
static_assert(sizeof(qvt_ioctl_itnim_itnstats_t) == QVT_IOCMD_SIZE(QVT_IOCMD_ITNIM_GET_ITNSTATS),
              "");

typedef struct qvt_ioctl_itnim_iostats_s {
    uint32_t status;
    uint16_t qvtd_num;
    uint16_t vf_id;
    wwn_t lpwwn;
    wwn_t rpwwn;
    qvt_itnim_iostats_t iostats;
} qvt_ioctl_itnim_iostats_t;
static_assert(sizeof(qvt_ioctl_itnim_iostats_t) == QVT_IOCMD_SIZE(QVT_IOCMD_ITNIM_GET_IOSTATS), "");

typedef struct qvt_ioctl_itnim_reset_stats_s {
    uint32_t status;
    uint16_t qvtd_num;
    uint16_t vf_id;
    wwn_t lpwwn;
    wwn_t rpwwn;
} qvt_ioctl_itnim_reset_stats_t;
static_assert(sizeof(qvt_ioctl_itnim_reset_stats_t) == QVT_IOCMD_SIZE(QVT_IOCMD_ITNIM_RESET_STATS),
              "");

// The blocked target resets: up to 16 entries where `trs_list` points.
typedef struct qvt_ioctl_itnim_trs_cfg_s {
    uint32_t status;
    uint16_t qvtd_num;
    uint16_t trs_count;
    uint64_t trs_list;  // data pointer
} qvt_ioctl_itnim_trs_cfg_t;
static_assert(sizeof(qvt_ioctl_itnim_trs_cfg_t) == QVT_IOCMD_SIZE(QVT_IOCMD_ITNIM_TRS_QUERY), "");
static_assert(offsetof(qvt_ioctl_itnim_trs_cfg_t, trs_count) == 6, "");

typedef struct qvt_ioctl_vf_stats_s {
    uint32_t status;
    uint16_t qvtd_num;
    uint16_t vf_id;
    qvt_vf_stats_t stats;
} qvt_ioctl_vf_stats_t;
static_assert(sizeof(qvt_ioctl_vf_stats_t) == QVT_IOCMD_SIZE(QVT_IOCMD_VF_GET_STATS), "");

#endif  // QVT_LPORT_RECORDS_H
