// The port data layer: the records the port entry points exchange with it,
// the value mappings between driver enumerations and console values, and the
// physical port attribute queries.
//
// Records are plain structures owned by the caller, value-initialised
// (`hbaPortInfo_t info{};`) and selected by a WWN text (`wwn_str_t`) or a MAC
// text (`mac_str_t`). Every text field is filled by a bounded copy that
// always terminates inside the field.
#ifndef AGENT_LIB_AGTLIBPORT_HPP
#define AGENT_LIB_AGTLIBPORT_HPP

#include <cstdint>
#include <ctime>  // hbaapi.h uses struct tm without including it
#include <vector>

#include <hbaapi.h>

#include "AgtLibCommon.h"  // getSpeedValueFromEnum
#include "qvt_defs.h"
#include "qvt_port_records.h"
#include "qvtl_types.h"

typedef char wwn_str_t[24];  // "XX:XX:XX:XX:XX:XX:XX:XX"
typedef char mac_str_t[18];  // "XX:XX:XX:XX:XX:XX"

typedef struct _qosOperParam_s {
    char qosOperState[16];  // "Online", "Offline" or "Unknown"
    uint32_t totalBBCredit;
    char priorityLevels[24];  // "High, Medium, Low" when filled
    int qosBwHigh;
    int qosBwMed;
    int qosBwLow;
} qosOperParam_t;

typedef struct _pxeBootConfig_s {
    int vlanID;
    bool vlanMode;
    bool enabled;
} pxeBootConfig_t;

typedef struct _bosBootLun_s {
    wwn_str_t rwwn_str;           // remote port
    char lun[128];                // LUN text
    char isPreBootConfigured[8];  // "true", "false" or empty
} bosBootLun_t;

// Boot over SAN of one port.
typedef struct _bosCfg_s {
    wwn_str_t wwn_str;
    mac_str_t fcoe_mac_str;  // takes precedence when not empty
    bool bosEnable;
    int bosOption;    // console form: 0, 1, or 2 (with the boot LUN list)
    int bosSpeed;     // speed value (0 automatic)
    int bosTopology;  // the driver's raw byte
    bool isPreboot;
    std::vector<bosBootLun_t> bosBootLun;  // at most 4 kept by the adapter
    bool prebootBosEnable;
    int prebootBosSpeed;
    int bootUpDelay;
    std::vector<bosBootLun_t> preBootBosBootLun;  // at most 8
} bosCfg_t;

// Extended port attributes and the setter's change flags (`valid`).
typedef struct _hbaExtPortInfo_s {
    bool beaconing;
    bool linkBeaconState;
    int receiveBufferCredit;
    int transmitBufferCredit;
    bool vfMode;
    bool npivState;
    bool fabricMode;  // false only for a point-to-point port type
    bool hardAlpaState;
    int hardAlpaNumber;
    bool portBiosState;
    bool failOverState;
    bool rateLimit;
    int trlDefSpeed;  // speed value
    bool qos;
    bool pbind;
    int coalesce;
    int latency;
    int delay;
    bool trunk;
    uint32_t configuredSpeed;  // speed value (0 automatic)
    uint32_t trunk_pp_bmap;
    int logging;             // port log on (0/1)
    int logLevel;            // driver log level of the FC module
    int ethLogLevel;         // driver log level of the Ethernet module
    int topology;            // topology value
    int configuredTopology;  // topology value
    char alias[64];
    char hwPath[64];
    char ethHwPath[64];
    int queueDepth;
    uint16_t pathTov;
    int opState;  // raw qvt_port_states_t
    uint32_t duration;
    bosCfg_t bos;
    qosOperParam_t opQosPara;
    qosOperParam_t cfgQosPara;
    uint32_t loopback;
    char portType[16];
    char portMode[16];
    char portName[64];
    char media[16];
    char osEthDevice[32];
    char stateStr[24];
    char ethStateStr[24];
    uint32_t ethPortState;  // SNIA form
    mac_str_t currentEthMacStr;
    wwn_str_t factoryPortWwnStr;
    wwn_str_t factoryNodeWwnStr;
    mac_str_t factoryFcoeMacStr;
    mac_str_t factoryEthMacStr;
    bool preBootDisabled;
    pxeBootConfig_t pxeBootConfig;
    char valid[4];
    bool profileOn;
    bool faAddressStatus;
    char wwnSource[64];
    bool lunMaskingStatus;
    bool fcCreditRecovery;
    int portStatusValue;       // management-object form
    int ethPortStateMOFValue;  // management-object form
    int portTypeMOFValue;      // management-object form
    int throttleCurrentValue;
    int throttleConfValue;
    int throttleMaxValue;
    bool dport;
    char dPortState[8];  // "Static" or "Dynamic"
    char friendlyName[256];
    char bbCreditRecoveryStatus[32];
    int configuredBbScnCount;
    int negotiatedBbScnCount;
} hbaExtPortAttributes_t;

