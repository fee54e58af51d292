// Event registration of the agent library: the registrations made with the
// adapter access library for every adapter, port, PCI function (IOC) and
// logical port, and the replay of the events the driver queued before the
// agent started. The callbacks the registrations name are in
// AgtLibEventCallbacks.h, the state both share in AgtLibEventState.h.
#ifndef AGENT_LIB_AGTLIBEVENT_H
#define AGENT_LIB_AGTLIBEVENT_H

#include <string>

#include "AgtLibEventCallbacks.h"
#include "AgtLibEventState.h"
#include "qvtl_types.h"

// Index strings, replay and registration; returns the last registration
// step's status (0 when all succeeded).
int hba_registerForEvents(bool dropOldEvents);
int hba_initEventIndex();                  // always 0
int hba_getOldEvents(bool dropOldEvents);  // always 0
int hba_registerForAdapterEvents();        // status of the last step
// Registers one function's events under the adapter serial `serial`;
// 0, or -1 when an argument is null.
int hba_registerEventsForIoc(qvtl_t *ioc, const char *serial);
// Registers an FC/FCoE function's logical-port events: the general
// registration (its new logical ports), then the logical-port, remote-port
// and nexus callbacks of each logical port it has now (at most 256), each
// mapped to the base port `pwwn`. Returns the status of the last
// access-library call, -1 for a null argument.
int hba_registerForLPortEvents(qvtl_t *ioc, const char *pwwn, uint32_t vfId);
// Removes every registration; the index maps stay.
void hba_deRegisterEvents();

// The index string of a function: its MAC text for an Ethernet function,
// else its port WWN text.
std::string agtIocIndexString(qvtl_t *ioc);

#endif
