// Event registration of the agent library: the registrations made with the
// adapter access library for every adapter, port, PCI function (IOC) and
// logical port, the replay of the events the driver queued before the
// agent started, and the event callbacks that turn each event into the
// event JSON handed to the daemon's event callback.
//
// Registration, replay and deregistration run on the thread that registers
// for events, before the access library's event thread starts and after it
// was stopped; callbacks run on that event thread. So only one thread at a
// time touches the state below, which takes no lock.
#ifndef AGENT_LIB_AGTLIBEVENT_H
#define AGENT_LIB_AGTLIBEVENT_H

#include <cstdint>
#include <ctime>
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

// Builds the event JSON of one event and hands it, as text, to the event
// callback when one is registered. `data` is read as text up to its first
// zero byte within `dataSize` bytes; it must hold a zero byte or
// `dataSize` readable bytes.
void adapter_eventDispatch(uint32_t category, uint32_t event, uint32_t severity, time_t time,
                           const char *portIndex, const char *message, const char *eventName,
                           const void *data, int dataSize);

// The category callbacks registered with the access library. The adapter
// callback's user data is null for the general registration and the
// replay, and the adapter for an adapter's own registration, which leaves
// add events to the general one.
void hba_AdapterEventCallback(void *userData, qvt_adapter_aen_event_t event,
                              qvt_adapter_aen_data_t *data, qvt_timeval_t tv);
void hba_PPortEventCallback(void *userData, qvt_port_aen_event_t event, qvt_port_aen_data_t *data,
                            qvt_timeval_t tv);
void hba_LPortEventCallback(void *userData, qvt_lport_aen_event_t event, qvt_lport_aen_data_t *data,
                            qvt_timeval_t tv);
void hba_RPortEventCallback(void *userData, qvt_rport_aen_event_t event, qvt_rport_aen_data_t *data,
                            qvt_timeval_t tv);
void hba_ITNEventCallback(void *userData, qvt_itnim_aen_event_t event, qvt_itnim_aen_data_t *data,
                          qvt_timeval_t tv);
void hba_AuditEventCallback(void *userData, qvt_audit_aen_event_t event, qvt_audit_aen_data_t *data,
                            qvt_timeval_t tv);
void hba_IocEventCallback(void *userData, qvt_ioc_aen_event_t event, qvt_ioc_aen_data_t *data,
                          qvt_timeval_t tv);
void cna_EthPortEventCallback(void *userData, qvt_ethport_aen_event_t event,
                              qvt_ethport_aen_data_t *data, qvt_timeval_t tv);

// Hands one entry to its category's callback with no user data (replay);
// entries of other categories are skipped.
void agtReplayEvent(qvt_aen_entry_t &entry);

#endif
