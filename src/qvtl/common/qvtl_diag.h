#ifndef QVTL_DIAG_H
#define QVTL_DIAG_H

// Adapter diagnostics commands: the temperature sensors and the transceiver
// media.

#include <cstddef>
#include <cstdint>

#include "qvt_defs.h"
#include "qvt_ioctl.h"
#include "qvt_status.h"
#include "qvtl_types.h"

#define QVT_IOCMD_DIAG_GET_TEMP 0xC0184314u
#define QVT_IOCMD_SFP_MEDIA 0xC00C434Eu

// Firmware reading of the sensors.
typedef struct qvt_diag_temp_s {
    uint32_t status;
    uint16_t temp;      // raw junction reading
    uint16_t brd_temp;  // raw board reading
    uint8_t ts_junc;
    uint8_t ts_brd;
    uint8_t rsvd[6];
} qvt_diag_temp_t;
static_assert(sizeof(qvt_diag_temp_t) == 16, "");

typedef struct qvt_ioctl_diag_get_temp_s {
    uint32_t status;
    uint16_t qvtd_num;
    uint16_t rsvd;
    qvt_diag_temp_t result;
} qvt_ioctl_diag_get_temp_t;
static_assert(sizeof(qvt_ioctl_diag_get_temp_t) == QVT_IOCMD_SIZE(QVT_IOCMD_DIAG_GET_TEMP), "");
static_assert(offsetof(qvt_ioctl_diag_get_temp_t, result) == 8, "");

typedef struct qvt_ioctl_sfp_media_s {
    uint32_t status;
    uint16_t qvtd_num;
    uint16_t rsvd;
    uint32_t media;  // qvt_defs_sfp_media_t
} qvt_ioctl_sfp_media_t;
static_assert(sizeof(qvt_ioctl_sfp_media_t) == QVT_IOCMD_SIZE(QVT_IOCMD_SFP_MEDIA), "");
static_assert(offsetof(qvt_ioctl_sfp_media_t, media) == 8, "");

// The converted reading.
typedef struct qvt_diag_showtemp_s {
    uint32_t status;
    qvt_boolean_t ts_junc;
    qvt_boolean_t ts_brd;
    double junc_temp;  // degrees Celsius
    double brd_temp;
} qvt_diag_showtemp_t;

// Degrees Celsius of a raw junction reading (its low 10 bits), by the PCI
// device id of the function that read it.
double qvtl_diag_junc_temp(uint16_t raw, uint16_t device_id);

// Degrees Celsius of a raw board reading: a signed 9-bit count of half
// degrees in the top bits.
double qvtl_diag_brd_temp(uint16_t raw);

// Reads the sensors and converts the readings of the sensors present;
// temperatures of absent sensors are left as passed. Returns the transport
// or attribute-query status, else the command's status.
qvt_status_t qvtl_diag_tsensor_query(qvtl_t *qvtl, qvt_diag_showtemp_t *showtemp);

// The transceiver's media type (0-5, 5 unsupported) into *media, written
// whenever the command reached the driver; returns the transport's failure,
// else the firmware's status.
qvt_status_t qvtl_sfp_media(qvtl_t *qvtl, qvt_defs_sfp_media_t *media);

#endif  // QVTL_DIAG_H
