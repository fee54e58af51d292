// Adapter and local port attributes: driver records converted field by field
// into the SNIA records. Text fields are copied bounded and the rest of each
// SNIA field is cleared, so a caller's record never keeps old bytes.
#include <stdio.h>

#include "qvtl_snia.h"

HBA_PORTTYPE qvtl_port_type_convert(uint32_t driver_type)
{
    switch (driver_type) {
    case QVT_PORT_TYPE_NPORT:
        return HBA_PORTTYPE_NPORT;
    case QVT_PORT_TYPE_NLPORT:
        return HBA_PORTTYPE_NLPORT;
    case QVT_PORT_TYPE_LPORT:
        return HBA_PORTTYPE_LPORT;
    case QVT_PORT_TYPE_P2P:
        return HBA_PORTTYPE_PTP;
    case QVT_PORT_TYPE_VPORT:
        return HBA_PORTTYPE_OTHER;
    default:
        return HBA_PORTTYPE_UNKNOWN;
    }
}

HBA_PORTSTATE qvtl_port_state_convert(uint32_t driver_state)
{
    switch (driver_state) {
    case QVT_PORT_ST_UNINIT:
    case QVT_PORT_ST_DISABLED:
        return HBA_PORTSTATE_OFFLINE;
    case QVT_PORT_ST_ENABLING:
    case QVT_PORT_ST_LINKUP:
        return HBA_PORTSTATE_ONLINE;
    case QVT_PORT_ST_LINKDOWN:
        return HBA_PORTSTATE_LINKDOWN;
    default:
        return HBA_PORTSTATE_UNKNOWN;
    }
}

HBA_PORTSPEED qvtl_port_speed_convert(uint32_t driver_speed)
{
    switch (driver_speed) {
    case QVT_PORT_SPEED_1GBPS:
        return HBA_PORTSPEED_1GBIT;
    case QVT_PORT_SPEED_2GBPS:
        return HBA_PORTSPEED_2GBIT;
    case QVT_PORT_SPEED_4GBPS:
        return QVT_SNIA_PORTSPEED_4GBIT;
    case QVT_PORT_SPEED_8GBPS:
        return QVT_SNIA_PORTSPEED_8GBIT;
    case QVT_PORT_SPEED_10GBPS:
        return HBA_PORTSPEED_10GBIT;
    case QVT_PORT_SPEED_16GBPS:
        return QVT_SNIA_PORTSPEED_16GBIT;
    default:  // unknown, auto, and speeds the published values do not name
        return HBA_PORTSPEED_UNKNOWN;
    }
}

void qvtl_port_set_fc4type(HBA_FC4TYPES *types)
{
    const unsigned fcp = 8;  // SCSI-FCP
    // FC-GS: word fcp / 32 in big-endian order, bit fcp % 32 of that word.
    types->bits[(fcp / 32) * 4 + 3 - (fcp % 32) / 8] |= (HBA_UINT8)(1u << (fcp % 8));
}

HBA_STATUS qvtl_snia_fill_adapter_attributes(qvtl_t *fc, HBA_ADAPTERATTRIBUTES *attributes,
                                             qvt_ioc_attr_t *ioc_attr)
{
    qvt_ioc_attr_t attr;
    memset(&attr, 0, sizeof attr);
    if (qvtl_snia_failed(qvtl_ioc_get_attr(fc, &attr), "qvtl_ioc_get_attr status %d \n"))
        return HBA_STATUS_ERROR;
    const qvt_adapter_attr_t &ad = attr.adapter_attr;
    HBA_ADAPTERATTRIBUTES &out = *attributes;
    qvtl_snia_put_text(out.Manufacturer, ad.manufacturer);
    qvtl_snia_put_text(out.SerialNumber, ad.serial_num);
    qvtl_snia_put_text(out.Model, ad.model);
    qvtl_snia_put_text(out.ModelDescription, ad.model_descr);
    out.NodeWWN = qvtl_snia_hba_wwn(fc->nwwn);
    qvtl_snia_put_text(out.NodeSymbolicName, ad.node_symname);
    qvtl_snia_put_text(out.HardwareVersion, ad.hw_ver);
    qvtl_snia_put_text(out.DriverVersion, attr.driver_attr.driver_ver);
    qvtl_snia_put_text(out.OptionROMVersion, ad.optrom_ver);
    qvtl_snia_put_text(out.FirmwareVersion, ad.fw_ver);
    out.VendorSpecificID = attr.pci_attr.vendor_id;
    out.NumberOfPorts = ad.nports;
    qvtl_snia_put_text(out.DriverName, attr.driver_attr.driver);
    if (ioc_attr)
        *ioc_attr = attr;
    return HBA_STATUS_OK;
}

