#ifndef QVTL_CEE_H
#define QVTL_CEE_H

// CEE (DCBX over LLDP) data of the Ethernet side of a converged port.

#include <cstddef>
#include <cstdint>

#include "qvt_ioctl.h"
#include "qvt_status.h"
#include "qvtl_stats_nvpair.h"
#include "qvtl_types.h"

#define QVT_IOCMD_CEE_GET_ATTR 0xC018434Bu
#define QVT_IOCMD_CEE_GET_STATS 0xC018434Cu
#define QVT_IOCMD_CEE_RESET_STATS 0xC008434Au

typedef struct qvt_cee_lldp_str_s {
    uint8_t sub_type;
    uint8_t len;
    uint8_t rsvd[2];
    uint8_t value[128];
} qvt_cee_lldp_str_t;
static_assert(sizeof(qvt_cee_lldp_str_t) == 132, "");

typedef struct qvt_cee_lldp_cfg_s {
    qvt_cee_lldp_str_t chassis_id;
    qvt_cee_lldp_str_t port_id;
    qvt_cee_lldp_str_t port_desc;
    qvt_cee_lldp_str_t sys_name;
    qvt_cee_lldp_str_t sys_desc;
    qvt_cee_lldp_str_t mgmt_addr;
    uint16_t time_to_live;
    uint16_t enabled_system_cap;
} qvt_cee_lldp_cfg_t;
static_assert(sizeof(qvt_cee_lldp_cfg_t) == 796, "");

typedef struct qvt_cee_dcbx_cfg_s {
    uint8_t pgid[8];
    uint8_t pg_percentage[8];
    uint8_t pfc_primap;
    uint8_t fcoe_primap;
    uint8_t iscsi_primap;
    uint8_t dcbx_version;
    uint8_t lls_fcoe;
    uint8_t lls_lan;
    uint8_t rsvd[2];
} qvt_cee_dcbx_cfg_t;
static_assert(sizeof(qvt_cee_dcbx_cfg_t) == 24, "");

typedef struct qvt_cee_attr_s {
    uint8_t cee_status;  // qvt_cee_status_t
    uint8_t error_reason;
    qvt_cee_lldp_cfg_t lldp_remote;
    qvt_cee_dcbx_cfg_t dcbx_remote;
    uint8_t src_mac[6];
    uint8_t link_speed;
    uint8_t nw_priority;
    uint8_t filler[2];
} qvt_cee_attr_t;
static_assert(sizeof(qvt_cee_attr_t) == 832, "");
static_assert(offsetof(qvt_cee_attr_t, lldp_remote) == 2, "");
static_assert(offsetof(qvt_cee_attr_t, dcbx_remote) == 798, "");
static_assert(offsetof(qvt_cee_attr_t, src_mac) == 822, "");
static_assert(offsetof(qvt_cee_attr_t, link_speed) == 828, "");

// Header of the CEE commands; the data follows at buf_ptr.
typedef struct qvt_ioctl_cee_attr_s {
    uint32_t status;
    uint16_t qvtd_num;
    uint16_t rsvd;
    uint32_t buf_size;
    uint32_t rsvd1;
    uint64_t buf_ptr;
} qvt_ioctl_cee_attr_t;
static_assert(sizeof(qvt_ioctl_cee_attr_t) == QVT_IOCMD_SIZE(QVT_IOCMD_CEE_GET_ATTR), "");
static_assert(offsetof(qvt_ioctl_cee_attr_t, buf_ptr) == 16, "");

// Reads the CEE attributes of an FCoE or Ethernet function. FC functions:
// QVT_STATUS_CMD_NOTSUPP, nothing sent. Copies the 832 bytes whenever the
// command was sent; the result is the command's status.
qvt_status_t qvtl_cee_get_attr(qvtl_t *qvtl, qvt_cee_attr_t *cee_attr);

typedef qvt_ioctl_cee_attr_t qvt_ioctl_cee_stats_t;

// LLDP, DCBX and CEE counters, in this order.
typedef struct qvt_cee_stats_s {
    uint32_t lldp_tx_frames;
    uint32_t lldp_rx_frames;
    uint32_t lldp_rx_frames_invalid;
    uint32_t lldp_rx_frames_new;
    uint32_t lldp_tlvs_unrecognized;
    uint32_t lldp_rx_shutdown_tlvs;
    uint32_t lldp_info_aged_out;
    uint32_t dcbx_phylink_ups;
    uint32_t dcbx_phylink_downs;
    uint32_t dcbx_rx_tlvs;
    uint32_t dcbx_rx_tlvs_invalid;
    uint32_t dcbx_control_tlv_error;
    uint32_t dcbx_feature_tlv_error;
    uint32_t dcbx_cee_cfg_new;
    uint32_t cee_status_down;
    uint32_t cee_status_up;
    uint32_t cee_hw_cfg_changed;
    uint32_t cee_rx_invalid_cfg;
} qvt_cee_stats_t;
static_assert(sizeof(qvt_cee_stats_t) == 72, "");
static_assert(offsetof(qvt_cee_stats_t, cee_rx_invalid_cfg) == 68, "");

// Sends a CEE query `code` with a zeroed `size`-byte data area behind the
// header. The area is copied to `data` when the command was sent and either
// `copy_always` or the driver answered OK. Returns the transport's status,
// else the driver's; QVT_STATUS_FAILED when no buffer can be had.
qvt_status_t qvtl_cee_exchange(qvtl_t *qvtl, uint32_t code, void *data, size_t size,
                               bool copy_always);

// The CEE counters of an FCoE or Ethernet function and their descriptor
// table, both written only when the driver answered OK. FC functions:
// QVT_STATUS_CMD_NOTSUPP, nothing sent, *desc untouched.
qvt_status_t qvtl_cee_get_stats(qvtl_t *qvtl, const qvtl_stats_t **desc, qvt_cee_stats_t *stats);
// Clears the CEE counters; FC functions: QVT_STATUS_CMD_NOTSUPP.
qvt_status_t qvtl_cee_reset_stats(qvtl_t *qvtl);

// LLDP identifiers as text into the 128-byte `buf` (cleared first; always
// terminated). A chassis id of subtype 4 is a MAC, of subtype 5 a network
// address (family byte first), any other subtype text; `len` (clamped to the
// 128-byte value) bounds what is read, 0 gives the empty text. A port id of
// subtype 3 is a MAC, of subtype 4 an IPv4 address, else text. `val` is the
// 128-byte value of the LLDP string.
void qvtl_dcb_get_chassis_id(uint8_t type, const uint8_t *val, uint8_t len, char *buf);
void qvtl_dcb_get_port_id(uint8_t type, const uint8_t *val, char *buf);

#endif  // QVTL_CEE_H
