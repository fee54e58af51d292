#ifndef QVTL_BOOT_H
#define QVTL_BOOT_H

// Boot code kept on the adapter's flash.

#include "qvt_status.h"
#include "qvtl_types.h"

#define QVT_IOCMD_BOOT_GET_CFG_VERSION 0xC0184359u
#define QVT_BOOT_CFG_VERSION_LEN 64

// Reads the version text of the boot code on the flash into cfg_ver (64
// bytes, provided by the caller). Returns the transport status, else the
// command's status, or QVT_STATUS_ENOMEM; cfg_ver is written only on
// success.
qvt_status_t qvtl_boot_get_cfg_version(qvtl_t *qvtl, char *cfg_ver);

#endif  // QVTL_BOOT_H
