#ifndef QVTL_ETHPORT_H
#define QVTL_ETHPORT_H

// Ethernet port attributes.

#include "qvt_ethport_records.h"
#include "qvt_status.h"
#include "qvtl_types.h"

// Reads the Ethernet port attributes of any function; the 16 bytes are
// copied whenever the command was sent. Returns the transport's status when
// it failed, else the driver's.
qvt_status_t qvtl_ethport_get_attr(qvtl_t *qvtl, qvt_ethport_attr_t *attr);

#endif  // QVTL_ETHPORT_H
