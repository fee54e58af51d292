// The remote-port data layer: remote ports of a logical port, the target
// behind one of them and its LUNs (read with SCSI commands through the
// adapter), the properties of the initiator-target nexus, and IO-latency
// profiles (which nexuses and LUNs are profiled, and their measurements).
//
// WWNs arrive as "%02X:" texts and are converted with get_qvtl_wwn_from_str;
// the physical port is found in the inventory by its WWN text (or, for the
// profile functions, its MAC text of 17 characters).
#ifndef AGENT_LIB_AGTLIBTARGET_H
#define AGENT_LIB_AGTLIBTARGET_H

#include <cstdint>
#include <ctime>  // hbaapi.h uses struct tm without including it
#include <list>
#include <string>
#include <vector>

#include <hbaapi.h>
#include <json/json.h>

#include "AgtLibExport.h"
#include "qvt_defs.h"
#include "qvt_lport_records.h"
#include "qvt_passthru_records.h"
#include "qvtl_types.h"

// ---- Records -----------------------------------------------------------------

// One LUN as REPORT LUNS lists it (SAM eight-byte form; byte 0 carries the
// addressing method in its top two bits), readable in several widths.
typedef struct _scsi_long_lun {
    union {
        uint8_t byte[8];
        uint16_t word[4];
        uint32_t dword[2];
        uint64_t value;
    };
} scsi_long_lun_t;
static_assert(sizeof(scsi_long_lun_t) == 8, "a LUN is eight bytes");

// Designator types of the device identification page (0x83).
typedef enum lun_desc_id_type_e {
    ID_TYPE_SNVM = 0,
    ID_TYPE_T10VENDORID = 1,
    ID_TYPE_EUI64 = 2,
    ID_TYPE_NAA = 3,
    ID_TYPE_ASCII = 8,
    ID_TYPE_UNKNOWN = 10,  // the LUN's identification could not be read
} lun_desc_id_type_t;

// One LUN of one remote port; the caller zeroes it and sets LunId.
typedef struct _hbaLunInfo {
    scsi_long_lun_t LunId;
    uint64_t Capacity;   // MiB, 0 when not read
    uint32_t BlockSize;  // bytes, 0 when not read
    char VendorId[9];
    char ProductId[17];
    char ProductRevisionLevel[5];
    char ProductSerialNumber[64];
    char OsDeviceName[512];  // names joined by ","
    lun_desc_id_type_t lunDescIdType;
    char lunDescription[64];
    bool isDevIdPageAvailable;
} hbaLunInfo_t;

// One remote port; zeroed by hba_getRportAttrWithLuns before it is filled.
typedef struct _hbaTargetInfo {
    HBA_PORTATTRIBUTES PortAttr;
    uint8_t isTarget;  // 1 for an FCP target
    char State[16];
    char VendorId[9];  // the vendor fields describe LUN 0 of a target
    char ProductId[17];
    char ProductRevisionLevel[5];
    char DeviceType[32];
    char QosPriority[8];
    uint32_t QosFlowId;
    uint32_t CurrentSpeed;  // qvt_port_speed_t
    char TRLEnforced[4];    // "Yes" or "No"
    uint32_t busNumber;
    uint32_t targetId;
    uint32_t host;
    int32_t stateValue;     // qvt_rport_state
    int32_t stateMofValue;  // getRportState
} hbaTargetInfo_t;

// The properties of one initiator-target nexus; zeroed by the caller.
typedef struct hbaFcpimInfo_s {
    char state[128];
    uint8_t retry;
    uint8_t taskRetryId;
    uint8_t recSupport;
    uint8_t confCompSupport;
    int index;             // not filled by the data layer
    bool ioProfile;        // not filled by the data layer
    uint32_t ioStartTime;  // not filled by the data layer
} hbaFcpimInfo_t;

// What an IO-profile request does to each nexus it selects.
typedef enum qvtj_io_profile_conf_e {
    QVTJ_IO_PROFILE_ADD = 0,
    QVTJ_IO_PROFILE_REMOVE = 1,
    QVTJ_CLEAR_IO_PROFILE_AT_PHYSICAL_PORT = 2,
    QVTJ_CLEAR_IO_PROFILE_AT_LPORT = 3,
    QVTJ_CLEAR_IO_PROFILE_AT_RPORT = 4,
    QVTJ_CLEAR_IO_PROFILE_OF_LUN = 5,
} qvtj_io_profile_conf_t;