// One physical port, FC and Ethernet sides together.
typedef struct _hbaPortInfo {
    wwn_str_t wwn_str;       // selector, filled from the FC handle
    mac_str_t fcoe_mac_str;  // alternative selector
    mac_str_t eth_mac_str;
    uint32_t index;  // port number on the adapter
    HBA_PORTATTRIBUTES std_attribs;
    hbaExtPortAttributes_t ext_attribs;
    bool fc;
    bool cna;
    bool nic;
    bool mz;
    char pciFunctionIndex[16];  // "%d/%d/%d"
    int fciocid;
    char vlanIdStr[64];
    char fecState[64];
} hbaPortInfo_t;

// FC or FCoE settings of one PCI function.
typedef struct _vhbaPortInfo {
    wwn_str_t wwn_str;
    wwn_str_t pwwn_str;
    wwn_str_t nwwn_str;
    mac_str_t fcoeMac;
    char stateStr[255];
    char pciFunctionIndex[16];
    char portTypeStr[16];  // "FC" or "FCoE"
    char valid[4];
    uint32_t path_tov;
    bool profileOn;
    bool portLogEnabled;
    bool portStatus;
    int coalesce;
    int latency;
    int delay;
    int throttleCurrentValue;
    int throttleConfValue;
    int throttleMaxValue;
    char friendlyName[256];
} vhbaPortInfo_t;

// One logical (base or virtual) port.
typedef struct _vPortInfo_s {
    uint32_t fcId;
    int state;
    bool enabled;
    wwn_str_t wwn;
    wwn_str_t pwwn;
    wwn_str_t nwwn;
    wwn_str_t switchNWwn;
    char switchIpAddress[16];
    uint16_t vfId;
    bool isBasePort;
    char symName[128];
    char roles[64];
    char stateStr[64];
    int iRole;
    int creationSource;
    int migratedState;
    char isPreBootCreated[8];
    mac_str_t fpma_mac_str;
    bool isSyntheticFCPort;
} vPortInfo_t;

typedef struct _vfPortInfo_s {
    uint16_t vfID;
    int state;
    wwn_str_t vf_wwn;
    char name[24];
    char hostOS[64];
    char hostOSVersion[64];
    vPortInfo_t npivList[4];
} vfPortInfo_t;

typedef struct _lun_mask_list_s {
    wwn_str_t lp_wwn;
    wwn_str_t rp_wwn;
    char lun[128];
} lunMaskList_t;

// Bytes and masks of the change flags in hbaExtPortAttributes_t::valid.
enum {
    PORT_VALID_PATH_TOV = 0x02,          // byte 0
    PORT_VALID_CFG_SPEED = 0x04,         // byte 0
    PORT_VALID_LINK_BEACON = 0x08,       // byte 0
    PORT_VALID_BEACON = 0x10,            // byte 0
    PORT_VALID_HARD_ALPA_NUMBER = 0x20,  // byte 0
    PORT_VALID_HARD_ALPA_STATE = 0x40,   // byte 0
    PORT_VALID_MAX_FRAME_SIZE = 0x80,    // byte 0
    PORT_VALID_PORT_STATUS = 0x02,       // byte 1
    PORT_VALID_BOS = 0x04,               // byte 1
    PORT_VALID_ALIAS = 0x08,             // byte 1
    PORT_VALID_RATE_LIMIT = 0x10,        // byte 1
    PORT_VALID_QOS = 0x20,               // byte 1
    PORT_VALID_COALESCE = 0x40,          // byte 1
    PORT_VALID_LOGGING = 0x02,           // byte 2
    PORT_VALID_CFG_TOPOLOGY = 0x04,      // byte 2
    PORT_VALID_LOG_LEVEL = 0x10,         // byte 2
    PORT_VALID_QUEUE_DEPTH = 0x20,       // byte 2
    PORT_VALID_TRL_DEF_SPEED = 0x40,     // byte 2
    PORT_VALID_PROFILE = 0x02,           // byte 3
    PORT_VALID_LUN_MASKING = 0x04,       // byte 3
    PORT_VALID_THROTTLE = 0x08,          // byte 3
    PORT_VALID_QOS_BW = 0x10,            // byte 3
    PORT_VALID_PORT_MODE = 0x40,         // byte 3
    PORT_VALID_BBCR = 0x80,              // byte 3
};

