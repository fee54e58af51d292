/*
 * Defines the driver records for QoS, target rate limiting and trunking, built on the same 8-byte
 * header as the port records and reusing their bandwidth and FC port statistics types. Static
 * assertions tie record sizes to the command codes, so a layout change shows up at build time. QoS
 * statistics break that rule, since their record is larger than the size in the code. One small
 * type, the rate limiting attributes, is the library's own result and has no driver header.
 */
#ifndef QVT_QOS_RECORDS_H
#define QVT_QOS_RECORDS_H

// Driver records and command codes of QoS, target rate limiting and trunking.

#include <cstddef>
#include <cstdint>

#include "qvt_defs.h"
#include "qvt_ioctl.h"
#include "qvt_port_records.h"

#define QVT_IOCMD_QOS_ENABLE 0xC008B601u
#define QVT_IOCMD_QOS_DISABLE 0xC008B602u
#define QVT_IOCMD_QOS_GET_ATTR 0xC018B603u
#define QVT_IOCMD_QOS_GET_VC_ATTR 0xC050B604u
#define QVT_IOCMD_QOS_GET_STATS 0xC050B605u
#define QVT_IOCMD_QOS_RESET_STATS 0xC008B606u
#define QVT_IOCMD_QOS_SET_BW 0xC00CB607u
#define QVT_IOCMD_RATELIM_ENABLE 0xC008B701u
#define QVT_IOCMD_RATELIM_DISABLE 0xC008B702u
#define QVT_IOCMD_RATELIM_SET_SPEED 0xC00CB703u
#define QVT_IOCMD_TRUNK_ENABLE 0xC008C201u
#define QVT_IOCMD_TRUNK_DISABLE 0xC008C202u
#define QVT_IOCMD_TRUNK_GET_ATTR 0xC048C203u
// A second name for the same code, so both names exchange qvt_ioctl_trunk_attr_t.
#define QVT_IOCMD_PORT_GET_TRUNK_ATTR QVT_IOCMD_TRUNK_GET_ATTR

typedef struct qvt_qos_attr_s {
    uint8_t state;  // non-zero when QoS is on
    // Aligns total_bb_cr at offset 4, which places the two 4-byte bandwidth sets at 8 and 12.
    uint8_t rsvd[3];
    uint32_t total_bb_cr;
    qvt_qos_bw_t qos_bw;     // configured
    qvt_qos_bw_t qos_bw_op;  // operating
} qvt_qos_attr_t;
static_assert(sizeof(qvt_qos_attr_t) == 16, "");
static_assert(offsetof(qvt_qos_attr_t, qos_bw) == 8, "");

typedef struct qvt_ioctl_qos_attr_s {
    uint32_t status;
    uint16_t qvtd_num;
    uint16_t rsvd;
    qvt_qos_attr_t attr;
} qvt_ioctl_qos_attr_t;
static_assert(sizeof(qvt_ioctl_qos_attr_t) == QVT_IOCMD_SIZE(QVT_IOCMD_QOS_GET_ATTR), "");

typedef struct qvt_qos_vc_info_s {
    uint8_t vc_credit;
    uint8_t borrow_credit;
    uint8_t priority;
    uint8_t resvd;
} qvt_qos_vc_info_t;

typedef struct qvt_qos_vc_attr_s {
    uint16_t total_vc_count;
    uint16_t shared_credit;
    uint32_t elp_opmode_flags;
    // The array has 16 entries whatever total_vc_count holds, so a loop over the count must also
    // stop at 16. Its 16 * 4 = 64 bytes and the 8 before it make up the 72.
    qvt_qos_vc_info_t vc_info[16];
} qvt_qos_vc_attr_t;
static_assert(sizeof(qvt_qos_vc_attr_t) == 72, "");

typedef struct qvt_ioctl_qos_vc_attr_s {
    uint32_t status;
    uint16_t qvtd_num;
    uint16_t rsvd;
    qvt_qos_vc_attr_t attr;
} qvt_ioctl_qos_vc_attr_t;
static_assert(sizeof(qvt_ioctl_qos_vc_attr_t) == QVT_IOCMD_SIZE(QVT_IOCMD_QOS_GET_VC_ATTR), "");

