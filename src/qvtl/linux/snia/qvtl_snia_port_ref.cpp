// The port reference: a handle and port number, an adapter's first port, or
// a WWN resolved once to the local FC function a vendor function works on,
// with the status it returns for what is missing; and the port attributes
// most vendor functions read first.
#include "qvtl_snia.h"

namespace {

// The reference to `port` of `adapter`: its FC function, or `no_fc`.
qvtl_snia_port_ref on_port(qvtl_adapter_t *adapter, qvtl_port_t *port, HBA_STATUS no_port,
                           HBA_STATUS no_fc)
{
    qvtl_snia_port_ref ref;
    ref.adapter = adapter;
    ref.port = port;
    ref.fc = qvtl_port_get_first_fcioc(port);
    ref.status = !port ? no_port : !ref.fc ? no_fc : HBA_STATUS_OK;
    return ref;
}

}  // namespace

qvtl_snia_port_ref qvtl_snia_port_at(HBA_HANDLE handle, HBA_UINT32 port_index)
{
    qvtl_adapter_t *adapter = qvtl_snia_adapter(handle);
    return on_port(adapter, qvtl_snia_port(adapter, port_index), HBA_STATUS_ERROR_INVALID_HANDLE,
                   HBA_STATUS_ERROR_ILLEGAL_INDEX);
}

qvtl_snia_port_ref qvtl_snia_first_port_of(HBA_HANDLE handle, HBA_STATUS no_port, HBA_STATUS no_fc)
{
    qvtl_adapter_t *adapter = qvtl_snia_adapter(handle);
    return on_port(adapter, qvtl_snia_first_port(adapter), no_port, no_fc);
}

qvtl_snia_port_ref qvtl_snia_port_by_wwn(const HBA_WWN &wwn, HBA_STATUS unknown)
{
    qvtl_snia_port_ref ref;
    ref.fc = qvtl_snia_fc_by_wwn(wwn);
    ref.status = ref.fc ? HBA_STATUS_OK : unknown;
    return ref;
}

bool qvtl_snia_port_attr(qvtl_t *fc, qvt_port_attr_t *attr, const char *format)
{
    memset(attr, 0, sizeof *attr);
    return !qvtl_snia_failed(qvtl_port_get_attr(fc, attr), format);
}
