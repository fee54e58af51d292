// Event registration of the agent library and the daemon's event callback.
// Registration with the adapter access library is not wired up yet: it
// registers nothing and replays nothing, and the stored callback is not
// called.
#ifndef AGENT_LIB_AGTLIBEVENT_H
#define AGENT_LIB_AGTLIBEVENT_H

#include "AgentCallbacks.h"

extern "C" {
// Stores the daemon's event callback, replacing any earlier one.
void registerEventProcessingCb(eventProcessingCallback *cb);
}

// The registered event callback, or null.
eventProcessingCallback *agtGetEventProcessingCb();

// Registers the event callbacks with the access library (replaying the
// driver's queued events unless dropOldEvents). Returns 0.
int hba_registerForEvents(bool dropOldEvents);

// Removes every registration.
void hba_deRegisterEvents();

#endif
