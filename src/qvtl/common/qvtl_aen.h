#ifndef QVTL_AEN_H
#define QVTL_AEN_H

// Event delivery of the adapter access library. A caller registers a
// callback for one event class and one object; one library thread receives
// the drivers' events from the kernel's SCSI transport netlink socket and
// calls every matching callback, one at a time. Queued events of one
// function are fetched with qvtl_aen_get_events.
//
// A callback runs on the event thread; the data it is given lives only for
// the call. Callbacks may register and unregister in any class.

#include <pthread.h>
#include <sys/socket.h>

#include <cstddef>
#include <cstdint>

#include "qvt_aen_records.h"
#include "qvt_status.h"
#include "qvtl_types.h"

// Flag bits of a registration.
#define QVTL_AEN_FLAG_SNIA 0x1u         // call in the SNIA HBA API form
#define QVTL_AEN_FLAG_DELIVERED 0x4u    // set by the library during one delivery
#define QVTL_AEN_FLAG_IN_DELIVERY 0x8u  // registered before the running delivery began

// Plain callback forms: user data, event number, the class's data record
// (valid during the call only), time stamp.
typedef void (*qvtl_adapter_aen_cbfn_t)(void *userData, qvt_adapter_aen_event_t event,
                                        qvt_adapter_aen_data_t *data, qvt_timeval_t tv);
typedef void (*qvtl_port_aen_cbfn_t)(void *userData, qvt_port_aen_event_t event,
                                     qvt_port_aen_data_t *data, qvt_timeval_t tv);
typedef void (*qvtl_lport_aen_cbfn_t)(void *userData, qvt_lport_aen_event_t event,
                                      qvt_lport_aen_data_t *data, qvt_timeval_t tv);
typedef void (*qvtl_rport_aen_cbfn_t)(void *userData, qvt_rport_aen_event_t event,
                                      qvt_rport_aen_data_t *data, qvt_timeval_t tv);
typedef void (*qvtl_itnim_aen_cbfn_t)(void *userData, qvt_itnim_aen_event_t event,
                                      qvt_itnim_aen_data_t *data, qvt_timeval_t tv);
typedef void (*qvtl_audit_aen_cbfn_t)(void *userData, qvt_audit_aen_event_t event,
                                      qvt_audit_aen_data_t *data, qvt_timeval_t tv);
typedef void (*qvtl_ioc_aen_cbfn_t)(void *userData, qvt_ioc_aen_event_t event,
                                    qvt_ioc_aen_data_t *data, qvt_timeval_t tv);
typedef void (*qvtl_ethport_aen_cbfn_t)(void *userData, qvt_ethport_aen_event_t event,
                                        qvt_ethport_aen_data_t *data, qvt_timeval_t tv);

// SNIA forms, selected by QVTL_AEN_FLAG_SNIA; passed cast to the plain type.
typedef void (*qvtl_adapter_aen_snia_cbfn_t)(void *userData, wwn_t pwwn, uint32_t code);
typedef void (*qvtl_lport_aen_snia_cbfn_t)(void *userData, wwn_t lpwwn, uint32_t code,
                                           uint32_t fc_address);
typedef void (*qvtl_itnim_aen_snia_cbfn_t)(void *userData, wwn_t lpwwn, wwn_t rpwwn, uint32_t code);

// Registration records: allocated at registration, freed at unregistration;
// the caller keeps a pointer as its registration handle.
typedef struct qvtl_adapter_aen_cbhandle_s {
    void *userData;
    qvtl_adapter_aen_cbfn_t cbfn;
    qvt_adapter_aen_data_t data;  // serial_num: the adapter filtered on
    wwn_t pwwn;                   // port WWN of the adapter's first function
    int fd;                       // that function's descriptor; -1 without adapter
    uint32_t flags;
    // Made without adapter: receives every adapter's add event. Kept apart
    // from `fd`, since an FC function's handle carries no descriptor.
    int any_adapter;
    struct qvtl_adapter_aen_cbhandle_s *next;
} qvtl_adapter_aen_cbhandle_t;

#define QVTL_AEN_CLASS_RECORD(cls)                                                                 \
    typedef struct qvtl_##cls##_aen_cbhandle_s {                                                   \
        void *userData;                                                                            \
        qvtl_##cls##_aen_cbfn_t cbfn;                                                              \
        qvt_##cls##_aen_data_t data;                                                               \
        qvtl_t *qvtl;                                                                              \
        uint32_t flags;                                                                            \
        int fd;                                                                                    \
        int16_t inst; /* the function's instance; -1 matches nothing */                            \
        struct qvtl_##cls##_aen_cbhandle_s *next;                                                  \
    } qvtl_##cls##_aen_cbhandle_t;
