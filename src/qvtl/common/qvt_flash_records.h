/*
 * Fixes the byte layout of the requests that list, read, write and erase flash partitions, and of
 * the manufacturing block stored in one of them. Each command code carries the size of its record,
 * and the static asserts tie the two together, so a record that changes size stops compiling. The
 * attribute table and the transfer record both identify a partition by type and instance, so an
 * entry of the first supplies the key for the second.
 */
#ifndef QVT_FLASH_RECORDS_H
#define QVT_FLASH_RECORDS_H

// Driver records and command codes of the flash partitions.

#include <cstddef>
#include <cstdint>

#include "qvt_defs.h"
#include "qvt_ioctl.h"

#define QVT_IOCMD_FLASH_GET_ATTR 0xC4104352u
// Erase, update and read all carry size 0x18, 24 bytes, because they share qvt_ioctl_flash_t.
#define QVT_IOCMD_FLASH_ERASE_PART 0xC0184353u
#define QVT_IOCMD_FLASH_UPDATE_PART 0xC0184354u
#define QVT_IOCMD_FLASH_READ_PART 0xC0184355u
#define QVT_IOCMD_FLASH_ENABLE_OPTROM 0xC0084357u
#define QVT_IOCMD_FLASH_DISABLE_OPTROM 0xC0084358u

#define QVT_FLASH_PART_END 17u
// Part of the driver layout: 32 entries of 32 bytes plus 8 bytes of status and npart give 1032,
// and the request head makes it 1040, the 0x410 in the GET_ATTR code.
#define QVT_FLASH_PART_MAX 32

// Status of one partition.
enum qvt_flash_status : uint32_t {
    QVT_FLASH_STATUS_GOOD = 0,
    QVT_FLASH_STATUS_NOT_PRESENT = 1,
    QVT_FLASH_STATUS_UNINIT = 2,
    QVT_FLASH_STATUS_BAD = 3,
    QVT_FLASH_STATUS_EMPTY = 4,
    QVT_FLASH_STATUS_CKFAIL = 5,
};
typedef enum qvt_flash_status qvt_flash_status_t;

typedef struct qvt_flash_part_attr_s {
    uint32_t part_type;  // qvt_flash_part_type_t
    uint32_t part_instance;
    uint32_t part_off;     // offset in the flash
    uint32_t part_size;    // room
    uint32_t part_len;     // bytes in use
    uint32_t part_status;  // qvt_flash_status_t
    uint8_t rsvd[8];
} qvt_flash_part_attr_t;
static_assert(sizeof(qvt_flash_part_attr_t) == 32, "");

typedef struct qvt_flash_attr_s {
    // Distinct from the request's own status: inside qvt_ioctl_flash_attr_t this one lies at
    // offset 8.
    uint32_t status;
    uint32_t npart;  // entries in use
    qvt_flash_part_attr_t part[QVT_FLASH_PART_MAX];
} qvt_flash_attr_t;
static_assert(sizeof(qvt_flash_attr_t) == 1032, "");

typedef struct qvt_ioctl_flash_attr_s {
    uint32_t status;
    uint16_t qvtd_num;
    uint16_t rsvd;
    qvt_flash_attr_t attr;
} qvt_ioctl_flash_attr_t;
static_assert(sizeof(qvt_ioctl_flash_attr_t) == QVT_IOCMD_SIZE(QVT_IOCMD_FLASH_GET_ATTR), "");
static_assert(offsetof(qvt_ioctl_flash_attr_t, attr) == 8, "");

// Partition read, write and erase; the data follows the record.
typedef struct qvt_ioctl_flash_s {
    uint32_t status;
    uint16_t qvtd_num;
    // One byte here but 32 bits in part_instance, so a value copied from the table is narrowed.
    uint8_t instance;
    uint8_t rsvd;
    uint32_t type;  // qvt_flash_part_type_t
    int32_t bufsz;
    uint64_t buf_ptr;
} qvt_ioctl_flash_t;
static_assert(sizeof(qvt_ioctl_flash_t) == QVT_IOCMD_SIZE(QVT_IOCMD_FLASH_UPDATE_PART), "");
static_assert(sizeof(qvt_ioctl_flash_t) == QVT_IOCMD_SIZE(QVT_IOCMD_FLASH_READ_PART), "");
static_assert(sizeof(qvt_ioctl_flash_t) == QVT_IOCMD_SIZE(QVT_IOCMD_FLASH_ERASE_PART), "");
static_assert(offsetof(qvt_ioctl_flash_t, instance) == 6, "");
static_assert(offsetof(qvt_ioctl_flash_t, type) == 8, "");
static_assert(offsetof(qvt_ioctl_flash_t, bufsz) == 12, "");
static_assert(offsetof(qvt_ioctl_flash_t, buf_ptr) == 16, "");

// Manufacturing block (partition 7, instance 0).
typedef struct qvt_mfg_block_s {
    uint8_t rsvd0[128];
    uint32_t card_type;
    // These bytes are not in the order of the QVT_ADAPTER_CAP_* bits: cap_nic comes first but is
    // 0x04, cap_hba third but 0x01. The mask must be built flag by flag; NIC with CNA gives 0x04 |
    // 0x02 = 0x06.
    char cap_nic;
    char cap_cna;
    char cap_hba;
    char cap_fc16g;
    char cap_sriov;
    char cap_mezz;
    uint8_t rsvd1[118];
} qvt_mfg_block_t;
static_assert(sizeof(qvt_mfg_block_t) == 256, "");
static_assert(offsetof(qvt_mfg_block_t, card_type) == 128, "");
static_assert(offsetof(qvt_mfg_block_t, cap_nic) == 132, "");
static_assert(offsetof(qvt_mfg_block_t, cap_mezz) == 137, "");

// Capability mask from the manufacturing block.
#define QVT_ADAPTER_CAP_HBA 0x01u
#define QVT_ADAPTER_CAP_CNA 0x02u
#define QVT_ADAPTER_CAP_NIC 0x04u
#define QVT_ADAPTER_CAP_FC16G 0x08u
#define QVT_ADAPTER_CAP_SRIOV 0x10u
#define QVT_ADAPTER_CAP_MEZZ 0x20u

#endif  // QVT_FLASH_RECORDS_H
