#ifndef QVTL_VPD_H
#define QVTL_VPD_H

// PCI VPD images (512 bytes): validation, the list of display name/value
// pairs and the keyword search. Nothing here sends a driver command, and no
// walk leaves the image.

#include <cstdint>

#include "qvt_defs.h"
#include "qvt_status.h"

#define QVTL_VPD_IMAGE_SIZE 512

typedef struct qvtl_vpd_name_value_s {
    char name[25];
    char value[257];
} qvtl_vpd_name_value_t;

// True for the vendor codes whose VPD is in the keyword form.
bool qvtl_vpd_vendor_supported(uint8_t vendor);

// True and the data offset and length of the first record with `keyword`.
bool search_vpd_keyword(const char *keyword, const uint8_t *image, uint16_t *pos, int *length);

// Validates the image and counts the pairs it lists (the product name and
// every listed keyword); *oem_vpd_details = the V0 data marks OEM VPD.
qvt_status_t qvtl_vpd_get_size(const uint8_t *image, int *nv_count, qvt_boolean_t *oem_vpd_details,
                               uint8_t vendor);

// Fills up to nv_count pairs; QVT_STATUS_ENOMEM when the array is missing
// or too short (pairs beyond it are not written).
qvt_status_t qvtl_vpd_populate_params(const uint8_t *image, uint8_t vendor, qvtl_vpd_name_value_t *nv,
                                      int nv_count);

#endif // QVTL_VPD_H
