// CEE and LLDP of a converged port in the port data layer: what the link
// partner advertised over LLDP, the CEE state and the partner's DCBX
// configuration, and the CEE counters.
#ifndef AGENT_LIB_AGTLIBPORTCEE_H
#define AGENT_LIB_AGTLIBPORTCEE_H

#include <string>
#include <vector>

#include <json/json.h>

#include "AgtLibPort.hpp"
#include "qvtl_cee.h"

// What one side advertised over LLDP; "--" stands for what it did not send.
typedef struct _cnaLldpInfo_s {
    char sysCap[256];  // capability texts joined by ", "
    char sysName[129];
    char sysDescr[129];
    char chassisName[129];
    char portId[129];
    char portDescr[129];
    int timeToLive;  // seconds
} cnaLldpInfo_t;

typedef struct _cnaCeePgroup_s {
    int pgId;
    int weightPercentage;
    char pfcStatusStr[12];  // "Enabled", "Disabled" or "Error"
} cnaCeePgroup_t;

typedef struct _cnaCeePriority_s {
    int pgId;
    int priority;
} cnaCeePriority_t;

// One DCBX configuration: eight priority groups, the group of each of the
// eight priorities, and the priorities that carry FCoE and iSCSI.
typedef struct _cnaCeeCfg_s {
    cnaCeePgroup_t ceePgroupList[8];
    cnaCeePriority_t ceePriorityList[8];
    std::vector<int> fcoePriorityTable;
    std::vector<int> iScsiPriorityTable;
} cnaCeeCfg_t;

// The CEE report of one port; the caller value-initialises it and sets
// mac_str.
typedef struct _cnaInfo_s {
    char ceeStatusStr[33];  // "Active" or "Inactive"
    char ceeStateStr[33];
    char errReason[128];  // only when CEE is not up
    wwn_str_t wwn_str;
    mac_str_t mac_str;
    cnaLldpInfo_t localLldp;  // not filled
    cnaLldpInfo_t remoteLldp;
    bool operCeeFlag;
    bool remoteLldpFlag;
    cnaCeeCfg_t operCeeCfg;  // the partner's, while CEE is up
    cnaCeeCfg_t remoteCeeCfg;
    char dcbx_version[16];  // "DCB" or "PreDCB"
    char lls_fcoe[64];
    bool ceeUp;
    signed char nwPriority;
    int ceeStatus;
} cnaInfo_t;

// Reads the CEE attributes of the port of info->mac_str: through its first
// FC or FCoE function, else the function with that MAC. Returns 0; -1 for a
// null record; -4 when nothing has the MAC; else the status of the read (the
// record then untouched).
int cna_getCeeAttributes(cnaInfo_t *info);

// The partner's LLDP record as texts. Without `advertiseFlag` every text is
// "--". The partner's texts are copied bounded (a value may fill its 128
// bytes without a NUL); a record of length 0 reads "--". `localFlag` has no
// effect; a null pointer makes it do nothing.
void convertLldpConf(const qvt_cee_lldp_cfg_t *src, cnaLldpInfo_t *dest, bool advertiseFlag,
                     bool localFlag);

// The IEEE 802.1AB name of one system-capability bit, "UNKNOWN" for others.
const char *lldp_cap_string(uint16_t bit);

// Fills `dest`'s groups and priorities from `cfg` and appends its FCoE and
// iSCSI priorities. Returns 0, or -1 when either pointer is null.
int cna_getCeePriorityInfo(const qvt_cee_dcbx_cfg_t *cfg, cnaCeeCfg_t *dest);

// The PFC state of group `pgId` into `out` (at most `len` bytes, terminated):
// "Disabled" when none of its priorities has PFC (or it has none), "Enabled"
// when all have, "Error" otherwise.
void cna_getPfcEnabledStr(const qvt_cee_dcbx_cfg_t *cfg, int pgId, char *out, unsigned len);

// Appends the CEE counters of the port of `mac` (the function with the MAC,
// else the port's first FC or FCoE function) to `out`. Returns 0, -4 or the
// status of the read (`out` then untouched).
int cna_getCeeStatistics(const char *mac, Json::Value &out);
// Clears them. Returns 0, -4 or the status.
int cna_resetCeeStatistics(const char *mac);

#endif
