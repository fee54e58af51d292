// The OEM (WMXFC_) entry points: adapter count, names, handles and the
// adapter attributes extended with the PCI identity of the adapter's first
// FC function. They share adapters and handles with the SNIA functions; an
// OEM load scans the adapters but starts no event delivery.
#include <stdio.h>

#include "qvtl_snia.h"
#include "wmxfc_hbaapi.h"

namespace {

// PCI domain, bus, device and function of a path "dddd:bb:dd.f"
// (hexadecimal); the parts that do not parse stay 0.
struct PciAddress {
    unsigned domain = 0, bus = 0, device = 0, function = 0;
};

PciAddress parse_pci(const char (&path)[32])
{
    char text[sizeof path + 1];
    qvtl_copy_text(text, path);
    PciAddress a;
    unsigned domain = 0, bus = 0, device = 0, function = 0;
    int n = sscanf(text, "%4x:%2x:%2x.%1x", &domain, &bus, &device, &function);
    if (n >= 1)
        a.domain = domain;
    if (n >= 2)
        a.bus = bus;
    if (n >= 3)
        a.device = device;
    if (n >= 4)
        a.function = function;
    return a;
}

// Extended adapter attributes: 3 when the handle's first port has no FC
// function, 1 when the IOC query fails (record untouched).
HBA_STATUS oem_adapter_attributes(HBA_HANDLE handle, WMXFC_ADAPTERATTRIBUTES *attributes)
{
    qvtl_snia_port_ref ref = qvtl_snia_first_port_of(handle);
    if (HBA_STATUS st = ref.check(attributes))
        return st;
    qvtl_t *fc = ref.fc;
    PciAddress pci = parse_pci(fc->ioc_hwpath);
    HBA_ADAPTERATTRIBUTES snia;
    qvt_ioc_attr_t ioc;
    HBA_STATUS st = qvtl_snia_fill_adapter_attributes(fc, &snia, &ioc);
    if (st != HBA_STATUS_OK)
        return st;
    memset(attributes, 0, sizeof *attributes);
    memcpy(attributes, &snia, sizeof snia);  // the leading part is the SNIA layout
    const qvt_ioc_pci_attr_t &p = ioc.pci_attr;
    attributes->VendorSpecificID = (HBA_UINT32)p.device_id << 16 | p.vendor_id;
    attributes->SubsystemID = (HBA_UINT32)p.ssid << 16 | p.ssvid;
    attributes->BusID = (HBA_UINT8)pci.bus;
    attributes->DevFuncID = (HBA_UINT8)((pci.device & 0x1F) << 3 | (pci.function & 7));
    attributes->DomainID = (HBA_UINT8)pci.domain;
    return HBA_STATUS_OK;
}

}  // namespace

QVT_SNIA_EXPORT HBA_STATUS WMXFC_LoadLibrary(void)
{
    return qvtl_oem_load();
}

QVT_SNIA_EXPORT HBA_STATUS WMXFC_FreeLibrary(void)
{
    return qvtl_oem_free();
}

QVT_SNIA_EXPORT HBA_UINT32 WMXFC_GetNumberOfAdapters(void)
{
    return qvtl_adapter_get_number();
}

QVT_SNIA_EXPORT HBA_STATUS WMXFC_GetAdapterName(HBA_UINT32 adapter_index, char *adapter_name)
{
    qvtl_records_read_guard hold;
    return qvtl_get_name(adapter_index, adapter_name);
}

QVT_SNIA_EXPORT HBA_HANDLE WMXFC_OpenAdapter(char *adapter_name)
{
    qvtl_records_read_guard hold;
    return qvtl_open_by_name(adapter_name);
}

QVT_SNIA_EXPORT void WMXFC_CloseAdapter(HBA_HANDLE adapter_handle)
{
    qvtl_close(adapter_handle);
}

QVT_SNIA_EXPORT HBA_STATUS WMXFC_GetAdapterAttributes(HBA_HANDLE adapter_handle,
                                                      WMXFC_ADAPTERATTRIBUTES *attributes)
{
    qvtl_records_read_guard hold;
    return oem_adapter_attributes(adapter_handle, attributes);
}

QVT_SNIA_EXPORT HBA_STATUS WMXFC_GetAdapterAttributes2(HBA_HANDLE adapter_handle,
                                                       WMXFC_ADAPTERATTRIBUTES *attributes)
{
    qvtl_records_read_guard hold;
    return oem_adapter_attributes(adapter_handle, attributes);
}

QVT_SNIA_EXPORT HBA_STATUS WMXFC_GetAdapterPortAttributes(HBA_HANDLE, HBA_UINT32,
                                                          WMXFC_PORTATTRIBUTES *)
{
    return HBA_STATUS_ERROR_NOT_SUPPORTED;
}

QVT_SNIA_EXPORT HBA_STATUS WMXFC_GetDiscoveredPortAttributes(HBA_HANDLE, HBA_UINT32, HBA_UINT32,
                                                             WMXFC_PORTATTRIBUTES *)
{
    return HBA_STATUS_ERROR_NOT_SUPPORTED;
}

QVT_SNIA_EXPORT HBA_STATUS WMXFC_SendScsiCommand(HBA_HANDLE, HBA_WWN, FCP_CMD *, char *,
                                                 HBA_UINT32 *, FCP_RSP *)
{
    return HBA_STATUS_ERROR_NOT_SUPPORTED;
}