// The scope of an IO-profile data read (0-3) or reset (4-8).
typedef enum qvtj_io_profile_data_at_e {
    QVTJ_IO_PROFILE_DATA_PPORT = 0,
    QVTJ_IO_PROFILE_DATA_LPORT = 1,
    QVTJ_IO_PROFILE_DATA_RPORT = 2,
    QVTJ_IO_PROFILE_DATA_LUN = 3,
    QVTJ_IO_PROFILE_DATA_RESET_PPORT = 4,
    QVTJ_IO_PROFILE_DATA_RESET_LPORT = 5,
    QVTJ_IO_PROFILE_DATA_RESET_RPORT = 6,
    QVTJ_IO_PROFILE_DATA_RESET_LUN = 7,
    QVTJ_IO_PROFILE_DATA_RESET_LUN_RANGE = 8,
} qvtj_io_profile_data_at_t;

// The LUN lists of one remote port of a profile selection, held at their
// used size (at most kAgtMaxProfileLuns entries).
constexpr uint32_t kAgtMaxProfileLuns = 1024;
typedef struct _rPortInfo_s {
    wwn_t rpwwn = 0;
    uint32_t lunCount = 0;               // used entries of the two lists
    std::vector<lun_t> lunList;          // lunCount LUNs
    std::vector<uint8_t> lunStatusList;  // per LUN: 1 when the target reports it
} rPortInfo_t;

typedef struct _lPortInfo_s {
    wwn_t lpwwn = 0;
    std::vector<rPortInfo_t> rPortList;
} lPortInfo_t;

typedef struct hbaFcpimIoComp_s {
    std::string ioSizeStr;
    std::string ioComps;
} hbaFcpimIoComp_t;

typedef struct hbaFcpimIoData_s {
    std::string ioSizeStr;
    std::string ioLatencyMin;
    std::string ioLatencyMax;
    std::string ioLatencyAvg;
} hbaFcpimIoData_t;

typedef struct hbaAdvancedIoData_s {
    uint32_t startTime = 0;
    std::list<hbaFcpimIoComp_t> fcpimIoComp;
    std::list<hbaFcpimIoData_t> fcpimIo;
    std::string totalIoLatencyAvg;
} hbaAdvancedIoData_t;

// At most this many remote ports are read for one logical port.
constexpr int kAgtMaxRports = 1024;

// ---- SCSI commands and LUN details -------------------------------------------

// Sends INQUIRY (byte 1 cdbByte1, byte 2 cdbByte2, allocation rspSize) to the
// LUN (its eight bytes as one value) into rsp, zeroed first, and collects
// the sense data. Returns the transport status, else 1 when the target
// answered with a SCSI status, else 0.
int hba_SendSCSIInquiry(qvtl_t *qvtl, wwn_t lpwwn, wwn_t rpwwn, uint16_t vf_id, uint64_t fcLun,
                        uint8_t cdbByte1, uint8_t cdbByte2, uint8_t *rsp, uint32_t rspSize,
                        uint8_t *scsiStatus, uint8_t *sense, uint32_t *senseSize);

// Sends REPORT LUNS to LUN 0. *resp receives a buffer the caller frees
// (also after a failure) and *respSize the number of bytes it holds.
// Results as for hba_SendSCSIInquiry.
int hba_SendReportLUN(qvtl_t *qvtl, wwn_t lpwwn, wwn_t rpwwn, uint16_t vf_id, uint8_t **resp,
                      uint32_t *respSize, uint8_t *scsiStatus, uint8_t *sense, uint32_t *senseSize);

// Reads a disk's capacity (READ CAPACITY (10), then (16) for a disk too
// large for it) and leaves the last block address (uint64) and the block
// length (uint32), host order, in the first 12 bytes of rsp (rspSize at
// least 12, else 1 and nothing sent). Returns the transport status, 9 when
// the target answered with a SCSI status, else 0.
int hba_SendReadCapacity(qvtl_t *qvtl, wwn_t lpwwn, wwn_t rpwwn, uint16_t vf_id, uint64_t fcLun,
                         uint8_t *rsp, uint32_t rspSize, uint8_t *scsiStatus, uint8_t *sense,
                         uint32_t *senseSize);

// Fills *lun (whose LunId the caller set) with the LUN's INQUIRY data,
// identification, serial number and, for a disk, capacity; each step that
// fails appends its text to resultLog and leaves its fields as they were.
// Returns 1 for a null lun, else 0.
int hba_getLunInfo(qvtl_t *qvtl, wwn_t lpwwn, wwn_t rpwwn, uint16_t vf_id,
                   std::list<std::string> &resultLog, hbaLunInfo_t *lun);

// Writes the name of SCSI peripheral device type `type` into buf, cut to len.
void agt_get_device_name(int type, char *buf, size_t len);

// ---- Remote ports and targets ------------------------------------------------

// Appends the WWN text of every remote port of the logical port. 0; 1 for an
// unknown physical port or more than kAgtMaxRports remote ports; else the
// driver status (nothing appended then).
int hba_getAllRports(const std::string &pwwn, const std::string &lpwwn, uint16_t vf_id,
                     std::list<std::string> &rports);

