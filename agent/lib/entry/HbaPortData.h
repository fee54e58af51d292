// JSON entry points that read the settings of a port's PCI function, its
// advanced data and its boot-over-SAN configuration.
#ifndef AGENT_LIB_HBAPORTDATA_H
#define AGENT_LIB_HBAPORTDATA_H

#include <json/json.h>

#include "AgtLibExport.h"
#include "AgtLibPort.hpp"

// The members of a PCI function's FC settings (state, path TOV, coalescing,
// IO throttle, PCI function number) that the FC and FCoE port data share.
void hbaAddFunctionKeys(const vhbaPortInfo_t &fn, Json::Value &d);

AGT_JSON_ENTRY_POINTS_BEGIN
// {"wwn"} -> {"fcPortData": {...}}, or the error object of ErrorBadWwn (52)
// or ErrorPort (1101, any failure of the query).
Json::Value getFcByFcWwn(const Json::Value &request);
// {"indexStr"} -> {"queueDepth", "coalesce", "latency", "delay"}, or the
// error object of ErrorBadWwn, ErrorBadMac (56), ErrorPort (no such port) or
// ErrorFetchAdvPortData (1118).
Json::Value getAdvPortDataByPort(const Json::Value &request);
// {"indexStr"} -> the boot-over-SAN object ("remotePortLunArray" null when
// no LUN is listed), or the error object of ErrorBadWwn, ErrorBadMac,
// ErrorPort or ErrorBootOverSan (1116).
Json::Value getBootOverSanByPort(const Json::Value &request);
AGT_JSON_ENTRY_POINTS_END

#endif
