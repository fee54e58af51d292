#include "qvtl_adapter.h"

#include <cstring>

#include "qvt_ioc_records.h"
#include "qvtl_discovery.h"
#include "qvtl_ioc.h"
#include "qvtl_port_ioc.h"

namespace {

qvtl_adapter_t *adapter_in_range(int ad_id)
{
    if (ad_id < 1 || ad_id > qvtl_adapter_get_count())
        return nullptr;
    return qvtl_adapter_get_by_idx(ad_id);
}

template <size_t N>
void copy_field(char *out, const char (&field)[N])
{
    memcpy(out, field, N);
    out[N - 1] = '\0';
}

// Calls fn on every IOC of the adapter: ports in number order, and for each
// copy id the FC list before the Ethernet list. Stops when fn returns false.
template <class Fn>
void for_each_ioc(qvtl_adapter_t *adapter, Fn fn)
{
    for (int p = 0; p < adapter->port_count; ++p) {
        qvtl_port_t *port = qvtl_adapter_get_port(adapter, p);
        if (!port)
            continue;
        for (int id = 0; id < port->ioc_count; ++id) {
            qvtl_t *fc = qvtl_port_get_fcioc(port, id);
            if (fc && !fn(fc))
                return;
            qvtl_t *eth = qvtl_port_get_ethioc(port, id);
            if (eth && !fn(eth))
                return;
        }
    }
}

} // namespace

void qvtl_adapter_get_serial_num(qvtl_adapter_t *adapter, char *out)
{
    if (adapter && out)
        copy_field(out, adapter->serial_num);
}

void qvtl_adapter_get_model(qvtl_adapter_t *adapter, char *out)
{
    if (adapter && out)
        copy_field(out, adapter->model_descr);
}

void qvtl_adapter_get_hw_path(qvtl_adapter_t *adapter, char *out)
{
    if (adapter && out)
        copy_field(out, adapter->adapter_hwpath);
}

void qvtl_adapter_get_type(qvtl_adapter_t *adapter, char *out)
{
    if (adapter && out)
        copy_field(out, adapter->adapter_type);
}

int qvtl_adapter_get_port_count(int ad_id)
{
    qvtl_adapter_t *adapter = qvtl_adapter_get_by_idx(ad_id);
    return adapter ? adapter->port_count : -1;
}

qvt_boolean_t qvtl_adapter_is_cna_capable(int ad_id)
{
    qvtl_adapter_t *adapter = adapter_in_range(ad_id);
    return adapter ? adapter->cna_capable : QVT_FALSE;
}

char *qvtl_adapter_get_name(int ad_id)
{
    qvtl_adapter_t *adapter = adapter_in_range(ad_id);
    if (!adapter)
        return nullptr;
    qvtl_t *first = qvtl_adapter_get_first_ioc(adapter);
    if (!first)
        return nullptr;
    qvt_ioctl_ioc_info_t info;
    memset(&info, 0, sizeof info);
    if (qvtl_ioc_get_info(first, &info) == QVT_STATUS_OK)
        copy_field(adapter->name, info.name);
    return adapter->name;
}

qvt_boolean_t qvtl_adapter_is_disabled(uint32_t ad_id)
{
    qvtl_adapter_t *adapter = qvtl_adapter_get_by_idx((int)ad_id);
    if (!adapter)
        return QVT_FALSE;
    bool disabled = true;
    for_each_ioc(adapter, [&](qvtl_t *ioc) {
        qvt_ioc_attr_t attr;
        memset(&attr, 0, sizeof attr);
        if (qvtl_ioc_get_attr(ioc, &attr) != QVT_STATUS_OK || attr.state != QVT_IOC_DISABLED)
            disabled = false;
        return disabled;
    });
    return disabled ? QVT_TRUE : QVT_FALSE;
}
