/*
 * Fixes the layouts in which diagnostic requests go to the driver and their results come back.
 * Most command records have the same shape: an 8-byte header with the status, then the request's
 * parameters, then a result structure that the same buffer returns. Result structures are declared
 * before the commands that embed them, and the two loopback commands share one. Compile-time
 * checks tie each command record to the size held in its command code, so layout and code have to
 * change together.
 */
#ifndef QVT_DIAG_RECORDS_H
#define QVT_DIAG_RECORDS_H

// Driver records and command codes of the adapter diagnostics: self tests
// (memory, loopbacks, firmware ping, queues), the transceiver image, the
// LED, beacons and the D-port test. Result records are the firmware's and
// pass through unchanged. Layouts are the driver's: fixed-width fields,
// sizes and offsets asserted.

#include <cstddef>
#include <cstdint>

#include "qvt_defs.h"
#include "qvt_ioctl.h"

// Command codes.
#define QVT_IOCMD_DIAG_REGREAD 0xC0204311u
// The records of this command and of the register read are declared with the debugfs records,
// which repeat both codes as literal numbers; a change here has to be made there too.
#define QVT_IOCMD_DIAG_REGWRITE 0xC0184313u
#define QVT_IOCMD_DIAG_MEMTEST 0xC0384316u
#define QVT_IOCMD_DIAG_LOOPBACK 0xC0304317u
#define QVT_IOCMD_DIAG_FWPING 0xC0204318u
#define QVT_IOCMD_DIAG_QUEUETEST 0xC0184319u
#define QVT_IOCMD_DIAG_SFP 0xC100431Bu
#define QVT_IOCMD_DIAG_LED 0xC018431Cu
#define QVT_IOCMD_DIAG_BEACON 0xC014431Du
#define QVT_IOCMD_DIAG_LL_LOOPBACK 0xC02C431Eu
// The size part is 0x008, room for the common 8-byte header and nothing more. The D-port disable
// code below has the same size.
#define QVT_IOCMD_DIAG_LB_STAT 0xC008431Fu
#define QVT_IOCMD_DIAG_DPORT_ENABLE 0xC0104320u
#define QVT_IOCMD_DIAG_DPORT_DISABLE 0xC0084321u
#define QVT_IOCMD_DIAG_DPORT_SHOW 0xC0804322u
#define QVT_IOCMD_DIAG_DPORT_START 0xC0104323u
#define QVT_IOCMD_SFP_SPEED 0xC00C434Fu

// Loopback operating modes.
enum qvt_port_opmode : uint32_t {
    // Apart from NORMAL the values are single bits, and 16 is not assigned: the last one is 32. A
    // table indexed by mode would therefore have holes.
    QVT_PORT_OPMODE_NORMAL = 0,
    QVT_PORT_OPMODE_LB_INT = 1,  // internal
    QVT_PORT_OPMODE_LB_SLW = 2,  // serial link wrap
    QVT_PORT_OPMODE_LB_EXT = 4,  // external
    QVT_PORT_OPMODE_LB_CBL = 8,  // cable
    QVT_PORT_OPMODE_LB_NLINT = 32,
};
typedef enum qvt_port_opmode qvt_port_opmode_t;

typedef struct qvt_diag_memtest_result_s {
    // This status belongs to the result and is separate from the one in the command header; the
    // two lie 24 bytes apart in the full record.
    uint32_t status;
    uint32_t addr;
    uint32_t exp;  // expected pattern
    uint32_t act;  // actual pattern
    uint32_t err_status;
    uint32_t err_status1;
    uint32_t err_addr;
    uint8_t algo;
    uint8_t rsvd[3];
} qvt_diag_memtest_result_t;
static_assert(sizeof(qvt_diag_memtest_result_t) == 32, "");

