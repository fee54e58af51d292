#include "qvtl_port.h"

#include <cstring>

#include "qvt_ioc_records.h"
#include "qvtl_ioc.h"

qvt_status_t qvtl_port_mode_get(qvtl_t *qvtl, qvt_boolean_t active, qvt_mode_t *port_mode)
{
    if (!qvtl || !port_mode)
        return QVT_STATUS_EINVAL;
    qvt_ioc_attr_t attr;
    memset(&attr, 0, sizeof attr);
    qvt_status_t st = qvtl_ioc_get_attr(qvtl, &attr);
    if (st == QVT_STATUS_OK)
        *port_mode = (qvt_mode_t)(active == QVT_TRUE ? attr.port_mode : attr.port_mode_cfg);
    return st;
}
