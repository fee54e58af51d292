#ifndef QVTL_BIOS_H
#define QVTL_BIOS_H

// Boot BIOS settings of a port (boot over SAN).

#include <cstddef>
#include <cstdint>

#include "qvt_boot_records.h"
#include "qvt_status.h"
#include "qvtl_types.h"

// Exclusive or of the record's 16-bit little-endian words, its checksum
// field (bytes 2-3) taken as 0.
uint16_t qvt_checksum_u16(const void *record, size_t len);
// Writes the boot BIOS record (checksum computed here), then sets the port's
// speed (the record's in HBA mode, else 10G) and, in HBA mode, its topology.
// An enabled record without a speed is QVT_STATUS_EINVAL, nothing sent.
qvt_status_t qvtl_bios_cfg(qvtl_t *qvtl, qvt_boot_cfg_t *cfg);
// Reads the boot BIOS record; a port outside HBA mode reports speed 15. When
// the adapter holds no valid record a default one is written and returned.
qvt_status_t qvtl_bios_query(qvtl_t *qvtl, qvt_boot_cfg_t *cfg);
// Reads the pre-boot record (copied also when the driver refuses).
qvt_status_t qvtl_bios_pbc_query(qvtl_t *qvtl, qvt_boot_pbc_t *cfg);

#endif  // QVTL_BIOS_H
