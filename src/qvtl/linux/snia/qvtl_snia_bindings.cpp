// Persistent bindings, which the library does not support (it reports
// binding to the port WWN as its capability and refuses every request once
// the port WWN checks out), and the RNID management data of an adapter.
#include <stdio.h>

#include "qvtl_snia.h"

namespace {

// The answer to a binding request for a port WWN.
HBA_STATUS binding_refused(const HBA_WWN &port_wwn)
{
    qvtl_snia_port_ref ref = qvtl_snia_port_by_wwn(port_wwn);
    return ref.fc ? HBA_STATUS_ERROR_NOT_SUPPORTED : ref.status;
}

}  // namespace

static_assert(sizeof(HBA_MGMTINFO) == sizeof(qvt_port_rnid_t),
              "RNID data goes to the driver as is");
static_assert(offsetof(HBA_MGMTINFO, TopologyDiscoveryFlags) ==
                  offsetof(qvt_port_rnid_t, topologydiscoveryflags),
              "");
static_assert(offsetof(HBA_MGMTINFO, IPAddress) == offsetof(qvt_port_rnid_t, ipaddr), "");

HBA_STATUS qvtl_get_rnid_mgmt_info(HBA_HANDLE handle, HBA_MGMTINFO *info)
{
    qvtl_snia_port_ref ref = qvtl_snia_first_port_of(handle);
    if (HBA_STATUS st = ref.check(info))
        return st;
    qvt_port_attr_t attr;
    if (!qvtl_snia_port_attr(ref.fc, &attr, "status is %d \n"))
        return HBA_STATUS_ERROR;
    // Fixed values whatever was set: the driver is not asked for its RNID data.
    info->wwn = qvtl_snia_hba_wwn(attr.pwwn);
    info->unittype = 10;
    info->PortId = attr.pid;
    info->NumberOfAttachedNodes = 1;
    info->IPVersion = 0;
    info->UDPPort = 0;
    memset(info->IPAddress, 0, sizeof info->IPAddress);
    info->TopologyDiscoveryFlags = 0xDF;
    return HBA_STATUS_OK;
}

HBA_STATUS qvtl_set_rnid_mgmt_info(HBA_HANDLE handle, const HBA_MGMTINFO *info)
{
    qvtl_snia_port_ref ref = qvtl_snia_first_port_of(handle);
    if (HBA_STATUS st = ref.check(info))
        return st;
    qvt_port_rnid_t rnid;
    memcpy(&rnid, info, sizeof rnid);
    return qvtl_port_cfg_rnid_info(ref.fc, rnid) == QVT_STATUS_OK ? HBA_STATUS_OK
                                                                  : HBA_STATUS_ERROR;
}

HBA_STATUS qvtl_get_binding_capability(HBA_BIND_CAPABILITY *capability)
{
    if (!capability)
        return HBA_STATUS_ERROR_ARG;
    *capability = HBA_CAN_BIND_TO_WWPN;
    return HBA_STATUS_OK;
}

HBA_STATUS qvtl_port_get_binding_support(HBA_BIND_CAPABILITY *capability)
{
    return qvtl_get_binding_capability(capability);
}

HBA_STATUS qvtl_port_set_binding_support(const HBA_WWN &port_wwn)
{
    return binding_refused(port_wwn);
}

HBA_STATUS qvtl_port_set_persistent_binding_v2(const HBA_WWN &port_wwn)
{
    return binding_refused(port_wwn);
}

HBA_STATUS qvtl_port_get_persistent_binding_v2(const HBA_WWN &port_wwn)
{
    return binding_refused(port_wwn);
}

HBA_STATUS qvtl_port_remove_persistent_binding(const HBA_WWN &port_wwn)
{
    return binding_refused(port_wwn);
}

HBA_STATUS qvtl_port_remove_all_persistent_binding(const HBA_WWN &port_wwn)
{
    return binding_refused(port_wwn);
}

HBA_STATUS qvtl_port_get_persistent_binding(HBA_HANDLE handle)
{
    qvtl_snia_port_ref ref = qvtl_snia_first_port_of(handle);
    return ref.fc ? HBA_STATUS_ERROR_NOT_SUPPORTED : ref.status;
}
