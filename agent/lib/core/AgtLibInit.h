// Start and stop of the agent library: the entry points the daemon calls in
// its start-up sequence, and the stop-server callback. The start and end
// calls may be made from any thread, event callbacks included; one that
// could only wait for ever is refused instead (AgtLibLifecycle.h says when):
// it does nothing, logs why, and answers -1 or the error object of code 1
// with the reason.
#ifndef AGENT_LIB_AGTLIBINIT_H
#define AGENT_LIB_AGTLIBINIT_H

#include <json/json.h>

#include "AgentCallbacks.h"
#include "AgtLibExport.h"

extern "C" {
void updateStopAgentServerFn(fnHandlerForApp *cb);
// Stops events and empties the inventory; 0 (-1 when refused).
int free_hba_lib(void);
}

AGT_JSON_ENTRY_POINTS_BEGIN
// request {"appId": n}: builds the inventory; result {"result": status}.
Json::Value init_hba_lib(const Json::Value &request);
// Does nothing; result {"result": 0}.
Json::Value init_for_agent(const Json::Value &request);
// request {"dropOldEvents": bool}: registers for events and starts their
// delivery; result {"result": status of the start}.
Json::Value register_for_events(const Json::Value &request);
// Stops delivery and removes the registrations; {"status": 0}, or null when
// events were not registered.
Json::Value unregister_for_events(const Json::Value &request);
AGT_JSON_ENTRY_POINTS_END

// The registered stop-server callback, or null.
fnHandlerForApp *agtGetStopAgentServer();

// The application id of the last start.
int agtGetAppId();

#endif
