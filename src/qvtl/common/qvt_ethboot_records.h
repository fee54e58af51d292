/*
 * Defines the settings record for network boot and the two driver commands that carry it, both
 * with the same 16-byte layout of an 8-byte header and an 8-byte body.
 */
#ifndef QVT_ETHBOOT_RECORDS_H
#define QVT_ETHBOOT_RECORDS_H

// Driver record and command codes of network boot (PXE) on Ethernet ports.

#include <cstddef>
#include <cstdint>

#include "qvt_ioctl.h"

// Both codes hold the size 0x010, which is 16 bytes.
#define QVT_IOCMD_ETHBOOT_CFG 0xC0104350u
#define QVT_IOCMD_ETHBOOT_QUERY 0xC0104351u

#define QVT_ETHBOOT_CFG_VERSION 1

typedef struct qvt_ethboot_cfg_s {
    uint8_t version;  // 1 for a valid record
    uint8_t rsvd1;
    // Covers the record, so compute it after the other fields are set; a later change makes it
    // stale.
    uint16_t chksum;  // qvt_checksum_u16 over the record
    uint8_t enable;
    uint8_t rsvd2;
    // The reserved bytes keep this 16-bit field at the even offset 6.
    uint16_t vlan;
} qvt_ethboot_cfg_t;
static_assert(sizeof(qvt_ethboot_cfg_t) == 8, "");
static_assert(offsetof(qvt_ethboot_cfg_t, chksum) == 2, "");
static_assert(offsetof(qvt_ethboot_cfg_t, enable) == 4, "");
static_assert(offsetof(qvt_ethboot_cfg_t, vlan) == 6, "");

typedef struct qvt_ioctl_ethboot_s {
    uint32_t status;
    uint16_t qvtd_num;
    uint16_t rsvd;
    qvt_ethboot_cfg_t cfg;
} qvt_ioctl_ethboot_t;
static_assert(sizeof(qvt_ioctl_ethboot_t) == 16, "");
static_assert(sizeof(qvt_ioctl_ethboot_t) == QVT_IOCMD_SIZE(QVT_IOCMD_ETHBOOT_CFG), "");
static_assert(sizeof(qvt_ioctl_ethboot_t) == QVT_IOCMD_SIZE(QVT_IOCMD_ETHBOOT_QUERY), "");
static_assert(offsetof(qvt_ioctl_ethboot_t, cfg) == 8, "");

#endif  // QVT_ETHBOOT_RECORDS_H
