// The state event registration (AgtLibEvent.h) and the event callbacks
// (AgtLibEventCallbacks.h) share: the registrations by category and key,
// the index maps the event JSON is built from, and the daemon's event
// callback.
//
// Registration, replay and deregistration run on the thread that registers
// for events, before the access library's event thread starts and after it
// was stopped; callbacks run on that event thread. So only one thread at a
// time touches the state below, which takes no lock.
#ifndef AGENT_LIB_AGTLIBEVENTSTATE_H
#define AGENT_LIB_AGTLIBEVENTSTATE_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "AgentCallbacks.h"
#include "qvtl_aen.h"

extern "C" {
// Stores the daemon's event callback, replacing any earlier one.
void registerEventProcessingCb(eventProcessingCallback *cb);
}

// The registered event callback, or null.
eventProcessingCallback *agtGetEventProcessingCb();

typedef struct hbaEventCategoryIndices_s {
    uint32_t min;  // first row of the category in the message table
    uint32_t max;  // last row
} hbaEventCategoryIndices_t;

typedef std::map<std::string, void *> WwnToEventCbPtrMap;
typedef std::vector<void *> EventCbPtrList;
typedef std::map<std::string, std::string> WwnToPortWwnMap;
typedef std::map<std::string, std::string> WwnToSerialNumMap;

constexpr int kEventCategories = QVT_AEN_MAX_CAT + 1;

struct AgtEventState {
    hbaEventCategoryIndices_t eventCatIndices[kEventCategories] = {};
    // Registrations of one object per category, by the category's key.
    WwnToEventCbPtrMap eventCbPtrMap[kEventCategories];
    // Registrations of no single object: the general adapter-add one (1)
    // and each FC/FCoE function's general logical-port one (3).
    EventCbPtrList eventCbPtrList[kEventCategories];
    WwnToPortWwnMap wwnToPortWwnMap;      // port index -> base port WWN
    WwnToSerialNumMap wwnToSerialNumMap;  // function index -> adapter serial
    bool bRegisterForEvents = false;      // adds and removes change registrations
};

// The process's event state.
AgtEventState &agtEventState();

#endif
