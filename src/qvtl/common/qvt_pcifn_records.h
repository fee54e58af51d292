#ifndef QVT_PCIFN_RECORDS_H
#define QVT_PCIFN_RECORDS_H

// Driver records and command codes of the PCI-function layout, vHBA and vNIC
// functions.

#include <cstddef>
#include <cstdint>

#include "qvt_ioctl.h"

#define QVT_IOCMD_PCIFN_CFG_GET 0xC238430Eu
#define QVT_IOCMD_PCIFN_CREATE 0xC018435Eu
#define QVT_IOCMD_PCIFN_DELETE 0xC018435Fu
#define QVT_IOCMD_PCIFN_ENABLE 0xC0184360u
#define QVT_IOCMD_PCIFN_DISABLE 0xC0184361u
#define QVT_IOCMD_PCIFN_CFG_TYPE 0xC0184362u
#define QVT_IOCMD_PCIFN_SET_BW 0xC0184363u
#define QVT_IOCMD_VNIC_GET_ATTR 0xC0184364u
#define QVT_IOCMD_VNIC_ENABLE 0xC0084365u
#define QVT_IOCMD_VNIC_DISABLE 0xC0084366u
#define QVT_IOCMD_VNIC_GET_STATS 0xC0184367u
#define QVT_IOCMD_VNIC_CLEAR_STATS 0xC0084368u
#define QVT_IOCMD_VHBA_ENABLE 0xC008436Au
#define QVT_IOCMD_VHBA_DISABLE 0xC008436Bu

// Personality of a PCI function: its PCI class code.
enum qvi_pcifn_class : uint32_t {
    QVI_PCIFN_CLASS_FC = 0x0C04,
    QVI_PCIFN_CLASS_ETH = 0x0200,
};
typedef enum qvi_pcifn_class qvi_pcifn_class_t;

#define QVT_MAX_PCIFN 16      // functions of one layout instance
#define QVT_ABLK_MAX_PORTS 2  // port entries of one layout instance

// One PCI function of a layout; bandwidths in units of 100 Mbit/s.
typedef struct qvt_ablk_cfg_pf_s {
    uint16_t pers;  // qvi_pcifn_class_t
    uint8_t port_id;
    uint8_t optrom;
    uint8_t valid;
    uint8_t sriov;
    uint8_t max_vfs;
    uint8_t enabled;
    uint16_t num_qpairs;
    uint16_t num_vectors;
    uint16_t bw_min;
    uint16_t bw_max;
} qvt_ablk_cfg_pf_t;
static_assert(sizeof(qvt_ablk_cfg_pf_t) == 16, "");
static_assert(offsetof(qvt_ablk_cfg_pf_t, num_qpairs) == 8, "");

typedef struct qvt_ablk_cfg_port_s {
    uint8_t mode;
    uint8_t type;
    uint8_t max_pfs;
    uint8_t nw_part;
    uint8_t rsvd[4];
} qvt_ablk_cfg_port_t;
static_assert(sizeof(qvt_ablk_cfg_port_t) == 8, "");

typedef struct qvt_ablk_cfg_inst_s {
    uint8_t nports;
    uint8_t max_pfs;
    uint8_t rsvd[6];
    qvt_ablk_cfg_pf_t pf_cfg[QVT_MAX_PCIFN];  // indexed by function id
    qvt_ablk_cfg_port_t port_cfg[QVT_ABLK_MAX_PORTS];
} qvt_ablk_cfg_inst_t;
static_assert(sizeof(qvt_ablk_cfg_inst_t) == 280, "");
static_assert(offsetof(qvt_ablk_cfg_inst_t, pf_cfg) == 8, "");
static_assert(offsetof(qvt_ablk_cfg_inst_t, port_cfg) == 264, "");

// Instance 0 is the active layout, instance 1 the configured one (next start).
#define QVT_ABLK_ACTIVE 0
#define QVT_ABLK_CONFIGURED 1
typedef struct qvt_ablk_cfg_s {
    qvt_ablk_cfg_inst_t inst[2];
} qvt_ablk_cfg_t;
static_assert(sizeof(qvt_ablk_cfg_t) == 560, "");

