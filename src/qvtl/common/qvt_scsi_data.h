#ifndef QVT_SCSI_DATA_H
#define QVT_SCSI_DATA_H

// Reply data of the standard SCSI commands the library builds (SPC, SBC);
// every multi-byte field is big-endian on the wire.

#include <cstddef>
#include <cstdint>

#include "qvt_passthru_records.h"  // lun_t

#define QVT_SCSI_OP_TEST_UNIT_READY 0x00
#define QVT_SCSI_OP_INQUIRY 0x12
#define QVT_SCSI_OP_READ_CAPACITY 0x25
#define QVT_SCSI_OP_READ10 0x28
#define QVT_SCSI_OP_WRITE10 0x2A
#define QVT_SCSI_OP_SERVICE_ACTION_IN16 0x9E
#define QVT_SCSI_SA_READ_CAPACITY16 0x10
#define QVT_SCSI_OP_REPORT_LUNS 0xA0

#define QVT_SCSI_STATUS_GOOD 0x00
#define QVT_SCSI_STATUS_CHECK_CONDITION 0x02
#define QVT_SCSI_STATUS_BUSY 0x08

typedef struct scsi_inquiry_data_s {
    uint8_t peripheral;  // qualifier (3 bits), device type (5 bits)
    uint8_t rmb;
    uint8_t version;
    uint8_t response_format;
    uint8_t additional_length;
    uint8_t flags[3];
    char vendor_id[8];
    char product_id[16];
    char product_rev[4];
    uint8_t vendor_specific[20];
    uint8_t rsvd[40];
} scsi_inquiry_data_t;
static_assert(sizeof(scsi_inquiry_data_t) == 96, "");
static_assert(offsetof(scsi_inquiry_data_t, vendor_id) == 8, "");
static_assert(offsetof(scsi_inquiry_data_t, product_id) == 16, "");

typedef struct scsi_read_capacity_data_s {
    uint32_t max_lba;
    uint32_t block_length;
} scsi_read_capacity_data_t;
static_assert(sizeof(scsi_read_capacity_data_t) == 8, "");

#pragma pack(push, 1)
typedef struct scsi_read_capacity16_data_s {
    uint64_t lba;
    uint32_t block_length;
    uint8_t prot;    // protection type, P_TYPE and PROT_EN
    uint8_t lbppbe;  // logical blocks per physical block exponent
    uint8_t lowest_aligned[2];
    uint8_t rsvd[16];
} scsi_read_capacity16_data_t;
#pragma pack(pop)
static_assert(sizeof(scsi_read_capacity16_data_t) == 32, "");

typedef struct scsi_report_luns_data_s {
    uint32_t lun_list_length;  // bytes of LUNs that follow
    uint32_t reserved;
    lun_t lun[1];  // as many as the list length says
} scsi_report_luns_data_t;
static_assert(offsetof(scsi_report_luns_data_t, lun) == 8, "");

#define QVT_RPL_HEADER_BYTES 8u
#define QVT_RPL_LUN_BYTES 8u

#endif  // QVT_SCSI_DATA_H
