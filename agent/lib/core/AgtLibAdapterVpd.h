// The adapter's identity as the inventory keeps it: the SNIA attributes and
// storage-driver fields of the first IOC, and the decoding of the adapter's
// OEM VPD (the layouts of the OEM makers and the keyword form of PCI VPD).
// Part of the core: the inventory build uses it, the adapter attribute
// assembly of the data layer reads it again.
#ifndef AGENT_LIB_AGTLIBADAPTERVPD_H
#define AGENT_LIB_AGTLIBADAPTERVPD_H

#include <cstdint>

#include "AgtLibExport.h"
#include "AgtLibInventory.h"

// The decoded OEM VPD. A value as wide as its field fills it without a
// terminator (as the adapter stores it): read the fields with agtFieldText.
typedef struct _hbaOemInfo_s {
    int oemId;
    char oemInfo[512];
    char oemName[32];
    char description[80];
    char partNumber[16];
    char ecl[16];
    char fru[16];
    char sn[24];
    char edc[16];
    char pw[16];
    char mdc[8];
    char misc[16];
    char fabricGeography[64];
    char location[64];
    char mfgId[64];
    char pciGeography[64];
    char vend1Data[64];
    char vend2Data[32];
    char vend3Data[32];
    char vend4Data[32];
    char vend5Data[64];
    char vend6Data[32];
    char vend7Data[64];
    char extCapability[64];
    char uuid[33];
} hbaOemInfo_t;

AGT_EXPORTS_BEGIN

// Fills the cached record's SNIA attributes and storage-driver fields from
// its first-IOC attributes. Nothing happens for a null record.
void conv_ioc_to_std_attribs(qvtl_adapter_t *adapter, pvtAdapterInfo_t *cached);

// Decodes the OEM VPD of the adapter attributes into *oem. True when OEM
// data was decoded; "N/A" in oemInfo when there is none. False, and nothing
// written, for a null argument.
bool get_oem_info(const qvt_adapter_attr_t *attr, hbaOemInfo_t *oem);

// The keyword form of PCI VPD (vendor codes 8 and above) from the 512-byte
// VPD data area. True when decoded; false for a null argument.
bool get_pci_vpd_data(const uint8_t *data, hbaOemInfo_t *oem, uint8_t vendor);

AGT_EXPORTS_END

#endif