typedef struct qvt_ioctl_diag_memtest_s {
    uint32_t status;
    uint16_t qvtd_num;
    uint16_t rsvd;
    uint32_t pat;
    // Twelve reserved bytes fill offsets 12 to 23, so the result starts at 24. With its 32 bytes
    // the record is 56 long, which is the 0x038 in the command code.
    uint32_t rsvd1[3];
    qvt_diag_memtest_result_t result;
} qvt_ioctl_diag_memtest_t;
static_assert(sizeof(qvt_ioctl_diag_memtest_t) == QVT_IOCMD_SIZE(QVT_IOCMD_DIAG_MEMTEST), "");
static_assert(offsetof(qvt_ioctl_diag_memtest_t, pat) == 8, "");
static_assert(offsetof(qvt_ioctl_diag_memtest_t, result) == 24, "");

typedef struct qvt_diag_loopback_result_s {
    uint32_t numtxmfrm;  // frames sent
    uint32_t numosffrm;  // out of sequence
    uint32_t numrcvfrm;  // received
    uint32_t badfrminf;  // bad-frame information
    uint32_t badfrmnum;  // bad-frame number
    // The status is a single byte here, unlike the 32-bit status of the other results, and the
    // reserved bytes round the structure up to 24.
    uint8_t status;
    uint8_t rsvd[3];
} qvt_diag_loopback_result_t;
static_assert(sizeof(qvt_diag_loopback_result_t) == 24, "");

// Port loopback: `lpcnt` and `pat` travel big-endian.
typedef struct qvt_ioctl_diag_loopback_s {
    uint32_t status;
    uint16_t qvtd_num;
    uint16_t rsvd;
    uint32_t opmode;  // qvt_port_opmode_t
    uint32_t speed;   // qvt_port_speed_t
    // Convert this and the pattern when filling the record and when reading it back. On a
    // little-endian host a count of 1 must be stored as 0x01000000; left unconverted, it would be
    // taken as 16777216.
    uint32_t lpcnt;
    uint32_t pat;
    qvt_diag_loopback_result_t result;
} qvt_ioctl_diag_loopback_t;
static_assert(sizeof(qvt_ioctl_diag_loopback_t) == QVT_IOCMD_SIZE(QVT_IOCMD_DIAG_LOOPBACK), "");
static_assert(offsetof(qvt_ioctl_diag_loopback_t, lpcnt) == 16, "");
static_assert(offsetof(qvt_ioctl_diag_loopback_t, result) == 24, "");

// Ethernet loopback: every field in the host's byte order.
typedef struct qvt_ioctl_diag_ll_loopback_s {
    uint32_t status;
    uint16_t qvtd_num;
    uint16_t rsvd;
    uint32_t opmode;
    // Without a speed field the count sits at offset 12, not 16, and the result at 20, not 24. The
    // two loopback records therefore can't stand in for each other, even apart from their byte
    // order.
    uint32_t lpcnt;
    uint32_t pat;
    qvt_diag_loopback_result_t result;
} qvt_ioctl_diag_ll_loopback_t;
static_assert(sizeof(qvt_ioctl_diag_ll_loopback_t) == QVT_IOCMD_SIZE(QVT_IOCMD_DIAG_LL_LOOPBACK),
              "");
static_assert(offsetof(qvt_ioctl_diag_ll_loopback_t, lpcnt) == 12, "");
static_assert(offsetof(qvt_ioctl_diag_ll_loopback_t, result) == 20, "");

typedef struct qvt_diag_fwping_result_s {
    uint32_t data;
    uint32_t status;
    uint32_t dmastatus;
    // Explicit padding brings the result to 16 bytes, which with the 16 bytes in front of it gives
    // the 32 (0x020) of the command code.
    uint8_t rsvd[4];
} qvt_diag_fwping_result_t;
static_assert(sizeof(qvt_diag_fwping_result_t) == 16, "");

typedef struct qvt_ioctl_diag_fwping_s {
    uint32_t status;
    uint16_t qvtd_num;
    uint16_t rsvd;
    uint32_t cnt;
    uint32_t pattern;
    qvt_diag_fwping_result_t result;
} qvt_ioctl_diag_fwping_t;
static_assert(sizeof(qvt_ioctl_diag_fwping_t) == QVT_IOCMD_SIZE(QVT_IOCMD_DIAG_FWPING), "");
static_assert(offsetof(qvt_ioctl_diag_fwping_t, result) == 16, "");

