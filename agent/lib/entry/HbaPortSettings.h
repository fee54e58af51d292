// JSON entry points that change the settings of an FC or FCoE port, of its
// PCI function (vHBA), and its alias.
#ifndef AGENT_LIB_HBAPORTSETTINGS_H
#define AGENT_LIB_HBAPORTSETTINGS_H

#include <json/json.h>

#include "AgtLibExport.h"

AGT_JSON_ENTRY_POINTS_BEGIN
// {"indexStr", "port": values, "propArray": names} -> {"status": 0}; or the
// error object of ErrorBadWwn (52), ErrorBadMac (56), ErrorBadJsonObject
// (55), ErrorBadJsonArray (54), ErrorBadValue (50: a member of the wrong
// type, a boot LUN that is no LUN text, over four boot LUNs) before anything
// is sent, or ErrorPortSet (1102) with the "[...]" list of failed properties
// (the others stay applied).
Json::Value setPortByWwn(const Json::Value &request);
// {"portWwn", "fcPortData", "paramsConfigured"} -> {"status": 0}, or the
// error object of ErrorBadWwn, ErrorBadJsonObject, ErrorBadValue or
// ErrorSetvHBA (2603).
Json::Value setFcByFcWwn(const Json::Value &request);
// The same by {"portMac", "fcoePortData", "paramsConfigured"}; the IO
// throttle is not taken. ErrorBadMac for a bad MAC.
Json::Value setFcoeByFcoeMac(const Json::Value &request);
// {"wwn": WWN or MAC, "alias"} -> {"status": 0}, or the error object of
// ErrorBadWwn, ErrorBadMac, ErrorBadValue (an alias over 63 characters or
// with control characters, '"' or ';', nothing sent) or ErrorPortAliasSet
// (1115).
Json::Value setPortAlias(const Json::Value &request);
AGT_JSON_ENTRY_POINTS_END

#endif
