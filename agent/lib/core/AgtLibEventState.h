// The state event registration (AgtLibEvent.h) and the event callbacks
// (AgtLibEventCallbacks.h) share: the registrations by category and key,
// the index maps the event JSON is built from, and the daemon's event
// callback.
//
// Registration, replay and deregistration run on the threads of the start
// and end calls; callbacks run on the access library's event thread, and
// those of new and removed adapters and logical ports change registrations
// there. Each of them holds the state's lock (AgtEventRegistryHold) while it
// reads or changes the state below.
#ifndef AGENT_LIB_AGTLIBEVENTSTATE_H
#define AGENT_LIB_AGTLIBEVENTSTATE_H

#include <cstdint>
#include <map>
#include <mutex>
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
    // Guards every member below. Recursive: the replay runs callbacks on the
    // registering thread, which holds it already.
    std::recursive_mutex lock;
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

// Holds the event state's lock for a scope. It comes after the start and end
// calls' lock and before the inventory's (the library's lock order), and it
// is never held while the event thread is waited for.
class AgtEventRegistryHold {
public:
    AgtEventRegistryHold();
    ~AgtEventRegistryHold();
    AgtEventRegistryHold(const AgtEventRegistryHold &) = delete;
    AgtEventRegistryHold &operator=(const AgtEventRegistryHold &) = delete;
};

// Whether the calling thread holds the event state's lock.
bool agtEventRegistryHeld();

// The fork handler's part for this lock: taken before the fork, released in
// the parent after it; in the child (where the other threads are gone) made
// afresh, held as often as the forking thread held it.
void agtEventRegistryForkPrepare();
void agtEventRegistryForkParent();
void agtEventRegistryForkChild();

#endif
