// JSON entry points of the FCoE function of a converged port: its
// attributes and enabling or disabling it.
#ifndef AGENT_LIB_CNAFCOEPORT_H
#define AGENT_LIB_CNAFCOEPORT_H

#include <json/json.h>

#include "AgtLibExport.h"

AGT_JSON_ENTRY_POINTS_BEGIN
// {"indexStr": FCoE MAC or port WWN} -> {"ifType": "-", "fcoePortData":
// {...}}; null for a port without FC or FCoE function; or the error object
// of ErrorBadMac (56), ErrorBadWwn (52) or ErrorPort (1101).
Json::Value getFcoeByPort(const Json::Value &request);
// {"indexStr", "propArray", "fcoePort": {"portStatus": bool}} ->
// {"status": 0}. Only a listed and present "portStatus" sends anything. Or
// the error object of ErrorBadMac, ErrorBadWwn, ErrorBadJsonObject (55),
// ErrorBadValue (50) or ErrorSetFcoePort (2504) with the "[...]" failure
// list ("[]" for an index that names no FC function).
Json::Value setFcoeByPort(const Json::Value &request);
AGT_JSON_ENTRY_POINTS_END

#endif
