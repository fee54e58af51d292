#ifndef QVTL_FLASH_H
#define QVTL_FLASH_H

// Flash partitions: the partition table, writing (with a read-back check),
// reading, erasing, the option ROM switch, the clearing of a port's
// configuration partitions and the capability mask of the manufacturing
// block. Each operation returns the transport's status when the command could
// not be sent, else the driver's, unless told otherwise.

#include <cstdint>

#include "qvt_defs.h"
#include "qvt_flash_records.h"
#include "qvt_status.h"
#include "qvtl_types.h"

qvt_status_t qvtl_flash_get_attr(qvtl_t *qvtl, qvt_flash_attr_t *attr);
// Writes one partition instance from the file `filename` (bfile true; its
// size replaces `size`) or from the buffer `filename` of `size` bytes, then
// reads it back: QVT_STATUS_FAILED when the read-back differs. The ASIC
// partition of device-id group B is not read back. QVT_STATUS_EFOPEN: the
// file cannot be opened; QVT_STATUS_ENOMEM: no memory.
qvt_status_t qvtl_flash_update_part(qvtl_t *qvtl, uint32_t type, uint8_t instance,
                                    const void *filename, qvt_boolean_t bfile, uint32_t size);
// Reads `d` bytes of one partition instance into the buffer `filename`, or
// (bfile true) into the file `filename`, created or truncated (mode 0600):
// QVT_STATUS_EFOPEN when it cannot be, QVT_STATUS_FAILED on a short write.
// Never more than `d` bytes are taken, whatever size the driver reports.
qvt_status_t qvtl_flash_read_part(qvtl_t *qvtl, uint32_t type, uint8_t instance, void *filename,
                                  uint32_t d, qvt_boolean_t bfile);
qvt_status_t qvtl_flash_erase_part(qvtl_t *qvtl, uint32_t type, uint8_t instance);
qvt_status_t qvtl_flash_enable_optrom(qvtl_t *qvtl);
qvt_status_t qvtl_flash_disable_optrom(qvtl_t *qvtl);
// Erases, with the handle's port number as instance, every partition of the
// table of type firmware configuration, driver, boot, pre-boot or PXE
// configuration; the first failing erase is the result.
qvt_status_t qvtl_flash_clr_cfg(qvtl_t *qvtl);
// The capability mask (QVT_ADAPTER_CAP_*) from the manufacturing block;
// QVT_STATUS_BADFLASH for a malformed or empty one.
qvt_status_t qvtl_flash_read_adapter_capability(qvtl_t *qvtl, uint32_t *cm);
// Loads a whole file into a new buffer (*buf, freed by the caller with
// free()) and its size into *size. QVT_STATUS_EFOPEN when the file cannot be
// examined or opened, QVT_STATUS_FAILED when it cannot be read whole,
// QVT_STATUS_ENOMEM. Nothing is returned on failure.
qvt_status_t qvtl_file_read(const char *filename, uint32_t *size, uint8_t **buf);

#endif  // QVTL_FLASH_H
