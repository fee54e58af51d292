/*
 * Fixes the byte layout of the records that carry boot settings through three driver commands.
 * Each command record is an 8-byte header that begins with the status, followed by one settings
 * body; two of the commands share the same record. The size of each command record is tied to its
 * command code at compile time, so a changed field stops the build instead of shifting what the
 * driver reads.
 */
#ifndef QVT_BOOT_RECORDS_H
#define QVT_BOOT_RECORDS_H

// Driver records and command codes of the boot BIOS settings.

#include <cstddef>
#include <cstdint>

#include "qvt_defs.h"
#include "qvt_ioctl.h"
#include "qvt_passthru_records.h"  // lun_t

// The code carries its record's size: 0x098 here and in the next one is 152 bytes, the 8-byte
// header plus 144 of settings, and 0x090 in the third is 144, the header plus 136.
#define QVT_IOCMD_BIOS_CFG 0xC098B901u
#define QVT_IOCMD_BIOS_QUERY 0xC098B902u
#define QVT_IOCMD_BIOS_PBC_QUERY 0xC090B903u

#define QVT_BOOT_CFG_VERSION 1
// Sizes two arrays of 16-byte entries, so one more entry adds 32 bytes to the record and no longer
// fits the command codes.
#define QVT_BOOT_MAX_BLUNS 4
#define QVT_BOOT_MAX_PBLUNS 8

// Little-endian records with 64-bit fields at 4-byte offsets: packed to 4.
#pragma pack(push, 4)
typedef struct qvt_boot_bootlun_s {
    wwn_t pwwn;  // target port WWN
    lun_t lun;
} qvt_boot_bootlun_t;

typedef struct qvt_boot_cfg_s {
    uint8_t version;
    uint8_t rsvd1;
    uint16_t chksum;
    uint8_t enable;
    uint8_t speed;     // qvt_port_speed_t; 15 automatic
    uint8_t topology;  // qvt_port_topology_t; 4 automatic
    uint8_t bootopt;
    // The arrays below keep their full length whatever this count holds, so the record size never
    // varies.
    uint32_t nbluns;
    uint8_t bootup_delay;
    uint8_t rsvd2[3];
    qvt_boot_bootlun_t blun[QVT_BOOT_MAX_BLUNS];
    qvt_boot_bootlun_t blun_disc[QVT_BOOT_MAX_BLUNS];
} qvt_boot_cfg_t;

typedef struct qvt_boot_pbc_s {
    uint8_t enable;
    uint8_t speed;
    uint8_t topology;
    uint8_t rsvd1;
    uint32_t nbluns;
    qvt_boot_bootlun_t pblun[QVT_BOOT_MAX_PBLUNS];
} qvt_boot_pbc_t;

typedef struct qvt_ioctl_boot_s {
    uint32_t status;
    uint16_t qvtd_num;
    uint16_t rsvd;
    qvt_boot_cfg_t cfg;
} qvt_ioctl_boot_t;

typedef struct qvt_ioctl_preboot_s {
    uint32_t status;
    uint16_t qvtd_num;
    uint16_t rsvd;
    qvt_boot_pbc_t cfg;
} qvt_ioctl_preboot_t;
#pragma pack(pop)

static_assert(sizeof(qvt_boot_bootlun_t) == 16, "");
static_assert(sizeof(qvt_boot_cfg_t) == 144, "");
static_assert(offsetof(qvt_boot_cfg_t, chksum) == 2, "");
static_assert(offsetof(qvt_boot_cfg_t, enable) == 4, "");
static_assert(offsetof(qvt_boot_cfg_t, nbluns) == 8, "");
static_assert(offsetof(qvt_boot_cfg_t, bootup_delay) == 12, "");
static_assert(offsetof(qvt_boot_cfg_t, blun) == 16, "");
static_assert(offsetof(qvt_boot_cfg_t, blun_disc) == 80, "");
static_assert(sizeof(qvt_boot_pbc_t) == 136, "");
static_assert(offsetof(qvt_boot_pbc_t, pblun) == 8, "");
static_assert(sizeof(qvt_ioctl_boot_t) == QVT_IOCMD_SIZE(QVT_IOCMD_BIOS_CFG), "");
static_assert(sizeof(qvt_ioctl_boot_t) == QVT_IOCMD_SIZE(QVT_IOCMD_BIOS_QUERY), "");
static_assert(offsetof(qvt_ioctl_boot_t, cfg) == 8, "");
static_assert(sizeof(qvt_ioctl_preboot_t) == QVT_IOCMD_SIZE(QVT_IOCMD_BIOS_PBC_QUERY), "");

#endif  // QVT_BOOT_RECORDS_H
