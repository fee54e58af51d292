// Adapter handles and names, and the lookups from a handle, a port number or
// a WWN to one FC function of an adapter.
#include <limits.h>
#include <stdio.h>

#include "qvtl_snia.h"

wwn_t qvtl_snia_wwn(const HBA_WWN &wwn)
{
    static_assert(sizeof(wwn_t) == sizeof wwn.wwn, "");
    wwn_t out;
    memcpy(&out, wwn.wwn, sizeof out);
    return out;
}

HBA_WWN qvtl_snia_hba_wwn(wwn_t wwn)
{
    HBA_WWN out;
    memcpy(out.wwn, &wwn, sizeof out.wwn);
    return out;
}

qvtl_adapter_t *qvtl_snia_adapter(HBA_HANDLE handle)
{
    if (handle == 0 || handle > INT_MAX)
        return nullptr;
    return qvtl_adapter_get_by_idx((int)handle);
}

qvtl_port_t *qvtl_snia_first_port(qvtl_adapter_t *adapter)
{
    if (!adapter)
        return nullptr;
    int count = qvtl_adapter_get_port_count(adapter->id);
    for (int n = 0; n < count; n++) {
        if (qvtl_port_t *port = qvtl_adapter_get_port(adapter, n))
            return port;
    }
    return nullptr;
}

qvtl_port_t *qvtl_snia_port(qvtl_adapter_t *adapter, HBA_UINT32 port_index)
{
    if (port_index > INT_MAX)
        return nullptr;
    return qvtl_adapter_get_port(adapter, (int)port_index);
}

qvtl_t *qvtl_snia_fc_by_wwn(const HBA_WWN &wwn)
{
    return qvtl_adapter_get_ioc_by_wwn(qvtl_snia_wwn(wwn));
}

HBA_STATUS qvtl_get_name(HBA_UINT32 adapter_index, char *adapter_name)
{
    HBA_UINT32 id = adapter_index + 1;  // index 0xFFFFFFFF wraps to the invalid id 0
    if (id > qvtl_adapter_get_number())
        return HBA_STATUS_ERROR_ILLEGAL_INDEX;
    qvtl_snia_port_ref ref = qvtl_snia_first_port_of(id, HBA_STATUS_ERROR_ILLEGAL_INDEX,
                                                     HBA_STATUS_ERROR_INVALID_HANDLE);
    if (HBA_STATUS st = ref.check(adapter_name))
        return st;
    const qvtl_adapter_t *adapter = ref.adapter;
    // The name is the calling thread's own copy. No descriptor changes hands:
    // each command opens its own, so the port's handles stay as they are.
    const char *name = qvtl_adapter_get_name(id);
    if (name && name[0])
        qvtl_copy_text(adapter_name, 256, name, sizeof adapter->name);
    else
        qvtl_copy_text(adapter_name, 256, adapter->serial_num, sizeof adapter->serial_num);
    return HBA_STATUS_OK;
}

HBA_HANDLE qvtl_open_by_name(const char *name)
{
    if (!name) {
        fprintf(stderr, "adapter name is NULL\n");
        return 0;
    }
    qvtl_adapter_t *adapter = qvtl_adapter_get_by_str(name);
    return adapter && adapter->id > 0 ? (HBA_HANDLE)adapter->id : 0;
}

HBA_STATUS qvtl_open_by_wwn(HBA_HANDLE *handle, const HBA_WWN &wwn)
{
    qvtl_snia_port_ref ref = qvtl_snia_port_by_wwn(wwn);
    if (!ref.fc || qvtl_ioc_get_adapter_id(ref.fc) <= 0)
        return HBA_STATUS_ERROR_ILLEGAL_WWN;
    if (!handle)
        return HBA_STATUS_ERROR_ARG;
    *handle = (HBA_HANDLE)qvtl_ioc_get_adapter_id(ref.fc);
    return HBA_STATUS_OK;
}

void qvtl_close(HBA_HANDLE) {}

void qvtl_adapter_refresh_information(HBA_HANDLE) {}
