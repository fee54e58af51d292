#ifndef QVTL_OPTROM_H
#define QVTL_OPTROM_H

// Option-ROM images and the VPD image of a boot-code update: the device-id
// and checksum patch of an expansion ROM, the option-ROM version it carries,
// and the VPD refresh after an option ROM was written.

#include <cstddef>
#include <cstdint>

#include "qvt_defs.h"
#include "qvt_status.h"

// The option-ROM version text of one adapter's update: twelve characters, "0"
// until captured from the primary option ROM.
struct qvtl_optrom_version {
    char text[12];
    bool captured;
};

// Resets the version text to twelve characters "0", not captured.
void qvtl_optrom_version_reset(qvtl_optrom_version *v);

// Walks the images of the expansion ROM in buf[0..size) and, for a device id
// of the patch set, writes it into each image's PCI data structure (and a
// legacy image's PnP header, whose checksum is renewed) and renews each
// image's checksum. With bfwvread, the first legacy image's version is
// captured into *ver (when not captured yet). QVT_STATUS_BAD_BOOT_CODE when a
// header field, the PCI data structure, the PnP header, the version bytes or
// the image lie outside the buffer, or an image's length is 0; the buffer may
// then be partly patched (callers patch a private copy).
qvt_status_t qvtl_update_device_id_chksum(uint8_t *buf, size_t size, uint16_t devid,
                                          qvt_boolean_t bfwvread, qvtl_optrom_version *ver);

// The built-in 512-byte VPD image of the trelmo board (valid checksum).
extern const uint8_t *const orva_vpd_bin;

// Brings a 512-byte VPD image up to date for the update: the firmware-version
// keyword gets the captured version, and on the trelmo board the VPD-R
// length and the "DCM" data are set; then the RV checksum is renewed. No
// byte outside the 512 is read or written.
void qvtl_vpd_refresh_image(uint8_t *vpd, bool trelmo, const qvtl_optrom_version &ver);

// Reverses the byte order of every whole 32-bit word; trailing bytes stay.
void qvtl_swap_words(uint8_t *buf, size_t size);

#endif  // QVTL_OPTROM_H
