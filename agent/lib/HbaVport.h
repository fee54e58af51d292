// JSON entry points of the logical and NPIV virtual ports of a physical
// port (virtual fabric 0).
#ifndef AGENT_LIB_HBAVPORT_H
#define AGENT_LIB_HBAVPORT_H

#include <json/json.h>

#include "AgtLibExport.h"
#include "AgtLibPort.hpp"

AGT_JSON_ENTRY_POINTS_BEGIN
// {"pPortWwn", "lPortWwn"} -> the logical port object, or the error object
// of ErrorBadWwn (52) or ErrorPort (1101).
Json::Value getVPort(const Json::Value &request);
// {"wwn"} -> array of logical port objects (null when there is none), or
// the error object of ErrorBadWwn or ErrorPort.
Json::Value getAllVPorts(const Json::Value &request);
// {"pwwn", "vwwn", "nwwn" (may be empty), "vfId", "symbolicName"} ->
// {"status": 0}, or the error object of ErrorBadWwn, ErrorBadValue (50: a
// symbolic name over 127 characters or holding NUL; nothing sent) or
// ErrorVportCreate (1202) with the reason appended (a name the
// configuration file cannot hold: control characters, '"', ';' or ',' give
// the text of QVT_STATUS_EINVAL, nothing sent).
Json::Value createVport(const Json::Value &request);
// {"pwwn", "vfId", "vportArray"} -> {"status": 0} when every entry was
// deleted; else ErrorVportDelete (1203) with "[<entry>| <reason>,...]"; a
// malformed entry is listed and skipped, the others are still deleted.
Json::Value deleteVport(const Json::Value &request);
AGT_JSON_ENTRY_POINTS_END

// Writes the logical port object of `vPort` into `npivs`.
void qvtj_fillVportInfo(const vPortInfo_t &vPort, Json::Value &npivs);

#endif
