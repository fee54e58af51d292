#ifndef QVTL_PORT_IOC_H
#define QVTL_PORT_IOC_H

// The IOC lists of a physical port: copies of the handles of its FC/FCoE
// functions and of its Ethernet functions. Copy ids 0..ioc_count-1 are given
// in order of addition across both lists. A NULL port gives NULL or 0.

#include "qvt_status.h"
#include "qvtl_types.h"

// Adds a copy of `ioc` to the port (`attr` is not used). Returns
// QVT_STATUS_OK, or QVT_STATUS_ENOMEM (also stored as the last status).
qvt_status_t qvtl_port_add_ioc(qvtl_port_t *port, qvtl_t *ioc, void *attr);
qvtl_t *qvtl_port_get_fcioc(qvtl_port_t *port, int ioc_id);
qvtl_t *qvtl_port_get_ethioc(qvtl_port_t *port, int ioc_id);
qvtl_t *qvtl_port_get_ioc(qvtl_port_t *port, int ioc_id);
qvtl_t *qvtl_port_get_first_fcioc(qvtl_port_t *port);
qvtl_t *qvtl_port_get_first_ethioc(qvtl_port_t *port);
qvtl_t *qvtl_port_get_first_ioc(qvtl_port_t *port);
qvtl_t *qvtl_port_get_ioc_by_pcifn(qvtl_port_t *port, int pcifn);
int qvtl_port_get_ioc_count(qvtl_port_t *port);

#endif  // QVTL_PORT_IOC_H
