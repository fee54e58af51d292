#ifndef QVT_ETHPORT_RECORDS_H
#define QVT_ETHPORT_RECORDS_H

// Driver records and command codes of the Ethernet port.

#include <cstddef>
#include <cstdint>

#include "qvt_defs.h"
#include "qvt_ioctl.h"

#define QVT_IOCMD_ETHPORT_GET_ATTR 0xC0184375u
#define QVT_IOCMD_ETHPORT_GET_STATS 0xC2584374u
#define QVT_IOCMD_ETHPORT_GET_CFG 0xC0244376u

typedef struct qvt_ethport_attr_s {
    uint32_t mtu;
    uint32_t speed_supported;  // qvt_port_speed_t
    uint32_t port_state;       // qvt_port_states_t
    uint32_t speed;            // qvt_port_speed_t
} qvt_ethport_attr_t;
static_assert(sizeof(qvt_ethport_attr_t) == 16, "");

typedef struct qvt_ioctl_ethport_attr_s {
    uint32_t status;
    uint16_t qvtd_num;
    uint16_t rsvd;
    qvt_ethport_attr_t attr;
} qvt_ioctl_ethport_attr_t;
static_assert(sizeof(qvt_ioctl_ethport_attr_t) == QVT_IOCMD_SIZE(QVT_IOCMD_ETHPORT_GET_ATTR), "");
static_assert(offsetof(qvt_ioctl_ethport_attr_t, attr) == 8, "");

// Ethernet port counters: one transmit-function block, one receive-function
// block and the network driver's counters, laid out as the descriptor table
// qvtl_qvt_ethport_stats says.
typedef struct qvt_ethport_stats_s {
    uint64_t txf[96 / 8];   // rzn_stats_txf
    uint64_t rxf[80 / 8];   // rzn_stats_rxf
    uint64_t drv[416 / 8];  // rznd_ethport_stats
} qvt_ethport_stats_t;
static_assert(sizeof(qvt_ethport_stats_t) == 592, "");
static_assert(offsetof(qvt_ethport_stats_t, rxf) == 96, "");
static_assert(offsetof(qvt_ethport_stats_t, drv) == 176, "");

typedef struct qvt_ioctl_ethport_stats_s {
    uint32_t status;
    uint16_t qvtd_num;
    uint16_t rsvd;
    qvt_ethport_stats_t stats;
} qvt_ioctl_ethport_stats_t;
static_assert(sizeof(qvt_ioctl_ethport_stats_t) == 600, "");
static_assert(sizeof(qvt_ioctl_ethport_stats_t) == QVT_IOCMD_SIZE(QVT_IOCMD_ETHPORT_GET_STATS), "");

// Checksum offload state of one protocol.
enum qvt_ethport_csum_state : uint32_t {
    QVT_ETHPORT_CSUM_DISABLED = 0,
    QVT_ETHPORT_CSUM_TX = 1,
    QVT_ETHPORT_CSUM_RX = 2,
    QVT_ETHPORT_CSUM_BOTH = 3,
};
typedef enum qvt_ethport_csum_state qvt_ethport_csum_state_t;

// Offload and operating-mode configuration of an Ethernet port.
typedef struct qvt_ethport_cfg_s {
    uint32_t lro;        // qvt_boolean_t
    uint32_t lso_v4;     // qvt_boolean_t
    uint32_t lso_v6;     // qvt_boolean_t
    uint32_t ipv4_csum;  // qvt_ethport_csum_state_t
    uint32_t ipv6_csum;  // qvt_ethport_csum_state_t
    uint32_t opmode;     // qvt_port_opmode_t
    uint32_t promisc;    // qvt_boolean_t
} qvt_ethport_cfg_t;
static_assert(sizeof(qvt_ethport_cfg_t) == 28, "");

typedef struct qvt_ioctl_ethport_cfg_s {
    uint32_t status;
    uint16_t qvtd_num;
    uint16_t rsvd;
    qvt_ethport_cfg_t cfg;
} qvt_ioctl_ethport_cfg_t;
static_assert(sizeof(qvt_ioctl_ethport_cfg_t) == QVT_IOCMD_SIZE(QVT_IOCMD_ETHPORT_GET_CFG), "");

#endif  // QVT_ETHPORT_RECORDS_H
