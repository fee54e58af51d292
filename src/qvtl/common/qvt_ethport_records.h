#ifndef QVT_ETHPORT_RECORDS_H
#define QVT_ETHPORT_RECORDS_H

// Driver records and command codes of the Ethernet port.

#include <cstddef>
#include <cstdint>

#include "qvt_defs.h"
#include "qvt_ioctl.h"

#define QVT_IOCMD_ETHPORT_GET_ATTR 0xC0184375u

typedef struct qvt_ethport_attr_s {
    uint32_t mtu;
    uint32_t speed_supported;  // qvt_port_speed_t
    uint32_t port_state;       // qvt_port_states_t
    uint32_t speed;            // qvt_port_speed_t
} qvt_ethport_attr_t;
static_assert(sizeof(qvt_ethport_attr_t) == 16, "");

typedef struct qvt_ioctl_ethport_attr_s {
    uint32_t status;
    uint16_t qvtd_num;
    uint16_t rsvd;
    qvt_ethport_attr_t attr;
} qvt_ioctl_ethport_attr_t;
static_assert(sizeof(qvt_ioctl_ethport_attr_t) == QVT_IOCMD_SIZE(QVT_IOCMD_ETHPORT_GET_ATTR), "");
static_assert(offsetof(qvt_ioctl_ethport_attr_t, attr) == 8, "");

#endif  // QVT_ETHPORT_RECORDS_H
