// Statistics of the port data layer: the physical port's link counters (as
// dynamic-statistics rows and as the plain SNIA record), and the fabric,
// QoS, FCoE, virtual-port and logical-port counters, with their resets.
//
// Every read appends {"id", "name", "value"} rows to a caller-owned array; a
// read that fails before its first rows leaves the array untouched, one that
// fails later keeps what it appended. Results: 0, -1 for a null argument,
// -4 when no port matches, else the access library's status.
#ifndef AGENT_LIB_AGTLIBPORTSTATS_H
#define AGENT_LIB_AGTLIBPORTSTATS_H

#include <cstdint>
#include <ctime>  // hbaapi.h uses struct tm without including it
#include <string>

#include <hbaapi.h>
#include <json/json.h>

#include "AgtLibPort.hpp"
#include "qvt_lport_records.h"
#include "qvtl_stats_nvpair.h"
#include "qvtl_types.h"

// Link counters beside the SNIA port statistics.
typedef struct _hbaPortStatisticsExtra_s {
    uint64_t bad_os_count;
    uint64_t undersized_frm;
    uint64_t oversized_frm;
    uint64_t bad_eof_frm;
    uint64_t err_enc_out;
} hbaPortStatisticsExtra_t;

// The plain statistics of one port; the caller zeroes it and sets wwn_str or
// (taking precedence when not empty) mac_str.
typedef struct _hbaPortStats_s {
    wwn_str_t wwn_str;
    mac_str_t mac_str;
    uint32_t index;  // not used by the data layer
    HBA_PORTSTATISTICS std_attribs;
    hbaPortStatisticsExtra_t portstats_extra;
} hbaPortStats_t;

extern "C" {

// ---- Physical port

// The FC counters (FC function) or Ethernet counters (any other) of the port
// the index string names (MAC first, Ethernet function as fallback).
int hba_getDynamicPortStatistics(std::string indexStr, Json::Value &rows);
// Fills the record from the dynamic rows by counter id; -1 for a null
// record. On failure the record stays as given.
int hba_getPortStatistics(hbaPortStats_t *stats);
int hba_resetPortStatistics(const char *indexStr);

// ---- Fabric, QoS, FCoE

int hba_getFabricStatistics(char *portWwn, uint16_t vfId, Json::Value &rows);
int hba_resetStatisticsForFabric(char *portWwn, uint16_t vfId);
int hba_getQosStatistics(char *portWwn, Json::Value &rows);
int hba_resetStatisticsForQos(char *portWwn);
int cna_getFcoeStatistics(const char *indexStr, Json::Value &rows);
int cna_resetFcoeStatistics(const char *indexStr);

}  // extern "C"

// ---- Virtual and logical ports of virtual fabric vfId

int hba_getVportStats(const char *pwwn, const char *vpwwn, uint16_t vfId, Json::Value &rows);
// The logical port's counters, then (when readable) its IO counters and the
// throughput row; a failed IO read still answers 0.
int hba_getLportStats(const char *pwwn, const char *lpwwn, uint16_t vfId, Json::Value &rows);
int hba_resetVportStatistics(const char *pwwn, uint16_t vfId, const char *vpwwn);
int hba_resetLportStatistics(const char *pwwn, uint16_t vfId, const char *lpwwn);

#endif
