// JSON entry points of the CEE and LLDP data of a converged port and its CEE
// (LLDP) counters. Each takes {"mac"} and returns its result or the error
// object alone; nothing throws out of them.
#ifndef AGENT_LIB_CNAADAPTER_H
#define AGENT_LIB_CNAADAPTER_H

#include <json/json.h>

#include "AgtLibExport.h"

AGT_JSON_ENTRY_POINTS_BEGIN
// [one object of what the link partner advertised]; ErrorPort (1101) when no
// function has the MAC, else ErrorLldp (2208).
Json::Value getLldp(const Json::Value &request);
// The CEE state and the DCBX configurations; ErrorPort (1101) or ErrorCee
// (2209).
Json::Value getCee(const Json::Value &request);
// Counter rows; ErrorPort (1101) or ErrorFetchCeeStats (2210).
Json::Value getDynamicLldpStatistics(const Json::Value &request);
// {"status": 0}; ErrorResetLldpStats (2100).
Json::Value resetLldpStatistics(const Json::Value &request);
AGT_JSON_ENTRY_POINTS_END

#endif
