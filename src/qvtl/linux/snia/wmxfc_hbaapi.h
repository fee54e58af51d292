/*
 * The OEM interface of the qvt HBA API library: the WMXFC_ functions that an
 * OEM management agent finds by name, and their records. The first 2192
 * bytes of the extended adapter attributes are laid out as the SNIA
 * HBA_ADAPTERATTRIBUTES; behind them come the PCI subsystem id and the PCI
 * bus, device/function and domain numbers of the adapter's FC function.
 * Usable from C and C++.
 */
#ifndef WMXFC_HBAAPI_H
#define WMXFC_HBAAPI_H

#include <stddef.h>
#include <time.h>

#include <hbaapi.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct _WMXFC_AdapterAttributes {
    char Manufacturer[64];
    char SerialNumber[64];
    char Model[256];
    char ModelDescription[256];
    HBA_WWN NodeWWN;
    char NodeSymbolicName[256];
    char HardwareVersion[256];
    char DriverVersion[256];
    char OptionROMVersion[256];
    char FirmwareVersion[256];
    HBA_UINT32 VendorSpecificID; /* PCI device id << 16 | PCI vendor id */
    HBA_UINT32 NumberOfPorts;
    char DriverName[256];
    HBA_UINT32 SubsystemID; /* PCI subsystem id << 16 | subsystem vendor id */
    HBA_UINT8 BusID;
    HBA_UINT8 DevFuncID; /* device << 3 | function */
    HBA_UINT8 DomainID;
} WMXFC_ADAPTERATTRIBUTES, *PWMXFC_ADAPTERATTRIBUTES;

typedef struct _WMXFC_PortAttributes {
    HBA_WWN NodeWWN;
    HBA_WWN PortWWN;
    HBA_UINT32 PortFcId;
    HBA_PORTTYPE PortType;
    HBA_PORTSTATE PortState;
    HBA_COS PortSupportedClassofService;
    HBA_FC4TYPES PortSupportedFc4Types;
    HBA_FC4TYPES PortActiveFc4Types;
    char PortSymbolicName[256];
    char OSDeviceName[256];
    HBA_PORTSPEED PortSupportedSpeed;
    HBA_PORTSPEED PortSpeed;
    HBA_UINT32 PortMaxFrameSize;
    HBA_WWN FabricName;
    HBA_UINT32 NumberofDiscoveredPorts;
} WMXFC_PORTATTRIBUTES, *PWMXFC_PORTATTRIBUTES;

typedef struct _FCP_CMD {
    HBA_UINT32 placeholder;
} FCP_CMD;

typedef struct _FCP_RSP {
    HBA_UINT32 placeholder;
} FCP_RSP;

#ifdef __cplusplus
#define WMXFC_ASSERT(cond, what) static_assert(cond, what)
#else
#define WMXFC_ASSERT(cond, what) _Static_assert(cond, what)
#endif
WMXFC_ASSERT(sizeof(WMXFC_ADAPTERATTRIBUTES) == 2200, "OEM adapter attributes are 2200 bytes");
WMXFC_ASSERT(offsetof(WMXFC_ADAPTERATTRIBUTES, NodeWWN) == 640, "");
WMXFC_ASSERT(offsetof(WMXFC_ADAPTERATTRIBUTES, NodeSymbolicName) == 648, "");
WMXFC_ASSERT(offsetof(WMXFC_ADAPTERATTRIBUTES, FirmwareVersion) == 1672, "");
WMXFC_ASSERT(offsetof(WMXFC_ADAPTERATTRIBUTES, VendorSpecificID) == 1928, "");
WMXFC_ASSERT(offsetof(WMXFC_ADAPTERATTRIBUTES, NumberOfPorts) == 1932, "");
WMXFC_ASSERT(offsetof(WMXFC_ADAPTERATTRIBUTES, DriverName) == 1936, "");
WMXFC_ASSERT(offsetof(WMXFC_ADAPTERATTRIBUTES, SubsystemID) == 2192, "");
WMXFC_ASSERT(offsetof(WMXFC_ADAPTERATTRIBUTES, BusID) == 2196, "");
WMXFC_ASSERT(offsetof(WMXFC_ADAPTERATTRIBUTES, DevFuncID) == 2197, "");
WMXFC_ASSERT(offsetof(WMXFC_ADAPTERATTRIBUTES, DomainID) == 2198, "");
/* The leading part is the SNIA record, byte for byte. */
WMXFC_ASSERT(offsetof(WMXFC_ADAPTERATTRIBUTES, SubsystemID) == sizeof(HBA_ADAPTERATTRIBUTES), "");
WMXFC_ASSERT(offsetof(WMXFC_ADAPTERATTRIBUTES, DriverName) ==
                 offsetof(HBA_ADAPTERATTRIBUTES, DriverName),
             "");
WMXFC_ASSERT(sizeof(WMXFC_PORTATTRIBUTES) == sizeof(HBA_PORTATTRIBUTES), "");
WMXFC_ASSERT(offsetof(WMXFC_PORTATTRIBUTES, NumberofDiscoveredPorts) ==
                 offsetof(HBA_PORTATTRIBUTES, NumberofDiscoveredPorts),
             "");
#undef WMXFC_ASSERT

/* Scans the adapters (no event delivery); 0. */
HBA_STATUS WMXFC_LoadLibrary(void);
/* Releases the adapters when no other load of the library holds them; 0. */
HBA_STATUS WMXFC_FreeLibrary(void);
HBA_UINT32 WMXFC_GetNumberOfAdapters(void);
HBA_STATUS WMXFC_GetAdapterName(HBA_UINT32 adapter_index, char *adapter_name);
HBA_HANDLE WMXFC_OpenAdapter(char *adapter_name);
void WMXFC_CloseAdapter(HBA_HANDLE adapter_handle);
HBA_STATUS WMXFC_GetAdapterAttributes(HBA_HANDLE adapter_handle,
                                      WMXFC_ADAPTERATTRIBUTES *attributes);
HBA_STATUS WMXFC_GetAdapterAttributes2(HBA_HANDLE adapter_handle,
                                       WMXFC_ADAPTERATTRIBUTES *attributes);
/* Not supported: HBA_STATUS_ERROR_NOT_SUPPORTED. */
HBA_STATUS WMXFC_GetAdapterPortAttributes(HBA_HANDLE adapter_handle, HBA_UINT32 port_index,
                                          WMXFC_PORTATTRIBUTES *attributes);
HBA_STATUS WMXFC_GetDiscoveredPortAttributes(HBA_HANDLE adapter_handle, HBA_UINT32 port_index,
                                             HBA_UINT32 discovered_port_index,
                                             WMXFC_PORTATTRIBUTES *attributes);
HBA_STATUS WMXFC_SendScsiCommand(HBA_HANDLE hba_handle, HBA_WWN wwpn, FCP_CMD *fcp_request,
                                 char *data_buf, HBA_UINT32 *data_buf_len, FCP_RSP *fcp_response);

#ifdef __cplusplus
}
#endif

#endif /* WMXFC_HBAAPI_H */
