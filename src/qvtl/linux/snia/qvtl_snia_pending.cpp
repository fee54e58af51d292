// Vendor functions that wait for adapter-access calls the library does not
// offer yet. Each answers "not supported" (HBA_STATUS_ERROR_NOT_SUPPORTED)
// and names the calls it waits for; none touches the caller's buffers.
#include "qvtl_snia.h"

namespace {

const HBA_STATUS kWaitingForAdapterAccess = HBA_STATUS_ERROR_NOT_SUPPORTED;

}  // namespace

// Target mapping waits for qvtl_scsi_reportluns and qvtl_get_osname.
HBA_STATUS qvtl_port_get_fcp_target_mapping(HBA_HANDLE, HBA_FCPTARGETMAPPING *)
{
    return kWaitingForAdapterAccess;
}

HBA_STATUS qvtl_port_get_fcp_target_mapping_v2(HBA_HANDLE, const HBA_WWN &,
                                               HBA_FCPTARGETMAPPINGV2 *)
{
    return kWaitingForAdapterAccess;
}

// Version-1 SCSI commands wait for qvtl_scsi_inquiry, qvtl_scsi_reportluns and
// qvtl_scsi_readcapacity (their local port comes from qvtl_get_lport_for_rport).
HBA_STATUS qvtl_send_scsi_inquiry(HBA_HANDLE, const HBA_WWN &)
{
    return kWaitingForAdapterAccess;
}

HBA_STATUS qvtl_send_report_luns(HBA_HANDLE, const HBA_WWN &)
{
    return kWaitingForAdapterAccess;
}

HBA_STATUS qvtl_send_read_capacity(HBA_HANDLE, const HBA_WWN &)
{
    return kWaitingForAdapterAccess;
}

// Version-2 SCSI commands wait for qvtl_scsi_inquiry, qvtl_scsi_reportluns,
// qvtl_scsi_readcapacity.
HBA_STATUS qvtl_scsi_inquiry_v2(const HBA_WWN &)
{
    return kWaitingForAdapterAccess;
}

HBA_STATUS qvtl_scsi_report_luns_v2(const HBA_WWN &)
{
    return kWaitingForAdapterAccess;
}

HBA_STATUS qvtl_scsi_read_capacity_v2(const HBA_WWN &)
{
    return kWaitingForAdapterAccess;
}
