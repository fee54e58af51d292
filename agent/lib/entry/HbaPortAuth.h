// JSON entry points of FC-SP (DH-CHAP) port authentication.
#ifndef AGENT_LIB_HBAPORTAUTH_H
#define AGENT_LIB_HBAPORTAUTH_H

#include <json/json.h>

#include "AgtLibExport.h"

AGT_JSON_ENTRY_POINTS_BEGIN
// {"wwn"} -> {"algorithm", "group", "policyOn", "source", "chapSecretLen",
// "authStatus", "authErrStatus"} (never the secret); or the error object of
// ErrorBadWwn (52) or ErrorPortAuthGet (1105).
Json::Value getPortAuthentication(const Json::Value &request);
// {"pPortWwn", "portAuth": {"algorithm", "policyOn", "chapSecretLen",
// "chapSecret"}} -> {"status": 0}; or the error object of ErrorBadJsonObject
// (55), ErrorBadWwn (52), ErrorBadValue (50: a secret over 64 characters,
// nothing sent) or ErrorPortAuthSet (1104).
Json::Value setPortAuthentication(const Json::Value &request);
// {"pPortWwn"} -> {"status": 0}; or ErrorBadWwn (52) or ErrorPortAuthReset
// (1106).
Json::Value resetPortAuthentication(const Json::Value &request);
AGT_JSON_ENTRY_POINTS_END

#endif
