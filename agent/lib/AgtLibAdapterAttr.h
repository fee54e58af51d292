// Adapter attribute assembly: the full description of one adapter
// (hbaInfo_t) and the summary of all adapters (hbaGlobalInfo_t), from the
// inventory and from live queries, and the decoding of the adapter's OEM VPD.
//
// Records that would hold a fixed number of adapters, ports or trunk members
// hold as many as the inventory has.
#ifndef AGENT_LIB_AGTLIBADAPTERATTR_H
#define AGENT_LIB_AGTLIBADAPTERATTR_H

#include <cstdint>
#include <string>
#include <vector>

#include "AgtLibExport.h"
#include "AgtLibHost.h"
#include "AgtLibInventory.h"

typedef struct _firmwareInfo {
    char name[16];
    char version[64];
    char biosVersion[64];
    char efiVersion[64];
    char obVersion[64];
    char status[64];
} firmwareInfo_t;

typedef struct _driverInfo {
    char name[256];
    char version[64];
    bool autoMapMode;
    bool ipofcState;
    int numberOfFcpContext;
} driverInfo_t;

typedef struct _hbaPciInfo_s {
    uint16_t vendor_id;
    uint16_t device_id;
    uint16_t ssid;
    uint16_t ssvid;
    uint32_t pcifn;
    uint32_t gen;
    uint32_t numLanes;
    uint32_t initNegNumLanes;
} hbaPciInfo_t;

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

// One member of an FC trunk.
typedef struct _trunkPortInfo_s {
    char portId[32];
    char portState[32];
    char linkState[32];
    char flowCtrl[32];
    char remoteWWN[24];
    int speed;
    uint32_t deskew;
} trunkPortInfo_t;

typedef struct _fcTrunkAttr_s {
    uint32_t trunkState;
    char trunkStateStr[32];
    char portAddr[16];
    char trunkPortId[16];
    int trunkSpeed;
    std::vector<trunkPortInfo_t> trunkInformation;  // one per port number
} fcTrunkAttr_t;

typedef struct _hbaInfo {
    wwn_str_t wwn_str;
    mac_str_t mac_str;
    char alias[1028];
    char hwPath[65];
    char adapterType[32];
    HBA_ADAPTERATTRIBUTES std_attribs;
    firmwareInfo_t firmware;
    driverInfo_t driver;
    hbaPciInfo_t pci;
    char chipName[16];
    char chipRev[8];
    char juncTmpValue[32];
    char boardTmpSensorValue[32];
    bool juncTmpStatus;
    bool brdTmpStatus;
    bool hbaStatus;
    uint32_t numOfPorts;
    bool fcoe;
    bool ethPort;
    bool cna;
    bool mezz;
    bool trunkCapable;
    hbaOemInfo_t oemInfo;
    fcTrunkAttr_t trunkingAttr;
    char rznDriverName[16];
    char rznDriverVersion[64];
    char qvtDriverName[16];
    char qvtDriverVersion[64];
    bool fc;
    bool nwPartition;
} hbaInfo_t;

// Per port of an adapter summary.
typedef struct _hbaPortSummary_s {
    bool portHasFc;
    bool portHasFcoe;
    bool portHasEth;
    char portWwn[24];
    char portMac[18];
    char fcoeMac[18];
} hbaPortSummary_t;

typedef struct _hbaAdapterInfo_s {
    uint32_t index;
    wwn_str_t wwn_str;
    mac_str_t mac_str;
    uint32_t numOfPorts;
    bool cna;
    bool fcoe;
    bool fc;
    bool ethPort;
    bool mezz;
    std::vector<hbaPortSummary_t> ports;  // numOfPorts entries
} hbaAdapterInfo_t;

typedef struct _hbaGlobalInfo_s {
    hostInfo_t hostInfo;
    uint32_t numOfAdapters;
    std::vector<hbaAdapterInfo_t> adapterList;  // numOfAdapters entries
} hbaGlobalInfo_t;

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

// The adapter named by info->wwn_str or info->mac_str (adapter or port
// text). 0; -1 for a null record; -3 when no adapter matches. Holds the
// inventory while it reads; a caller that keeps using what the record
// names holds an AgtInventoryReadGuard itself.
int get_adapter_attributes(hbaInfo_t *info);
int hba_getAdapterAttributes(hbaInfo_t *info);

// The host record and the summary of every adapter. -1 for a null record,
// the host query's failure, else 0 (get_global_info: -1 or 0). Holds the
// inventory while it reads.
int hba_getGlobalInfo(hbaGlobalInfo_t *info);
int get_global_info(hbaGlobalInfo_t *info);

AGT_EXPORTS_END

#endif