// Fills *info with the remote port and, for a target, its identity, and
// replaces luns by its LUNs; steps below the remote port that fail only add
// their text to resultLog (which is emptied first). 1 for a null info or an
// unknown physical port; the driver status when the remote port cannot be
// read; else 0.
int hba_getRportAttrWithLuns(const std::string &pwwn, const std::string &lpwwn,
                             const std::string &rpwwn, uint16_t vf_id, hbaTargetInfo_t *info,
                             std::vector<hbaLunInfo_t> &luns, std::list<std::string> &resultLog);

// Replaces luns by the remote port's LUNs, without device names. 1 for an
// unknown physical port; the REPORT LUNS result when it fails (luns
// untouched); else 0.
int hba_getLunAttributes(const std::string &pwwn, const std::string &lpwwn,
                         const std::string &rpwwn, uint16_t vf_id, std::vector<hbaLunInfo_t> &luns);

// The target's vendor fields from LUN 0's INQUIRY and its SCSI address.
// Returns the INQUIRY's failure, else 0.
int hba_getTargetAttributes(qvtl_t *qvtl, wwn_t lpwwn, wwn_t rpwwn, uint16_t vf_id,
                            hbaTargetInfo_t *info);

// The SNIA attributes of a remote port from the driver's record.
void hba_copyPortAttrib(const qvt_rport_attr_t &attr, HBA_PORTATTRIBUTES &out);

// The management-object value of a remote-port state.
int getRportState(int state);

// Prints the WWN as lower-case "xx:..." and a newline; a diagnostic aid.
void print_pwwn(wwn_t wwn);

// ---- IO-latency profiles -----------------------------------------------------

// The LUNs from start to end (both LUN texts) by their 14-bit LUN numbers:
// one LUN unchanged when the texts name the same eight bytes (only with
// keepEqual), else at most 256 LUNs re-encoded from their numbers. Returns 0,
// or QVT_STATUS_FCPIM_LUN_RANGE_INVALID (luns untouched).
int agtLunRange(const std::string &start, const std::string &end, bool keepEqual,
                std::vector<lun_t> &luns);

// The WWN of a port text, or 0 (every port) for a text that is not a WWN.
wwn_t agtProfileWwn(const std::string &text);

// Parses a LUN text ("%02x%02x-..." of the eight bytes).
lun_t agtLunFromText(const std::string &text);

AGT_JSON_ENTRY_POINTS_BEGIN
// The 14-bit LUN number of a single-level LUN, from its first four bytes
// read as a little-endian word.
uint32_t getLunNumberRepresentation(uint32_t firstWord);

// Fills *info with the nexus's state text and its support flags. 1 for a
// null info or an unknown port; else the driver status.
int hba_getFcpimProperties(const std::string &pwwn, const std::string &lpwwn,
                           const std::string &rpwwn, uint16_t vf_id, hbaFcpimInfo_t *info);

// Applies `action` to every nexus the choices select (see the IO-profile
// entry points). Returns 0, or a code with errText set: -4 "Port Not Found",
// else the status text of the failing command.
int hba_setAdvIoProfile(qvtj_io_profile_conf_t action, std::string indexStr, std::string lport,
                        std::string rport, std::list<std::string> luns, std::string endLun,
                        std::string &errText);

// Stops the profile of one LUN (action 5) or clears the nexus (any other
// action). -4 unknown port, else the driver status.
int hba_clearAdvIoProfile(qvtj_io_profile_conf_t action, std::string indexStr, std::string lport,
                          std::string rport, std::string lun);

// Reads the measurements at `level` (0-3). errText is always set: the status
// text of the result. 1 for a null record or an unknown port.
int hba_getAdvancedIoData(std::string pwwn, std::string lpwwn, std::string rpwwn, std::string lun,
                          uint16_t vf_id, qvtj_io_profile_data_at_t level,
                          hbaAdvancedIoData_t *data, Json::Value &ioRows, std::string &errText);

// Resets the measurements at `level` (4-8); a port text that is not a WWN
// stands for every port. -4 unknown port, -1 a LUN without remote port, a
// level 7 without LUN or another level, 263 a bad range, else the driver
// status.
int hba_resetDataForAdvIoProf(std::string indexStr, std::string lport, std::string rport,
                              std::string lun, std::string endLun, qvtj_io_profile_data_at_t level);
AGT_JSON_ENTRY_POINTS_END

// One configured IO profile of a port.
typedef struct _hbaIoProfileEntry_s {
    std::string lportWwn;
    std::string rportWwn;
    bool hasLun;      // false for a profile of the whole nexus
    std::string lun;  // the LUN's text when hasLun
    bool active;      // the LUN's profile runs
} hbaIoProfileEntry_t;

// Appends one entry per configured profile of the port. 0, -4 unknown port,
// -5 no memory, else the driver status.
int hba_readAdvIoProfiles(const std::string &indexStr, std::vector<hbaIoProfileEntry_t> &profiles);

#endif
