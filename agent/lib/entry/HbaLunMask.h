// JSON entry points of a port's LUN mask table and of clearing port logs.
#ifndef AGENT_LIB_HBALUNMASK_H
#define AGENT_LIB_HBALUNMASK_H

#include <json/json.h>

#include "AgtLibExport.h"

AGT_JSON_ENTRY_POINTS_BEGIN
// {"indexStr", "clearLunMaskData", "removedLunMaskData", "addedLunMaskData"}
// -> {"status": the first failing call's value, else 0}. The clear runs
// first, then the removals, then the additions, each in order. An entry
// whose WWN is malformed (52) or whose "lunNumber" is no LUN text (50) stops
// the walk there; what was done before stays done. Members of the wrong
// type give ErrorBadValue (50) before anything is sent.
Json::Value setLunMaskData(const Json::Value &request);
// {"indexStr"} -> array of {"lportWwn", "rportWwn", "lunNumber"}, null when
// none is in use; or the error object of ErrorBadWwn, ErrorBadMac, ErrorPort
// (1101: no such port) or ErrorFetchLUN (1402: the table query failed).
Json::Value getLunMaskData(const Json::Value &request);
// {"propArray": index texts} -> {"status": 0}; or ErrorBadWwn / ErrorBadMac
// for the first malformed text (the ports before it stay cleared), or
// ErrorClearPortLog (1119) with the "[...]" list of failed ports.
Json::Value clearLogsForPort(const Json::Value &request);
AGT_JSON_ENTRY_POINTS_END

#endif
