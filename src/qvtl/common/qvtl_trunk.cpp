#include "qvtl_trunk.h"

#include <cstring>

#include "qvt_ioc_records.h"
#include "qvtl_discovery.h"
#include "qvtl_ioc.h"
#include "qvtl_port_ioc.h"

qvt_status_t qvtl_adapter_is_trunk_capable(qvtl_adapter_t *adapter)
{
    qvtl_t *first = adapter ? qvtl_adapter_get_first_ioc(adapter) : nullptr;
    if (!first)
        return QVT_STATUS_FAILED;
    qvt_ioc_attr_t attr;
    memset(&attr, 0, sizeof attr);
    qvt_status_t st = qvtl_ioc_get_attr(first, &attr);
    if (st != QVT_STATUS_OK)
        return st;
    if (attr.adapter_attr.is_mezz)
        return QVT_STATUS_TRUNK_UNSUPP_MEZZ;
    if (attr.adapter_attr.cna_capable)
        return QVT_STATUS_TRUNK_UNSUPP_CNA;
    if (adapter->port_count <= 1)
        return QVT_STATUS_TRUNK_UNSUPP_SINGLE_PORT;
    return QVT_STATUS_OK;
}

qvt_status_t qvtl_port_get_trunk_attr(qvtl_t *qvtl, qvt_trunk_attr_t *attr)
{
    if (!qvtl || !attr)
        return QVT_STATUS_EINVAL;
    qvtl_cmd<qvt_ioctl_trunk_attr_t> c;
    c.rec.qvtd_num = (uint16_t)qvtl->instance;
    qvt_status_t st = qvtl_send(qvtl, QVT_IOCMD_PORT_GET_TRUNK_ATTR, c);
    if (st == QVT_STATUS_OK)
        memcpy(attr, &c.rec.attr, sizeof *attr);
    return st;
}

qvt_status_t qvtl_trunk_query(uint32_t ad, qvt_trunk_attr_t *attr)
{
    qvtl_adapter_t *adapter = qvtl_adapter_get_by_idx((int)ad);
    if (!adapter)
        return QVT_STATUS_FAILED;
    qvt_status_t st = qvtl_adapter_is_trunk_capable(adapter);
    if (st != QVT_STATUS_OK)
        return st;
    qvtl_port_t *port = nullptr;
    for (int p = 0; p < adapter->port_count && !port; ++p)
        port = qvtl_adapter_get_port(adapter, p);
    if (!port)
        return QVT_STATUS_FAILED;
    qvtl_t *fc = qvtl_port_get_first_fcioc(port);
    if (!fc)
        return QVT_STATUS_NO_PORT_INSTANCE;
    return qvtl_port_get_trunk_attr(fc, attr);
}