// ---- Value mappings ---------------------------------------------------------

// Console topology: P2P 0, LOOP 1, AUTO 2, anything else -1.
int getVltValueForTopology(qvt_port_topology_t topology);
// Back to the driver: 0 P2P, 1 LOOP, anything else AUTO.
qvt_port_topology_t getTopologyForVltValue(int value);
// Management-object port type: 10 N_Port, 11 NL_Port, 0 other.
uint32_t getPortTypeMofValue(int portType);
// Management-object operational status of a port state.
uint32_t getPortStateMofValue(qvt_port_states_t state);
// SNIA port state of a driver port state (diagnostic ports included).
uint32_t getSniaPortState(qvt_port_states_t state);
// SNIA state of an Ethernet port state: up 2, disabled 3, link down 6, else 1.
uint32_t getEthPortSniaState(qvt_port_states_t state);
// "Online", "Offline" or "Unknown" of a QoS state.
const char *getQosOperStateText(uint32_t state);
// "Static", "Dynamic" or null (not a diagnostic port).
const char *getDPortStateText(qvt_port_states_t state);
// Boot option between console (0, 1, 2) and driver forms.
int getDriverBootOption(int consoleOption);
int getConsoleBootOption(int driverOption);
// QVT_MODE_HBA for a text starting "HBA", QVT_MODE_NIC for "NIC", else CNA.
qvt_mode_t getPortModeFromText(const char *text);
// Media text of a transceiver query: "Unknown" when it failed, "Unsupported
// SFP" for type 5, else the media text of the access library.
const char *getSfpMediaText(bool answered, uint32_t media);

// Fills the SNIA record from the driver port attributes; FabricName and the
// FC-4 type sets are left as they are.
void conv_qvtl_to_std_port_attribs(qvtl_t *handle, const qvt_port_attr_t *attr,
                                   HBA_PORTATTRIBUTES *std);

// ---- Queries -------------------------------------------------------------------

// Fills the record of the port named by wwn_str (or else fcoe_mac_str).
// Returns 0; -1 for a null record; -4 when no handle matches; else the
// status of the port attribute query (the record is then partly filled).
// Every later query only degrades its own fields when it fails.
int hba_getPortAttributes(hbaPortInfo_t *info);

// The FC side of the port behind `handle`, attributes already read. Returns
// 0; -1 for a null record; -4 for a null handle.
int agtGetStoragePortInfo(qvtl_t *handle, bool mezz, const qvt_port_attr_t &attr,
                          hbaPortInfo_t *info);

// The Ethernet side of the port whose MAC is fcoe_mac_str. Returns 0; -4
// when no Ethernet handle matches; else the status of the Ethernet port
// query.
int hba_getPortAttributesByMac(hbaPortInfo_t *info);

// The FC settings of the PCI function named by wwn_str (or else the FC
// function of fcoeMac); with isFcoe also fcoeMac from the function. Returns
// 0; -1 for a null record; -4 when no handle matches; else the status of the
// IOC, vHBA or IOC-FC query that failed (the record then partly filled). A
// failed throttle query is only logged.
int hba_getvhbaPortAttributes(vhbaPortInfo_t *info, bool isFcoe);

// Interrupt coalescing and the configured queue depth of the port named by
// fcoe_mac_str (or else wwn_str). Returns 0; -1; -4; else the status of the
// first query that failed.
int hba_getAdvPortData(hbaPortInfo_t *info);

// The state and fabric name of virtual fabric info->vfID on the port whose
// WWN is pwwn, written whatever the query answers (zero when it answered
// nothing). Returns the query's status; -1 for a null record; -4 when no
// port matches.
extern "C" int hba_getVfPortAttributes(const char *pwwn, vfPortInfo_t *info);

// ---- Port state ---------------------------------------------------------------

// Whether the port named by indexStr (a 17-character MAC, else a port WWN) is
// enabled: its state is neither disabling nor disabled. A converged port
// counts as enabled while its Ethernet or its FCoE function is. False for a
// null or malformed text, an unknown port or a failed query.
bool hba_getPortState(const char *indexStr);

// Enables or disables the port named by indexStr. Returns the status of the
// enable or disable command; -1 for a null or malformed text (nothing sent);
// -4 when no port matches.
int hba_setPortState(const char *indexStr, bool enable);

#endif
