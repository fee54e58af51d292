// Statistics below a logical port: per remote port, per initiator-target
// nexus (ITN), the remote port's own link error counters (asked of it over
// FC pass-through), and the FCP initiator module of the whole function.
// Reads append {"id", "name", "value"} rows; rows already appended stay when
// a later read fails.
#ifndef AGENT_LIB_AGTLIBTARGETSTATS_H
#define AGENT_LIB_AGTLIBTARGETSTATS_H

#include <cstdint>
#include <string>

#include <json/json.h>

#include "AgtLibExport.h"

AGT_EXPORTS_BEGIN

// The remote port's counters: 0, 1 for an unknown physical port, else the
// status (nothing appended).
int hba_getRPortStatistics(const char *pwwn, const char *lpwwn, const char *rpwwn, uint16_t vfId,
                           Json::Value &rows);
// The ITN counters, then (when readable) its IO counters and the throughput
// row: 0 (also when the IO read fails), 1 for an unknown physical port, else
// the status of the ITN counter read.
int hba_getFcpimStatistics(const char *pwwn, const char *lpwwn, const char *rpwwn, uint16_t vfId,
                           Json::Value &rows);
// -4 for an unknown physical port, else the reset's status.
int hba_resetRportStatistics(const char *pwwn, uint16_t vfId, const char *lpwwn, const char *rpwwn);
int hba_resetFcpimStatistics(const char *pwwn, uint16_t vfId, const char *lpwwn, const char *rpwwn);
// The remote port's link error status (FC functions only): 0, 1 for an
// unknown port or one that is not FC (nothing asked), else the status.
int adapter_getRemoteLinkStats(const char *pwwn, const char *lpwwn, const char *rpwwn,
                               Json::Value &rows);

AGT_EXPORTS_END

#endif