typedef struct qvt_diag_qtest_result_s {
    uint32_t status;
    // The narrower count and queue number share one word with a reserved byte, whereas the request
    // below holds its queue in 32 bits; copy field by field.
    uint16_t count;
    uint8_t queue;
    uint8_t rsvd;
} qvt_diag_qtest_result_t;
static_assert(sizeof(qvt_diag_qtest_result_t) == 8, "");

typedef struct qvt_ioctl_diag_qtest_s {
    uint32_t status;
    uint16_t qvtd_num;
    uint16_t rsvd;
    uint32_t force;
    uint32_t queue;
    qvt_diag_qtest_result_t result;
} qvt_ioctl_diag_qtest_t;
static_assert(sizeof(qvt_ioctl_diag_qtest_t) == QVT_IOCMD_SIZE(QVT_IOCMD_DIAG_QUEUETEST), "");
static_assert(offsetof(qvt_ioctl_diag_qtest_t, result) == 16, "");

// Transceiver memory in the SFF-8472 layout: page A0h bytes 0-95, then
// page A2h bytes 0-151.
typedef struct sfp_mem_s {
    // Page A2h starts at offset 96, so its byte n is found at 96 + n: byte 120 of that page is the
    // first of usr_eeprom, at offset 216. All fields are bytes, so multi-byte values have to be
    // assembled by the reader.
    uint8_t srlid_base[64];  // A0h 0-63
    uint8_t srlid_ext[32];   // A0h 64-95
    uint8_t diag_base[96];   // A2h 0-95
    uint8_t diag_ext[24];    // A2h 96-119
    uint8_t usr_eeprom[32];  // A2h 120-151
} sfp_mem_t;
static_assert(sizeof(sfp_mem_t) == 248, "");
static_assert(offsetof(sfp_mem_t, diag_base) == 96, "");
static_assert(offsetof(sfp_mem_t, diag_ext) == 192, "");
static_assert(offsetof(sfp_mem_t, usr_eeprom) == 216, "");

typedef struct qvt_ioctl_diag_sfp_s {
    uint32_t status;
    uint16_t qvtd_num;
    uint16_t rsvd;
    sfp_mem_t sfp;
} qvt_ioctl_diag_sfp_t;
static_assert(sizeof(qvt_ioctl_diag_sfp_t) == QVT_IOCMD_SIZE(QVT_IOCMD_DIAG_SFP), "");

typedef struct qvt_ioctl_sfp_speed_s {
    uint32_t status;
    uint16_t qvtd_num;
    uint16_t rsvd;
    // A 32-bit field, so the enumeration value is stored without narrowing, unlike the one-byte
    // speed in the D-port result.
    uint32_t speed;  // qvt_port_speed_t
} qvt_ioctl_sfp_speed_t;
static_assert(sizeof(qvt_ioctl_sfp_speed_t) == QVT_IOCMD_SIZE(QVT_IOCMD_SFP_SPEED), "");

// LED test request.
typedef struct qvt_diag_ledtest_s {
    uint32_t cmd;
    uint32_t color;
    uint16_t freq;
    uint8_t led;
    // Five reserved bytes carry the 11 bytes of fields to 16, making the command record 24 bytes
    // (0x018).
    uint8_t rsvd[5];
} qvt_diag_ledtest_t;
static_assert(sizeof(qvt_diag_ledtest_t) == 16, "");

typedef struct qvt_ioctl_diag_led_s {
    uint32_t status;
    uint16_t qvtd_num;
    uint16_t rsvd;
    qvt_diag_ledtest_t ledtest;
} qvt_ioctl_diag_led_t;
static_assert(sizeof(qvt_ioctl_diag_led_t) == QVT_IOCMD_SIZE(QVT_IOCMD_DIAG_LED), "");

// Port beacon (`link_e2e_beacon` 0) and the link end-to-end beacon of the
// attached switch port (`link_e2e_beacon` = `beacon`).
typedef struct qvt_ioctl_diag_beacon_s {
    uint32_t status;
    uint16_t qvtd_num;
    uint16_t rsvd;
    uint32_t beacon;  // qvt_boolean_t
    uint32_t link_e2e_beacon;
    uint32_t second;  // duration in seconds
} qvt_ioctl_diag_beacon_t;
static_assert(sizeof(qvt_ioctl_diag_beacon_t) == QVT_IOCMD_SIZE(QVT_IOCMD_DIAG_BEACON), "");
static_assert(offsetof(qvt_ioctl_diag_beacon_t, second) == 16, "");