QVTL_AEN_CLASS_RECORD(port)
QVTL_AEN_CLASS_RECORD(lport)
QVTL_AEN_CLASS_RECORD(rport)
QVTL_AEN_CLASS_RECORD(itnim)
QVTL_AEN_CLASS_RECORD(audit)
QVTL_AEN_CLASS_RECORD(ethport)
#undef QVTL_AEN_CLASS_RECORD

typedef struct qvtl_ioc_aen_cbhandle_s {
    void *userData;
    int idx;
    qvtl_t *qvtl;
    qvtl_ioc_aen_cbfn_t cbfn;
    qvt_ioc_aen_data_t data;
    uint32_t flags;
    int fd;
    int16_t inst;
    // Ethernet function: the instance counts among the Ethernet driver's
    // functions, which overlap the FC driver's numbers.
    int ethernet;
    struct qvtl_ioc_aen_cbhandle_s *next;
} qvtl_ioc_aen_cbhandle_t;

// ---- Thread and fetch -----------------------------------------------------

// Starts the event thread, unless the application id is 0 or a thread is
// already running (then nothing is started). Returns 0, or the error number
// of the thread creation. A thread still running when the process ends or
// the library is unloaded is stopped as by qvtl_aen_exit, so a client that
// never stops it still exits normally.
qvt_status_t qvtl_aen_init(void);

// A stopped event thread that may not have ended yet.
typedef struct qvtl_aen_stopped_s {
    pthread_t thread;
    void *pin;      // the library held loaded for the thread
    bool joinable;  // false: none ran, or it was the caller's own
} qvtl_aen_stopped_t;

// Stops event delivery without waiting: wakes the running thread and tells
// it to end; it is no longer the library's, so a start from here on starts
// another. Registrations stay. A caller that holds locks of its own lets
// them go before it waits with qvtl_aen_join, since a callback still
// running on the stopped thread may take them (to load or free the library
// again). From a callback the calling thread is the one stopped: it ends
// once its callback returns and nothing is left to wait for.
qvtl_aen_stopped_t qvtl_aen_stop(void);

// Waits for the thread that qvtl_aen_stop stopped to end, holding no lock
// of this library, then lets the library go; no callback of that thread
// runs once it returns. Nothing when there is nothing to wait for.
void qvtl_aen_join(qvtl_aen_stopped_t stopped);

// qvtl_aen_stop, then qvtl_aen_join. Does nothing when no thread runs. The
// end of the process stops a running thread the same way but waits a
// bounded time for one inside a callback, then leaves it.
void qvtl_aen_exit(void);

// Whether no event thread of this library runs: none delivering, and none
// stopped from its own callback still on its way out. False on an event
// thread itself.
bool qvtl_aen_idle(void);

// Fetches up to *count (at most 64) queued entries of the function `qvtl`
// for `app`. On success *count holds the number returned and that many
// entries are in `events`. Returns QVT_STATUS_ENOMEM, the transport's status
// (nothing written) or the driver's status (*count set; entries only with
// status 0); QVT_STATUS_EINVAL for null arguments.
qvt_status_t qvtl_aen_get_events(qvtl_t *qvtl, qvt_aen_entry_t *events, int *count,
                                 qvt_aen_app_t app);

// The SNIA HBA API event code of an event; 0 when it has none.
uint32_t qvtl_snia_event_convert(qvt_aen_category_t category, uint32_t event);

// Hands bytes / 64 consecutive entries to the class delivery functions.
void qvtl_aen_handling(int bytes, qvt_aen_entry_t *entries);

// Reads one received netlink message: accepts it only from the kernel (port
// id 0), with the lengths of the vendor event holding a whole entry and our
// vendor id; then copies the entry into *out and returns true. False, with
// *out untouched, for anything else.
bool qvtl_aen_accept_message(const uint8_t *msg, size_t len, const struct sockaddr *from,
                             socklen_t fromlen, qvt_aen_entry_t *out);

// ---- Registration families ------------------------------------------------
// Register: 0 with *out set, QVT_STATUS_ENOMEM (nothing registered) or
// QVT_STATUS_EINVAL for a null out handle or callback. Unregister: 0, or
// QVT_STATUS_FAILED for a handle not registered. Delivery: calls each
// matching registration once; 0 (the SNIA logical-port form may end a
// delivery with QVT_STATUS_FAILED when no function has the instance).

