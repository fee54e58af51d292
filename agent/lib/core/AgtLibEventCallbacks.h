// The event callbacks the agent registers with the adapter access library:
// each turns one driver event into the event JSON handed to the daemon's
// event callback, and the adapter and logical-port ones keep the
// registrations of added and removed objects up to date (through
// AgtLibEventRegistry.h). They run on the access library's event thread, or
// on the registering thread during the replay.
#ifndef AGENT_LIB_AGTLIBEVENTCALLBACKS_H
#define AGENT_LIB_AGTLIBEVENTCALLBACKS_H

#include <cstdint>
#include <ctime>

#include "qvtl_aen.h"

// Builds the event JSON of one event and hands it, as text, to the event
// callback when one is registered, once the thread holds no library lock
// (AgtLibEventOutbox.h). `data` is read as text up to its first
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