HBA_STATUS qvtl_adapter_get_attributes(HBA_HANDLE handle, HBA_ADAPTERATTRIBUTES *attributes)
{
    qvtl_snia_port_ref ref =
        qvtl_snia_first_port_of(handle, HBA_STATUS_ERROR, HBA_STATUS_ERROR_INVALID_HANDLE);
    if (HBA_STATUS st = ref.check(attributes))
        return st;
    return qvtl_snia_fill_adapter_attributes(ref.fc, attributes, nullptr);
}

namespace {

// The device path of `fc` when no other IOC of the system shares it (an FC
// host node of its own), else empty: a character device that all functions
// share names none of them.
void os_device_name(qvtl_t *fc, char (&out)[256])
{
    bool shared = false;
    for (int id = 1; id <= qvtl_adapter_get_count() && !shared; id++) {
        qvtl_adapter_for_each_ioc(qvtl_adapter_get_by_idx(id), [&](qvtl_t *ioc) {
            if (ioc != fc && strncmp(ioc->devpath, fc->devpath, sizeof fc->devpath) == 0)
                shared = true;
            return !shared;
        });
    }
    memset(out, 0, sizeof out);
    if (!shared)
        qvtl_copy_text(out, fc->devpath);
}

// The attributes every local port query fills from the port record and the
// logical port: all but OSDeviceName. 1 when the port query fails, the
// record then untouched.
HBA_STATUS fill_local_port(qvtl_t *fc, HBA_PORTATTRIBUTES *attributes)
{
    qvt_port_attr_t attr;
    if (!qvtl_snia_port_attr(fc, &attr))
        return HBA_STATUS_ERROR;
    HBA_PORTATTRIBUTES &out = *attributes;
    out.NodeWWN = qvtl_snia_hba_wwn(attr.nwwn);
    out.PortWWN = qvtl_snia_hba_wwn(attr.pwwn);
    out.PortFcId = attr.pid;
    out.PortType = qvtl_port_type_convert(attr.port_type);
    out.PortState = qvtl_port_state_convert(attr.port_state);
    out.PortSupportedClassofService = attr.cos_supported;
    qvtl_snia_put_text(out.PortSymbolicName, attr.port_symname);
    out.PortSupportedSpeed = qvtl_port_speed_convert(attr.speed_supported);
    out.PortSpeed = qvtl_port_speed_convert(attr.speed);
    out.PortMaxFrameSize = attr.pport_cfg.maxfrsize;

    wwn_t fabric = 0;
    if (qvtl_snia_failed(qvtl_snia_lport_fabric_name(fc, attr.pwwn, &fabric),
                         "qvtl_lport_get_attr status %d \n"))
        fabric = 0;
    out.FabricName = qvtl_snia_hba_wwn(fabric);

    memset(&out.PortSupportedFc4Types, 0, sizeof out.PortSupportedFc4Types);
    memset(&out.PortActiveFc4Types, 0, sizeof out.PortActiveFc4Types);
    qvtl_port_set_fc4type(&out.PortSupportedFc4Types);
    qvtl_port_set_fc4type(&out.PortActiveFc4Types);

    uint32_t rports = 0;
    if (qvtl_snia_failed(qvtl_snia_lport_rport_count(fc, attr.pwwn, &rports),
                         "qvtl_lport_get_rports status %d \n"))
        rports = 0;
    out.NumberofDiscoveredPorts = rports;
    return HBA_STATUS_OK;
}

// The local port attributes of the port `ref` resolved: its first status,
// else that of fill_local_port. OSDeviceName is then the function's own
// device node when `name_device`, else cleared.
HBA_STATUS local_port(const qvtl_snia_port_ref &ref, HBA_PORTATTRIBUTES *attributes,
                      bool name_device)
{
    HBA_STATUS st = ref.check(attributes);
    if (st == HBA_STATUS_OK)
        st = fill_local_port(ref.fc, attributes);
    if (st != HBA_STATUS_OK)
        return st;
    if (name_device)
        os_device_name(ref.fc, attributes->OSDeviceName);
    else
        memset(attributes->OSDeviceName, 0, sizeof attributes->OSDeviceName);
    return HBA_STATUS_OK;
}

}  // namespace

HBA_STATUS qvtl_port_get_attributes(HBA_HANDLE handle, HBA_UINT32 port_index,
                                    HBA_PORTATTRIBUTES *attributes)
{
    return local_port(qvtl_snia_port_at(handle, port_index), attributes, true);
}

HBA_STATUS qvtl_port_get_attributes_by_wwn(HBA_HANDLE, const HBA_WWN &wwn,
                                           HBA_PORTATTRIBUTES *attributes)
{
    return local_port(qvtl_snia_port_by_wwn(wwn, HBA_STATUS_ERROR_ILLEGAL_INDEX), attributes,
                      false);
}
