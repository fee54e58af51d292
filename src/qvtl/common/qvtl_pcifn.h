#ifndef QVTL_PCIFN_H
#define QVTL_PCIFN_H

// PCI-function personality checks and vHBA attributes.

#include <cstddef>
#include <cstdint>

#include "qvt_defs.h"
#include "qvt_ioctl.h"
#include "qvt_pcifn_records.h"
#include "qvt_status.h"
#include "qvtl_stats_nvpair.h"
#include "qvtl_types.h"

#define QVT_IOCMD_VHBA_GET_ATTR 0xC02C4369u

// Attributes of the FC side of a PCI function: 36 bytes with WWNs at 4-byte
// offsets in the command record, so packed to 4.
#pragma pack(push, 4)
typedef struct qvt_vhba_attr_s {
    wwn_t nwwn;
    wwn_t pwwn;
    uint32_t pid;
    uint32_t io_profile;    // qvt_boolean_t
    uint32_t plog_enabled;  // qvt_boolean_t: port log on
    uint16_t path_tov;
    uint8_t rsvd[6];
} qvt_vhba_attr_t;

typedef struct qvt_ioctl_vhba_attr_s {
    uint32_t status;
    uint16_t qvtd_num;
    uint16_t pcifn_id;
    qvt_vhba_attr_t attr;
} qvt_ioctl_vhba_attr_t;
#pragma pack(pop)
static_assert(sizeof(qvt_vhba_attr_t) == 36, "");
static_assert(offsetof(qvt_vhba_attr_t, pid) == 16, "");
static_assert(offsetof(qvt_vhba_attr_t, path_tov) == 28, "");
static_assert(sizeof(qvt_ioctl_vhba_attr_t) == QVT_IOCMD_SIZE(QVT_IOCMD_VHBA_GET_ATTR), "");
static_assert(offsetof(qvt_ioctl_vhba_attr_t, attr) == 8, "");

// Whether the handle's adapter may be switched to `cfg_mode`: the device id
// must be in device-id group B (else QVT_STATUS_FEATURE_NOT_SUPPORTED) and the
// manufacturing block must grant the mode's capability (else
// QVT_STATUS_UNSUPP_MODE); a failing query is returned as it is.
qvt_status_t qvtl_verify_mode_change(qvtl_t *qvtl, qvt_mode_t cfg_mode);

// Reads the vHBA attributes of the handle's PCI function. The attributes are
// copied to *vhba_attr whenever the command reached the driver; returns the
// transport's failure, else the driver's status.
qvt_status_t qvtl_vhba_get_attr(qvtl_t *qvtl, qvt_vhba_attr_t *vhba_attr);

// ---- PCI-function layout, vHBA and vNIC functions ------------------------
// Every operation that sends a command returns the transport's status when
// the command could not be sent, else the driver's; bandwidths are in units
// of 100 Mbit/s. The changing operations that name a function first check it
// (operational adapter, the function valid in the configured layout on
// `port_id` with the personality named): QVT_STATUS_IOC0_DISABLED or
// QVT_STATUS_INV_PCIFN with nothing sent.

// Reads both layout instances into *pcifn_cfg (untouched on failure);
// QVT_STATUS_IOC0_DISABLED when the adapter is not operational.
qvt_status_t qvtl_pcifn_cfg_get(qvtl_t *qvtl, qvt_ablk_cfg_t *pcifn_cfg);
// QVT_STATUS_OK when `pfn` is 0..15 and valid on `port_id` in the configured
// layout, else QVT_STATUS_INV_PCIFN (or the failure of the layout read).
qvt_status_t qvtl_verify_cfg_pcifn_id(qvtl_t *qvtl, uint32_t port_id, uint32_t pfn);

// Create a function on `port_id`; the new id goes to *pcifn_id (and, for a
// vHBA, to the handle) once the driver answered OK. A failed create leaves
// both as they were.
qvt_status_t qvtl_vhba_create(qvtl_t *qvtl, uint16_t bandwidth, uint16_t *pcifn_id,
                              uint32_t port_id);
qvt_status_t qvtl_vnic_create(qvtl_t *qvtl, uint16_t bw_min, uint16_t bw_max, uint16_t *pcifn_id,
                              uint32_t port_id);
qvt_status_t qvtl_vhba_delete(qvtl_t *qvtl, uint32_t port_id, uint16_t pcifn_id);
qvt_status_t qvtl_vnic_delete(qvtl_t *qvtl, uint32_t port_id, uint16_t pcifn_id);
qvt_status_t qvtl_vhba_set_bw(qvtl_t *qvtl, uint16_t bandwidth, uint32_t port_id,
                              uint16_t pcifn_id);
qvt_status_t qvtl_vnic_set_bw(qvtl_t *qvtl, uint16_t bw_min, uint16_t bw_max, uint32_t port_id,
                              uint16_t pcifn_id);

// Enable, disable or change the personality of function `pcifn` (no check).
qvt_status_t qvtl_pcifn_enable(qvtl_t *qvtl, uint16_t pcifn);
qvt_status_t qvtl_pcifn_disable(qvtl_t *qvtl, uint16_t pcifn);
qvt_status_t qvtl_pcifn_cfg_type(qvtl_t *qvtl, uint16_t pcifn, qvi_pcifn_class_t type);

// Enable or disable the handle's own vHBA or vNIC function.
qvt_status_t qvtl_vhba_enable(qvtl_t *qvtl);
qvt_status_t qvtl_vhba_disable(qvtl_t *qvtl);
qvt_status_t qvtl_vnic_enable(qvtl_t *qvtl);
qvt_status_t qvtl_vnic_disable(qvtl_t *qvtl);

// The vNIC attributes of the handle's function; *vnic_attr is written only
// when the driver answered OK. QVT_STATUS_ENOMEM without a data buffer.
qvt_status_t qvtl_vnic_get_attr(qvtl_t *qvtl, qvt_vnic_attr_t *vnic_attr);
// The vNIC counters of the handle's function and their descriptor table;
// both are written only when the driver answered OK.
qvt_status_t qvtl_vnic_get_stats(qvtl_t *qvtl, const qvtl_stats_t **desc,
                                 qvt_vnic_stats_t *vnic_stats);
qvt_status_t qvtl_vnic_clear_stats(qvtl_t *qvtl);

// The bandwidth range of the handle's function in the active layout, -1 and
// -1 when it is not valid there. QVT_STATUS_FAILED when the handle's adapter
// or its first IOC is missing, the layout read's failure otherwise; outputs
// untouched on failure.
qvt_status_t qvtl_pcifn_get_bandwidth(qvtl_t *qvtl, int *bw_min, int *bw_max);

// Turns a bandwidth text ("50%", "2.5G", "500M", "700") into units of 100
// Mbit/s (0..100) in *bw_ret. QVT_STATUS_FAILED without text,
// QVT_STATUS_INVALID_BW for anything else that is not such a value;
// *bw_ret is untouched on failure. `qvtl` is not read.
qvt_status_t qvtl_convert_bw(qvtl_t *qvtl, const char *text, uint32_t *bw_ret);

#endif  // QVTL_PCIFN_H
