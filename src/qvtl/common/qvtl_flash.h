#ifndef QVTL_FLASH_H
#define QVTL_FLASH_H

// Flash partitions of an adapter.

#include <cstddef>
#include <cstdint>

#include "qvt_ioctl.h"
#include "qvt_status.h"
#include "qvtl_types.h"

#define QVT_IOCMD_FLASH_GET_ATTR 0xC4104352u
#define QVT_FLASH_PART_MAX 32

typedef struct qvt_flash_part_attr_s {
    uint32_t part_type;
    uint32_t part_instance;
    uint32_t part_off;
    uint32_t part_size;
    uint32_t part_len;
    uint32_t part_status; // qvt_flash_status_t
    uint8_t rsvd[8];
} qvt_flash_part_attr_t;
static_assert(sizeof(qvt_flash_part_attr_t) == 32, "");

typedef struct qvt_flash_attr_s {
    uint32_t status; // qvt_flash_status_t of the flash as a whole
    uint32_t npart;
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

// Header of the partition commands; the data follows at buf_ptr.
typedef struct qvt_ioctl_flash_s {
    uint32_t status;
    uint16_t qvtd_num;
    uint8_t instance;
    uint8_t rsvd;
    uint32_t type; // qvt_flash_part_type_t
    int32_t bufsz;
    uint64_t buf_ptr;
} qvt_ioctl_flash_t;
static_assert(sizeof(qvt_ioctl_flash_t) == 24, "");
static_assert(offsetof(qvt_ioctl_flash_t, buf_ptr) == 16, "");

// Reads the partition table. Returns the transport status, else the
// command's; *attr is written only on success.
qvt_status_t qvtl_flash_get_attr(qvtl_t *qvtl, qvt_flash_attr_t *attr);

#endif // QVTL_FLASH_H
