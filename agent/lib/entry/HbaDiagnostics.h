// The diagnostics JSON entry points: transceiver data, D-port mode and
// results, the synchronous tests, and the test queue (request ids, posting,
// start, cancel, results). Each takes one request object and returns one
// JSON value; none lets an exception out.
#ifndef AGENT_LIB_HBADIAGNOSTICS_H
#define AGENT_LIB_HBADIAGNOSTICS_H

#include <json/json.h>

#include "AgtLibExport.h"

AGT_JSON_ENTRY_POINTS_BEGIN
// {"portWwn"} -> [{"temp", "biasCurrent", "txPower", "rxPower",
// "supplyVoltage1", "alarmWarning"}], or error 1710.
Json::Value getOpticsPOM(const Json::Value &request);
// {"indexStr"} -> the identification texts, or error 1711 (1712 for an
// unsupported transceiver).
Json::Value getOpticsSFP(const Json::Value &request);
// {"portWwn", "state"} -> {"status": 0}, or error 1 with the adapter's text.
Json::Value setDport(const Json::Value &request);
// {"portWwn"} -> the three reported sub-tests, or error 1713.
Json::Value getDPortTestResult(const Json::Value &request);

// One test run at once on the caller's thread; failures only show in
// "failed", "errorCode" and "output".
Json::Value diagLoopbackTest(const Json::Value &request);
Json::Value diagEthLoopbackTest(const Json::Value &request);
Json::Value diagMemoryTest(const Json::Value &request);
Json::Value diagPCILoopbackTest(const Json::Value &request);

// The next request id: distinct for concurrent callers, never 0.
int getRequestID(void);
// Null, or the error object (1701-1709).
Json::Value postDiagnostics(const Json::Value &request);
Json::Value startTests(const Json::Value &request);
Json::Value cancelTests(const Json::Value &request);
// The job's counters and the log entries not read before, or error 1703.
Json::Value getDiagnosticsResults(const Json::Value &request);
AGT_JSON_ENTRY_POINTS_END

#endif