typedef struct qvt_ioctl_pcifn_cfg_s {
    uint32_t status;
    uint16_t qvtd_num;
    uint16_t rsvd;
    qvt_ablk_cfg_t pcifn_cfg;
} qvt_ioctl_pcifn_cfg_t;
static_assert(sizeof(qvt_ioctl_pcifn_cfg_t) == 568, "");
static_assert(sizeof(qvt_ioctl_pcifn_cfg_t) == QVT_IOCMD_SIZE(QVT_IOCMD_PCIFN_CFG_GET), "");
static_assert(offsetof(qvt_ioctl_pcifn_cfg_t, pcifn_cfg) == 8, "");

// Create, delete, enable, disable, personality and bandwidth of a function.
typedef struct qvt_ioctl_pcifn_s {
    uint32_t status;
    uint16_t qvtd_num;
    uint16_t pcifn_id;
    uint16_t bw_min;
    uint16_t bw_max;
    uint8_t port;
    uint8_t rsvd[3];
    uint32_t pcifn_class;  // qvi_pcifn_class_t
    uint32_t rsvd1;
} qvt_ioctl_pcifn_t;
static_assert(sizeof(qvt_ioctl_pcifn_t) == 24, "");
static_assert(sizeof(qvt_ioctl_pcifn_t) == QVT_IOCMD_SIZE(QVT_IOCMD_PCIFN_CREATE), "");
static_assert(offsetof(qvt_ioctl_pcifn_t, port) == 12, "");
static_assert(offsetof(qvt_ioctl_pcifn_t, pcifn_class) == 16, "");

// vNIC attributes and statistics: a header, the data behind it at buf_ptr.
typedef struct qvt_ioctl_vnic_s {
    uint32_t status;
    uint16_t qvtd_num;
    uint16_t pcifn_id;
    uint64_t bufsz;
    uint64_t buf_ptr;
} qvt_ioctl_vnic_attr_t;
typedef qvt_ioctl_vnic_attr_t qvt_ioctl_vnic_stats_t;
static_assert(sizeof(qvt_ioctl_vnic_attr_t) == 24, "");
static_assert(sizeof(qvt_ioctl_vnic_attr_t) == QVT_IOCMD_SIZE(QVT_IOCMD_VNIC_GET_ATTR), "");
static_assert(offsetof(qvt_ioctl_vnic_attr_t, buf_ptr) == 16, "");

// The vNIC attributes as the driver keeps them: the scalars the library's
// callers read, then the function, queue, address and RSS tables passed
// through unchanged.
#define QVT_VNIC_ATTR_SIZE 41232
typedef struct qvt_vnic_attr_s {
    uint16_t mtu;
    uint16_t iscsi_prio;
    uint16_t def_nw_prio;
    uint16_t num_txf;
    uint16_t num_rxf;
    uint16_t offloads;  // QVT_VNIC_OFFLOAD_* bits
    uint8_t tables[QVT_VNIC_ATTR_SIZE - 12];
} qvt_vnic_attr_t;
static_assert(sizeof(qvt_vnic_attr_t) == QVT_VNIC_ATTR_SIZE, "");

enum : uint16_t {
    QVT_VNIC_OFFLOAD_TX_IPV4_CSUM = 1u << 0,
    QVT_VNIC_OFFLOAD_TX_TCP_CSUM = 1u << 1,
    QVT_VNIC_OFFLOAD_TX_UDP_CSUM = 1u << 2,
    QVT_VNIC_OFFLOAD_RX_IPV4_CSUM = 1u << 3,
    QVT_VNIC_OFFLOAD_RX_TCP_CSUM = 1u << 4,
    QVT_VNIC_OFFLOAD_RX_UDP_CSUM = 1u << 5,
    QVT_VNIC_OFFLOAD_LSO = 1u << 6,
};

// The vNIC counters: 64-bit words laid out as the descriptor table
// qvtl_qvt_vnic_stats says (function counts at 608 and 2728).
#define QVT_VNIC_STATS_SIZE 8392
#define QVT_VNIC_STATS_TXF_COUNT_OFF 608
#define QVT_VNIC_STATS_RXF_COUNT_OFF 2728
typedef struct qvt_vnic_stats_s {
    uint64_t words[QVT_VNIC_STATS_SIZE / 8];
} qvt_vnic_stats_t;
static_assert(sizeof(qvt_vnic_stats_t) == QVT_VNIC_STATS_SIZE, "");

#endif  // QVT_PCIFN_RECORDS_H