// D-port enable and start.
typedef struct qvt_ioctl_dport_enable_s {
    uint32_t status;
    uint16_t qvtd_num;
    uint16_t rsvd;
    // Enable and start use this one record under two command codes, and both are checked against
    // its 16 bytes.
    uint32_t lpcnt;
    uint32_t pat;
} qvt_ioctl_dport_enable_t;
static_assert(sizeof(qvt_ioctl_dport_enable_t) == QVT_IOCMD_SIZE(QVT_IOCMD_DIAG_DPORT_ENABLE), "");
static_assert(sizeof(qvt_ioctl_dport_enable_t) == QVT_IOCMD_SIZE(QVT_IOCMD_DIAG_DPORT_START), "");

typedef struct qvt_diag_dport_subtest_result_s {
    uint8_t status;  // qvt_diag_dport_test_status_t
    // The padding places the 64-bit time at offset 8, its natural alignment, and gives each array
    // element a fixed step of 16 bytes.
    uint8_t rsvd[7];
    uint64_t start_time;
} qvt_diag_dport_subtest_result_t;
static_assert(sizeof(qvt_diag_dport_subtest_result_t) == 16, "");

// D-port sub-tests, in the order of `subtest`.
enum qvt_diag_dport_subtest : uint32_t {
    QVT_DPORT_SUBTEST_ELOOP = 0,  // electrical loopback
    QVT_DPORT_SUBTEST_OLOOP = 1,  // optical loopback
    QVT_DPORT_SUBTEST_LINK = 2,   // link traffic
    // This is the number of slots in the result array, one more than the sub-tests named above. A
    // loop up to it also visits index 3, which has no name here, so a table of names needs an
    // answer for that index.
    QVT_DPORT_SUBTEST_MAX = 4,
};

typedef struct qvt_diag_dport_result_s {
    wwn_t rp_pwwn;  // remote port
    wwn_t rp_nwwn;  // remote node
    uint64_t start_time;
    uint64_t end_time;
    // Four one-byte fields share the word at offset 32. The values of the 32-bit enumerations fit,
    // since the largest speed code is 32, but widening any of these fields would move everything
    // after them.
    uint8_t status;  // qvt_diag_dport_test_status_t
    uint8_t mode;    // qvt_diag_dport_test_opmode_t
    uint8_t rsvd;
    uint8_t speed;  // qvt_port_speed_t
    uint16_t buffer_required;
    uint16_t frmsz;
    uint32_t lpcnt;
    uint32_t pat;
    uint32_t roundtrip_latency;
    uint32_t est_cable_distance;
    // Starts at offset 56 and takes 4 * 16 = 64 bytes, giving 120 in all; the 8-byte header then
    // makes the command record 128 (0x080).
    qvt_diag_dport_subtest_result_t subtest[QVT_DPORT_SUBTEST_MAX];
} qvt_diag_dport_result_t;
static_assert(sizeof(qvt_diag_dport_result_t) == 120, "");
static_assert(offsetof(qvt_diag_dport_result_t, status) == 32, "");
static_assert(offsetof(qvt_diag_dport_result_t, buffer_required) == 36, "");
static_assert(offsetof(qvt_diag_dport_result_t, lpcnt) == 40, "");
static_assert(offsetof(qvt_diag_dport_result_t, subtest) == 56, "");

typedef struct qvt_ioctl_diag_dport_show_s {
    uint32_t status;
    uint16_t qvtd_num;
    uint16_t rsvd;
    qvt_diag_dport_result_t result;
} qvt_ioctl_diag_dport_show_t;
static_assert(sizeof(qvt_ioctl_diag_dport_show_t) == QVT_IOCMD_SIZE(QVT_IOCMD_DIAG_DPORT_SHOW), "");

#endif  // QVT_DIAG_RECORDS_H
