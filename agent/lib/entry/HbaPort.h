// JSON entry point of the physical port query.
#ifndef AGENT_LIB_HBAPORT_H
#define AGENT_LIB_HBAPORT_H

#include <json/json.h>

#include "AgtLibExport.h"

AGT_JSON_ENTRY_POINTS_BEGIN
// {"wwn": port WWN} or {"mac": port MAC} -> every attribute of the physical
// port, FC and Ethernet sides; or the error object of ErrorBadWwn (52),
// ErrorBadMac (56) or ErrorPort (1101: no such port, or its attributes could
// not be read).
Json::Value getPortByWwn(const Json::Value &request);
AGT_JSON_ENTRY_POINTS_END

#endif