qvt_status_t qvtl_adapter_aen_register(qvtl_adapter_t *adapter, qvtl_adapter_aen_cbfn_t cbfn,
                                       void *userData, qvtl_adapter_aen_cbhandle_t **out,
                                       uint32_t flags);
qvt_status_t qvtl_adapter_aen_unregister(qvtl_adapter_aen_cbhandle_t *handle);
qvt_status_t qvtl_adapter_event(qvt_adapter_aen_data_t *data, qvt_adapter_aen_event_t event,
                                qvt_timeval_t tv);

qvt_status_t qvtl_port_aen_register(qvtl_t *qvtl, qvtl_port_aen_cbfn_t cbfn, void *userData,
                                    qvt_port_aen_data_t *data, qvtl_port_aen_cbhandle_t **out);
qvt_status_t qvtl_port_aen_unregister(qvtl_port_aen_cbhandle_t *handle);
qvt_status_t qvtl_port_event(uint16_t inst, qvt_port_aen_data_t *data, qvt_port_aen_event_t event,
                             qvt_timeval_t tv);

qvt_status_t qvtl_lport_aen_register(qvtl_t *qvtl, qvtl_lport_aen_cbfn_t cbfn, void *userData,
                                     qvt_lport_aen_data_t *data, qvtl_lport_aen_cbhandle_t **out,
                                     uint32_t flags);
qvt_status_t qvtl_lport_aen_unregister(qvtl_lport_aen_cbhandle_t *handle);
qvt_status_t qvtl_lport_event(uint16_t inst, qvt_lport_aen_data_t *data,
                              qvt_lport_aen_event_t event, qvt_timeval_t tv);

qvt_status_t qvtl_rport_aen_register(qvtl_t *qvtl, qvtl_rport_aen_cbfn_t cbfn, void *userData,
                                     qvt_rport_aen_data_t *data, qvtl_rport_aen_cbhandle_t **out);
qvt_status_t qvtl_rport_aen_unregister(qvtl_rport_aen_cbhandle_t *handle);
qvt_status_t qvtl_rport_event(uint16_t inst, qvt_rport_aen_data_t *data,
                              qvt_rport_aen_event_t event, qvt_timeval_t tv);

qvt_status_t qvtl_itnim_aen_register(qvtl_t *qvtl, qvtl_itnim_aen_cbfn_t cbfn, void *userData,
                                     qvt_itnim_aen_data_t *data, qvtl_itnim_aen_cbhandle_t **out,
                                     uint32_t flags);
qvt_status_t qvtl_itnim_aen_unregister(qvtl_itnim_aen_cbhandle_t *handle);
qvt_status_t qvtl_itnim_event(uint16_t inst, qvt_itnim_aen_data_t *data,
                              qvt_itnim_aen_event_t event, qvt_timeval_t tv);

qvt_status_t qvtl_audit_aen_register(qvtl_t *qvtl, qvtl_audit_aen_cbfn_t cbfn, void *userData,
                                     qvt_audit_aen_data_t *data, qvtl_audit_aen_cbhandle_t **out);
qvt_status_t qvtl_audit_aen_unregister(qvtl_audit_aen_cbhandle_t *handle);
qvt_status_t qvtl_audit_event(uint16_t inst, qvt_audit_aen_data_t *data,
                              qvt_audit_aen_event_t event, qvt_timeval_t tv);

qvt_status_t qvtl_ioc_aen_register(qvtl_t *qvtl, qvtl_ioc_aen_cbfn_t cbfn, void *userData,
                                   qvtl_ioc_aen_cbhandle_t **out);
qvt_status_t qvtl_ioc_aen_unregister(qvtl_ioc_aen_cbhandle_t *handle);
qvt_status_t qvtl_ioc_event(uint16_t inst, qvt_ioc_aen_data_t *data, qvt_ioc_aen_event_t event,
                            qvt_timeval_t tv);

qvt_status_t qvtl_ethport_aen_register(qvtl_t *qvtl, qvtl_ethport_aen_cbfn_t cbfn, void *userData,
                                       qvt_ethport_aen_data_t *data,
                                       qvtl_ethport_aen_cbhandle_t **out);
qvt_status_t qvtl_ethport_aen_unregister(qvtl_ethport_aen_cbhandle_t *handle);
qvt_status_t qvtl_ethport_event(uint16_t inst, qvt_ethport_aen_data_t *data,
                                qvt_ethport_aen_event_t event, qvt_timeval_t tv);

#endif  // QVTL_AEN_H
