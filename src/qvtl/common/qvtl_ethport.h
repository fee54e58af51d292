#ifndef QVTL_ETHPORT_H
#define QVTL_ETHPORT_H

// Ethernet port attributes.

#include "qvt_ethport_records.h"
#include "qvt_status.h"
#include "qvtl_stats_nvpair.h"
#include "qvtl_types.h"

// Reads the Ethernet port attributes of any function; the 16 bytes are
// copied whenever the command was sent. Returns the transport's status when
// it failed, else the driver's.
qvt_status_t qvtl_ethport_get_attr(qvtl_t *qvtl, qvt_ethport_attr_t *attr);

// Reads the Ethernet port counters of any function: the 592 bytes and the
// descriptor table are written whenever the command was sent. Returns the
// transport's status when it failed, else the driver's.
qvt_status_t qvtl_ethport_get_stats(qvtl_t *qvtl, const qvtl_stats_t **desc,
                                    qvt_ethport_stats_t *stats);
// Clears the port counters (the port statistics reset).
qvt_status_t qvtl_ethport_reset_stats(qvtl_t *qvtl);
// Reads the Ethernet port's offload configuration; the 28 bytes are copied
// whenever the command was sent. Status as above.
qvt_status_t qvtl_ethport_get_cfg(qvtl_t *qvtl, qvt_ethport_cfg_t *cfg);

#endif  // QVTL_ETHPORT_H
