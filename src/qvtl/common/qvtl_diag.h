#ifndef QVTL_DIAG_H
#define QVTL_DIAG_H

// Adapter diagnostics commands: registers, the temperature sensors, self
// tests (memory, loopbacks, firmware ping, queues), the transceiver, the
// LED, beacons and the D-port test.
//
// Each operation sends one driver command carrying the handle's instance. It
// returns the transport's status when the command could not be sent, else
// the status the firmware wrote; result records are copied out whenever the
// command was sent (the firmware's own test verdict is inside them), and are
// left untouched otherwise. A null handle or result is QVT_STATUS_EINVAL.

#include <cstddef>
#include <cstdint>

#include "qvt_defs.h"
#include "qvt_diag_records.h"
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

// Reads `nwords` registers from `off` into `buffer`, which must hold
// `nwords` words. QVT_STATUS_EINVAL, with nothing sent, when the byte count
// does not fit the command's lengths or `buffer` is null; QVT_STATUS_FAILED
// when no command buffer can be had.
qvt_status_t qvtl_diag_regread(qvtl_t *qvtl, uint32_t off, uint32_t nwords, uint32_t *buffer,
                               uint32_t force);
qvt_status_t qvtl_diag_regwrite(qvtl_t *qvtl, uint32_t off, uint32_t word, uint32_t force);

// Power-on self test and optics monitoring: always QVT_STATUS_CMD_NOTSUPP.
qvt_status_t qvtl_diag_post(qvtl_t *qvtl, void *result);
qvt_status_t qvtl_diag_pom_query(qvtl_t *qvtl, void *pom);

qvt_status_t qvtl_diag_memtest(qvtl_t *qvtl, uint32_t pat, qvt_diag_memtest_result_t *result);

// Port loopback. Refused before any command: modes normal, serial link wrap
// and 32 (QVT_STATUS_CMD_NOTSUPP); internal on a port not in HBA mode
// (QVT_STATUS_LB_INT_HBA_ONLY); speed above 16 (QVT_STATUS_EINVAL); a
// trunked adapter with a port not disabled (QVT_STATUS_NEED_PORTS_DISABLE).
// The loop count and pattern travel big-endian.
qvt_status_t qvtl_diag_loopback(qvtl_t *qvtl, qvt_port_opmode_t opmode, qvt_port_speed_t speed,
                                uint32_t lpcnt, uint32_t pat, qvt_diag_loopback_result_t *result);
// Ethernet loopback: external or cable mode only, else QVT_STATUS_CMD_NOTSUPP.
qvt_status_t qvtl_diag_eth_loopback(qvtl_t *qvtl, qvt_port_opmode_t opmode, uint32_t lpcnt,
                                    uint32_t pat, qvt_diag_loopback_result_t *result);
qvt_status_t qvtl_diag_fwping(qvtl_t *qvtl, uint32_t cnt, uint32_t pattern,
                              qvt_diag_fwping_result_t *result);
// Request/response queue test; QVT_STATUS_CMD_NOTSUPP on Ethernet functions.
qvt_status_t qvtl_diag_queuetest(qvtl_t *qvtl, uint32_t queue, qvt_diag_qtest_result_t *result);

// The transceiver's memory image.
qvt_status_t qvtl_diag_sfp_query(qvtl_t *qvtl, sfp_mem_t *sfp);
// Whether the transceiver supports `speed`: the firmware's status.
qvt_status_t qvtl_sfp_speed(qvtl_t *qvtl, qvt_port_speed_t speed);
qvt_status_t qvtl_diag_led_test(qvtl_t *qvtl, const qvt_diag_ledtest_t *led);

// Port beacon on or off for `sec` seconds. Refused before any command (the
// port attributes read first): on while the link beacon is on
// (QVT_STATUS_LBEACON_ON) or the port beacon is on (QVT_STATUS_BEACON_ON);
// off while the port beacon is off (QVT_STATUS_BEACON_OFF) or the link
// beacon is on (QVT_STATUS_LBEACON_ON).
qvt_status_t qvtl_diag_beacon_lport(qvtl_t *qvtl, qvt_boolean_t beacon, uint32_t sec);
// Records the switch port's link beacon (and the port beacon) in the driver.
qvt_status_t qvtl_diag_beacon_swport(qvtl_t *qvtl, qvt_boolean_t beacon, uint32_t sec);
// The firmware's loopback status.
qvt_status_t qvtl_diag_get_lb_status(qvtl_t *qvtl);

// D-port mode and test.
qvt_status_t qvtl_diag_dport_enable(qvtl_t *qvtl, uint32_t pat, uint32_t lpcnt);
qvt_status_t qvtl_diag_dport_disable(qvtl_t *qvtl);
qvt_status_t qvtl_diag_dport_start(qvtl_t *qvtl, uint32_t pat, uint32_t lpcnt);
qvt_status_t qvtl_diag_dport_get_info(qvtl_t *qvtl, qvt_diag_dport_result_t *result);

#endif  // QVTL_DIAG_H
