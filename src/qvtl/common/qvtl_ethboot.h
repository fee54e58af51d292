#ifndef QVTL_ETHBOOT_H
#define QVTL_ETHBOOT_H

// Network boot (PXE) settings of an Ethernet port, kept on the adapter. Not
// recorded in the configuration file.

#include <cstdint>

#include "qvt_ethboot_records.h"
#include "qvt_status.h"
#include "qvtl_types.h"

// Writes the record as version 1 with its checksum. Returns the transport's
// status, else the driver's.
qvt_status_t qvtl_ethboot_cfg(qvtl_t *qvtl, const qvt_ethboot_cfg_t *cfg);
// Reads the record into *cfg. A port in HBA mode has no network boot:
// QVT_STATUS_CMD_NOTSUPP, nothing sent. When the adapter holds no valid
// record the default one (version 1, off, VLAN 0) is written and returned;
// if that write fails its status is returned and *cfg is untouched. A
// driver refusal of the read still copies the reply's record out.
qvt_status_t qvtl_ethboot_query(qvtl_t *qvtl, qvt_ethboot_cfg_t *cfg);
// Switch network boot on or off: QVT_STATUS_ETHBOOT_ENABLED or
// QVT_STATUS_ETHBOOT_DISABLED with nothing written when it already is.
qvt_status_t qvtl_ethboot_enable(qvtl_t *qvtl);
qvt_status_t qvtl_ethboot_disable(qvtl_t *qvtl);
// Sets the boot VLAN; QVT_STATUS_OK with nothing written when it is the
// current one.
qvt_status_t qvtl_ethboot_vlan(qvtl_t *qvtl, uint16_t vlan);

#endif  // QVTL_ETHBOOT_H
