#ifndef QVTL_PCIFN_H
#define QVTL_PCIFN_H

// PCI-function personality checks and vHBA attributes.

#include <cstddef>
#include <cstdint>

#include "qvt_defs.h"
#include "qvt_ioctl.h"
#include "qvt_status.h"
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

#endif  // QVTL_PCIFN_H
