#ifndef QVTL_VPD_H
#define QVTL_VPD_H

// PCI Vital Product Data: validation of a 512-byte image, its listing as
// display name/value pairs, the firmware-version keyword and the RV checksum.
// No routine reads outside the 512 bytes, whatever the image's length fields
// say; only qvtl_vpd_update_checksum changes the image.

#include <cstdint>

#include "qvt_defs.h"
#include "qvt_status.h"

#define QVTL_VPD_IMAGE_SIZE 512

// Offsets of the fixed overlay at the image's start (pci_vpd_parse_t).
#define QVTL_VPD_LR_STR_TAG 0     // 0x82
#define QVTL_VPD_PN_LENGTH 1      // 16-bit little-endian
#define QVTL_VPD_PN 3             // 128 bytes of product name
#define QVTL_VPD_LR_VPDR_TAG 131  // 0x90
#define QVTL_VPD_VPDR_LENGTH 132  // 16-bit little-endian
#define QVTL_VPD_KWORD0 134       // "V0"
#define QVTL_VPD_KWORD0_DATA 137  // first byte non-zero: OEM VPD
#define QVTL_VPD_KWORD_LIST 153   // the keywords listed start behind V0

typedef struct qvtl_vpd_name_value_s {
    char name[25];
    char value[257];
} qvtl_vpd_name_value_t;

bool qvtl_vpd_vendor_supported(uint8_t vendor);
// True and the offset of the first data byte and the record's length byte of
// the first record with keyword `kw` (two characters) in the keyword area.
bool search_vpd_keyword(const char *kw, const uint8_t *image, uint16_t *pos, int *length);
// Validates the image and counts the pairs the listing will give.
qvt_status_t qvtl_vpd_get_size(const uint8_t *image, int *nv_count, qvt_boolean_t *oem_vpd_details,
                               uint8_t vendor);
// Fills up to nv_count pairs; QVT_STATUS_ENOMEM when the array is missing or
// too short (pairs beyond it are not touched).
qvt_status_t qvtl_vpd_populate_params(const uint8_t *image, uint8_t vendor,
                                      qvtl_vpd_name_value_t *nv, int nv_count);
// Recomputes the RV checksum byte so that bytes 0 through it add up to 0.
void qvtl_vpd_update_checksum(uint8_t *image);
// True, the offset of the version text (behind "FFV") and the record's
// length byte for the first of V0..V9, VA..VZ whose data begins with "FFV".
bool qvtl_vpd_find_fw_ver_offset(const uint8_t *image, uint16_t *fw_offset, int *length);

#endif  // QVTL_VPD_H
