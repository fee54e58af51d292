#ifndef QVTL_BOOTPKG_H
#define QVTL_BOOTPKG_H

// Boot-code packages: a ustar archive whose first member is the control file
// "boot.txt" (flat) or an inner archive holding it first (nested), whose
// second member carries "<hash>" and the MD5 digest of the first member's
// data. Loading gives the members and the card blocks of the control file.
// The loaded lists belong to one update: each caller holds its own.

#include <cstdint>
#include <string>
#include <vector>

#include "qvt_status.h"

// One member of the archive read for images.
typedef struct qvtl_image_file_s {
    std::string iname;          // member name as stored (at most 100 characters)
    std::vector<uint8_t> ibuf;  // the member's data, exactly as long as its header says
} IMAGEFILE_DATA_T;

// One card block of the control file. An empty name: no such member.
typedef struct qvtl_card_data_s {
    uint32_t card_type = 0;
    char firmware_name[100] = {};
    char option_rom_name[100] = {};
    char option_rom_2_name[100] = {};
    char boot_overlay_name[100] = {};
    char pxe_overlay_name[100] = {};
    char fw_config_name[100] = {};
    char asic_block_name[100] = {};
    std::vector<uint8_t> port;  // FWCFG instances in order; {0} without a PORT line
} CARD_DATA_T;

struct qvtl_boot_package {
    std::vector<IMAGEFILE_DATA_T> images;
    std::vector<CARD_DATA_T> cards;
};

#define QVTL_BOOT_CONTROL_FILE "boot.txt"
#define QVTL_BOOT_VERSION_TEXT "3.0.0.0"

// Checks the package at path `f` and puts into *archive the bytes of the
// archive to read for images (the package itself, or the inner archive,
// which passes through a scratch file in a fresh private directory that is
// removed before returning). QVT_STATUS_EFOPEN: the package cannot be
// opened; QVT_STATUS_BAD_FILE: a header short or without the ustar magic, a
// member cut short, the digest member missing, without "<hash>" or not
// matching; QVT_STATUS_CREATE_FILE: the scratch file failed;
// QVT_STATUS_ENOMEM. *archive is untouched on failure.
qvt_status_t qvtl_check_file_contains_tar(const char *f, std::vector<uint8_t> *archive);

// Reads the archive's members and the control file's card blocks into *pkg
// (replacing what it held). QVT_STATUS_BAD_FILE: the archive is malformed,
// its first member is not the control file, the first line lacks the key
// "Version" or a value, or a line breaks the rules left open (a value over
// 63 characters, a keyword line without "=", an empty PORT entry or one
// above 0xFF); QVT_STATUS_BOOT_VERSION: a version other than "3.0.0.0";
// QVT_STATUS_FAILED: a keyword outside a block or twice in one. *pkg is
// emptied on failure.
qvt_status_t qvtl_populate_flash_data(const std::vector<uint8_t> &archive, qvtl_boot_package *pkg);

// Both steps: the package at `f` checked and loaded into *pkg.
qvt_status_t qvtl_boot_load_package(const char *f, qvtl_boot_package *pkg);

// The first member named exactly `name`, or null.
const IMAGEFILE_DATA_T *qvtl_boot_find_image(const qvtl_boot_package &pkg, const char *name);

#endif  // QVTL_BOOTPKG_H
