#ifndef QVTL_TRUNK_H
#define QVTL_TRUNK_H

// FC trunking of an adapter's ports: the capability test and the query.

#include <cstddef>
#include <cstdint>

#include "qvt_defs.h"
#include "qvt_ioctl.h"
#include "qvt_status.h"
#include "qvtl_types.h"

#define QVT_IOCMD_PORT_GET_TRUNK_ATTR 0xC048C203u

typedef struct qvt_trunk_link_attr_s {
    wwn_t trunk_wwn;
    uint32_t fctl;       // qvt_trunk_link_fctl
    uint32_t link_state; // qvt_trunk_link_state
    uint32_t speed;      // qvt_port_speed
    uint32_t deskew;
} qvt_trunk_link_attr_t;
static_assert(sizeof(qvt_trunk_link_attr_t) == 24, "");

typedef struct qvt_trunk_attr_s {
    uint32_t state; // qvt_trunk_state
    uint32_t speed; // qvt_port_speed
    uint32_t port_id;
    uint32_t rsvd;
    qvt_trunk_link_attr_t link_attr[2];
} qvt_trunk_attr_t;
static_assert(sizeof(qvt_trunk_attr_t) == 64, "");

typedef struct qvt_ioctl_trunk_attr_s {
    uint32_t status;
    uint16_t qvtd_num;
    uint16_t rsvd;
    qvt_trunk_attr_t attr;
} qvt_ioctl_trunk_attr_t;
static_assert(sizeof(qvt_ioctl_trunk_attr_t) == QVT_IOCMD_SIZE(QVT_IOCMD_PORT_GET_TRUNK_ATTR), "");
static_assert(offsetof(qvt_ioctl_trunk_attr_t, attr) == 8, "");

// QVT_STATUS_OK when the adapter can trunk; else why not (mezzanine card,
// converged adapter, single port) or the attribute query's failure.
qvt_status_t qvtl_adapter_is_trunk_capable(qvtl_adapter_t *adapter);

// Trunk attributes of the port's FC function; *attr written on success.
qvt_status_t qvtl_port_get_trunk_attr(qvtl_t *qvtl, qvt_trunk_attr_t *attr);

// Trunk attributes of adapter id `ad`, read on its first port's FC function.
qvt_status_t qvtl_trunk_query(uint32_t ad, qvt_trunk_attr_t *attr);

#endif // QVTL_TRUNK_H