// QoS statistics. The command code carries the size 80, but the driver's
// payload is the header and the whole 360-byte FC port statistics block: the
// record and the bytes exchanged are 368.
typedef struct qvt_ioctl_qos_stats_s {
    uint32_t status;
    uint16_t qvtd_num;
    uint16_t rsvd;
    qvt_fcport_stats_t stats;
} qvt_ioctl_qos_stats_t;
static_assert(sizeof(qvt_ioctl_qos_stats_t) == 368, "");
// Checked against the literal 80 instead of sizeof. A transfer length taken from the code would
// cover only 80 - 8 = 72 bytes of the 360-byte statistics block, so the length has to come from
// the record.
static_assert(QVT_IOCMD_SIZE(QVT_IOCMD_QOS_GET_STATS) == 80, "");
static_assert(offsetof(qvt_ioctl_qos_stats_t, stats) == 8, "");

typedef struct qvt_ioctl_qos_bw_s {
    uint32_t status;
    uint16_t qvtd_num;
    uint16_t rsvd;
    qvt_qos_bw_t qos_bw;
} qvt_ioctl_qos_bw_t;
static_assert(sizeof(qvt_ioctl_qos_bw_t) == QVT_IOCMD_SIZE(QVT_IOCMD_QOS_SET_BW), "");
static_assert(offsetof(qvt_ioctl_qos_bw_t, qos_bw) == 8, "");

// Target rate limiting, as the library reports it.
typedef struct qvtl_trl_attr_s {
    uint8_t trlenabled;
    // One byte here, but 32 bits in qvt_ioctl_trl_speed_t; the value is converted, not copied as
    // memory.
    uint8_t trldefspeed;  // qvt_port_speed_t
} qvtl_trl_attr_t;
static_assert(sizeof(qvtl_trl_attr_t) == 2, "");

typedef struct qvt_ioctl_trl_speed_s {
    uint32_t status;
    uint16_t qvtd_num;
    uint16_t rsvd;
    uint32_t speed;  // qvt_port_speed_t
} qvt_ioctl_trl_speed_t;
static_assert(sizeof(qvt_ioctl_trl_speed_t) == QVT_IOCMD_SIZE(QVT_IOCMD_RATELIM_SET_SPEED), "");
static_assert(offsetof(qvt_ioctl_trl_speed_t, speed) == 8, "");

// Trunk attributes.
typedef struct qvt_trunk_link_attr_s {
    wwn_t trunk_wwn;
    uint32_t fctl;        // qvt_trunk_link_fctl_t
    uint32_t link_state;  // qvt_trunk_link_state_t
    uint32_t speed;       // qvt_port_speed_t
    uint32_t deskew;
} qvt_trunk_link_attr_t;
static_assert(sizeof(qvt_trunk_link_attr_t) == 24, "");

typedef struct qvt_trunk_attr_s {
    uint32_t state;  // qvt_trunk_state_t
    uint32_t speed;  // qvt_port_speed_t
    uint32_t port_id;
    // Moves link_attr to offset 16, on the 8-byte boundary its leading wwn_t needs.
    uint32_t rsvd;
    // Fixed at two links of 24 bytes: 16 + 2 * 24 = 64, and with the header 72, the 0x48 in the
    // command code.
    qvt_trunk_link_attr_t link_attr[2];
} qvt_trunk_attr_t;
static_assert(sizeof(qvt_trunk_attr_t) == 64, "");
static_assert(offsetof(qvt_trunk_attr_t, link_attr) == 16, "");

typedef struct qvt_ioctl_trunk_attr_s {
    uint32_t status;
    uint16_t qvtd_num;
    uint16_t rsvd;
    qvt_trunk_attr_t attr;
} qvt_ioctl_trunk_attr_t;
static_assert(sizeof(qvt_ioctl_trunk_attr_t) == QVT_IOCMD_SIZE(QVT_IOCMD_TRUNK_GET_ATTR), "");

#endif  // QVT_QOS_RECORDS_H
