// Event registration and replay.
#include "AgtLibEvent.h"

#include <atomic>
#include <cstring>
#include <new>

#include "AgtLibCommon.h"
#include "AgtLibEventMessages.h"
#include "AgtLibEventRegistry.h"
#include "AgtLibLog.h"
#include "AgtLibResult.h"
#include "qvtl_adapter.h"
#include "qvtl_discovery.h"
#include "qvtl_ioc.h"
#include "qvtl_lport.h"
#include "qvtl_port_ioc.h"

namespace {

// Set on the daemon's start-up thread, read later by the event thread.
std::atomic<eventProcessingCallback *> eventCb{nullptr};

// The replay's buffer: room for 1024 entries (the access library returns
// at most 64 per call).
constexpr int kReplayEntries = 1024;

// At most this many logical ports of one function are registered at start.
constexpr int kMaxLportsPerFunction = 256;

// The serial number of an adapter as text: at most its 12 bytes; empty when
// its first byte is not 7-bit ASCII.
std::string adapterSerial(qvtl_adapter_t *adapter)
{
    char serial[13] = {};
    qvtl_adapter_get_serial_num(adapter, serial);
    serial[12] = '\0';
    // The cast matters where char is signed: such a byte would otherwise be negative and never
    // compare above 0x7F.
    if (static_cast<unsigned char>(serial[0]) > 0x7F)
        return std::string();
    return serial;
}

// Calls `fn` for every function of every adapter, in discovery order.
template <class Fn>
void forEachIoc(Fn fn)
{
    // Adapter ids count from 1, while ports and functions below count from 0. An adapter, port or
    // function that cannot be opened is skipped, and the walk goes on.
    for (int id = 1; id <= qvtl_adapter_get_count(); id++) {
        int ports = qvtl_adapter_get_port_count(id);
        qvtl_adapter_t *adapter = qvtl_adapter_get_by_idx(id);
        if (!adapter)
            continue;
        for (int p = 0; p < ports; p++) {
            qvtl_port_t *port = qvtl_adapter_get_port(adapter, p);
            if (!port)
                continue;
            for (int i = 0; i < qvtl_port_get_ioc_count(port); i++)
                if (qvtl_t *ioc = qvtl_port_get_ioc(port, i))
                    fn(ioc);
        }
    }
}

}  // namespace

// Unregisters a handle of `category`; results are not used.
void agtUnregisterHandle(int category, void *h)
{
    // Handles are stored as void pointers, so the category is the one record of their real type.
    // It must be the category the handle was registered under, or the cast yields a pointer of the
    // wrong type.
    switch (category) {
    case QVT_AEN_CAT_ADAPTER:
        qvtl_adapter_aen_unregister(static_cast<qvtl_adapter_aen_cbhandle_t *>(h));
        break;
    case QVT_AEN_CAT_PORT:
        qvtl_port_aen_unregister(static_cast<qvtl_port_aen_cbhandle_t *>(h));
        break;
    case QVT_AEN_CAT_LPORT:
        qvtl_lport_aen_unregister(static_cast<qvtl_lport_aen_cbhandle_t *>(h));
        break;
    case QVT_AEN_CAT_RPORT:
        qvtl_rport_aen_unregister(static_cast<qvtl_rport_aen_cbhandle_t *>(h));
        break;
    case QVT_AEN_CAT_ITNIM:
        qvtl_itnim_aen_unregister(static_cast<qvtl_itnim_aen_cbhandle_t *>(h));
        break;
    case QVT_AEN_CAT_AUDIT:
        qvtl_audit_aen_unregister(static_cast<qvtl_audit_aen_cbhandle_t *>(h));
        break;
    case QVT_AEN_CAT_IOC:
        qvtl_ioc_aen_unregister(static_cast<qvtl_ioc_aen_cbhandle_t *>(h));
        break;
    case QVT_AEN_CAT_ETHPORT:
        qvtl_ethport_aen_unregister(static_cast<qvtl_ethport_aen_cbhandle_t *>(h));
        break;
    default:
        break;
    }
}

// The object is made on first use, which the language makes thread-safe, and is never deleted, so
// a callback that runs late still finds a live lock and live maps.
AgtEventState &agtEventState()
{
    static AgtEventState *state = new AgtEventState();  // callbacks may run at exit
    return *state;
}

namespace {
thread_local int registryHolds = 0;  // what the calling thread holds of the state's lock
}  // namespace

// The lock is recursive, so a function that holds it may call another that takes its own hold, as
// hba_registerForEvents does. The counter is raised only once the lock is owned.
AgtEventRegistryHold::AgtEventRegistryHold()
{
    agtEventState().lock.lock();
    ++registryHolds;
}

AgtEventRegistryHold::~AgtEventRegistryHold()
{
    --registryHolds;
    agtEventState().lock.unlock();
}

// Answers for the calling thread alone. The lock taken by agtEventRegistryForkPrepare is not
// counted.
bool agtEventRegistryHeld()
{
    return registryHolds > 0;
}

// Taking the lock before the fork makes sure no other thread is halfway through changing the maps
// when memory is copied. Parent and child then each undo this one lock in their own way. It
// bypasses AgtEventRegistryHold so that registryHolds keeps the depth from before the fork.
void agtEventRegistryForkPrepare()
{
    agtEventState().lock.lock();
}

void agtEventRegistryForkParent()
{
    agtEventState().lock.unlock();
}

void agtEventRegistryForkChild()
{
    // The copy may be held by a thread the child does not have: a new lock
    // in its place (the old one is not destroyed, only its storage reused).
    std::recursive_mutex &lock = agtEventState().lock;
    new (&lock) std::recursive_mutex();
    // Restores the depth the forking thread had before the prepare step. If it had one hold, the
    // old lock stood at depth two; the parent unlocks once and is back at one, and the child locks
    // its new lock once. The hold's destructor can then unlock in both processes.
    for (int i = 0; i < registryHolds; i++)
        lock.lock();
}

extern "C" void registerEventProcessingCb(eventProcessingCallback *cb)
{
    // The release store pairs with the acquire load in agtGetEventProcessingCb, so a thread that
    // sees the pointer also sees what was written before it was set.
    eventCb.store(cb, std::memory_order_release);
}

eventProcessingCallback *agtGetEventProcessingCb()
{
    return eventCb.load(std::memory_order_acquire);
}

// The text is the key of a function in the serial number map and in the keyed registrations, so it
// has to come out the same on each call. Ethernet functions are known by their MAC, the others by
// their port WWN.
std::string agtIocIndexString(qvtl_t *ioc)
{
    char text[32] = {};
    if (qvtl_ioc_get_ioc_type(ioc) == QVT_IOC_TYPE_LL)
        mac_to_str(qvtl_ioc_get_mac(ioc), text, sizeof text);
    else
        wwn_to_str(qvtl_ioc_get_pwwn(ioc), text, sizeof text);
    return text;
}

// The order counts: the category index is built first, queued events are replayed next, and live
// callbacks are registered last. One hold spans all three steps, so no other holder of the
// registry lock gets in between them. The result is that of the registration step.
int hba_registerForEvents(bool dropOldEvents)
{
    AgtEventRegistryHold hold;
    AGT_LOG(AGT_LOG_TRACE, "hba_registerForEvents: dropOldEvents = %d", dropOldEvents ? 1 : 0);
    hba_initEventIndex();
    hba_getOldEvents(dropOldEvents);
    return hba_registerForAdapterEvents();
}

// Finds the first and last row of each category in the message table. The table must keep the rows
// of a category together, because min is set anew whenever a run starts. Running it again gives
// the same index.
int hba_initEventIndex()
{
    AgtEventRegistryHold hold;
    hbaEventCategoryIndices_t *idx = agtEventState().eventCatIndices;
    // A row with message id 0 ends the table early; the row count is the upper limit.
    for (uint32_t row = 0; row < (uint32_t)kAenMessageRows && qvtl_aen_msg_array[row].msg_id;
         row++) {
        // Bits 16 to 23 of a message id carry its category, so 0x00030005 belongs to category 3.
        // Values outside the index array are skipped, as they would write past its end.
        uint32_t category = (qvtl_aen_msg_array[row].msg_id >> 16) & 0xFF;
        if (category >= (uint32_t)kEventCategories)
            continue;
        bool startsRun =
            row == 0 || ((qvtl_aen_msg_array[row - 1].msg_id >> 16) & 0xFF) != category;
        if (startsRun)
            idx[category].min = row;
        idx[category].max = row;
    }
    return 0;
}

// Feeds a stored entry through the same callbacks that live events use, so both take one path. The
// category decides which member of aen_data is read and which enum the type is cast to. The first
// argument is null, so the callbacks must cope without an object there, and the entry's own time
// is passed on. Unknown categories are ignored.
void agtReplayEvent(qvt_aen_entry_t &e)
{
    qvt_aen_data_t &d = e.aen_data;
    switch (e.aen_category) {
    case QVT_AEN_CAT_ADAPTER:
        hba_AdapterEventCallback(nullptr, (qvt_adapter_aen_event_t)e.aen_type, &d.adapter,
                                 e.aen_tv);
        break;
    case QVT_AEN_CAT_PORT:
        hba_PPortEventCallback(nullptr, (qvt_port_aen_event_t)e.aen_type, &d.port, e.aen_tv);
        break;
    case QVT_AEN_CAT_LPORT:
        hba_LPortEventCallback(nullptr, (qvt_lport_aen_event_t)e.aen_type, &d.lport, e.aen_tv);
        break;
    case QVT_AEN_CAT_RPORT:
        hba_RPortEventCallback(nullptr, (qvt_rport_aen_event_t)e.aen_type, &d.rport, e.aen_tv);
        break;
    case QVT_AEN_CAT_ITNIM:
        hba_ITNEventCallback(nullptr, (qvt_itnim_aen_event_t)e.aen_type, &d.itnim, e.aen_tv);
        break;
    case QVT_AEN_CAT_AUDIT:
        hba_AuditEventCallback(nullptr, (qvt_audit_aen_event_t)e.aen_type, &d.audit, e.aen_tv);
        break;
    case QVT_AEN_CAT_IOC:
        hba_IocEventCallback(nullptr, (qvt_ioc_aen_event_t)e.aen_type, &d.ioc, e.aen_tv);
        break;
    case QVT_AEN_CAT_ETHPORT:
        cna_EthPortEventCallback(nullptr, (qvt_ethport_aen_event_t)e.aen_type, &d.ethport,
                                 e.aen_tv);
        break;
    default:
        break;
    }
}

int hba_getOldEvents(bool dropOldEvents)
{
    AgtEventRegistryHold hold;
    AgtEventState &s = agtEventState();
    // The flag is down for the whole replay and goes up after the last function, so code that
    // reads it can tell replayed events from live ones.
    s.bRegisterForEvents = false;
    std::vector<qvt_aen_entry_t> entries(kReplayEntries);
    forEachIoc([&](qvtl_t *ioc) {
        // The count is both input and output: it goes in as the room in the buffer and comes back
        // as the number of entries. It has to be set again for each function, or a short answer
        // from one would limit the next.
        int count = kReplayEntries;
        qvt_status_t st = qvtl_aen_get_events(ioc, entries.data(), &count, qvt_aen_app_vlt);
        if (st != QVT_STATUS_OK) {
            AGT_LOG(AGT_LOG_TRACE,
                    "Returned error from qvtl_aen_get_events.Continue with other IOCs");
            // Leaves the lambda only, so the walk goes on with the next function.
            return;
        }
        AGT_LOG(AGT_LOG_TRACE, "hba_getOldEvents: %d queued events", count);
        // Dropping still fetches the entries; they are just not handed to the callbacks.
        if (dropOldEvents)
            return;
        // The second bound keeps the index inside the buffer whatever count the library reports.
        for (int i = 0; i < count && i < kReplayEntries; i++)
            agtReplayEvent(entries[i]);
    });
    s.bRegisterForEvents = true;
    return 0;
}

// Registers from the top down: one general adapter registration, then each adapter under its
// serial number, then each of its functions. It may be called again, since the general one is made
// only while its list is empty and the others go through agtRegisterKeyed with a fixed key.
int hba_registerForAdapterEvents()
{
    AgtEventRegistryHold hold;
    AgtEventState &s = agtEventState();
    if (s.eventCbPtrList[QVT_AEN_CAT_ADAPTER].empty()) {
        // Registered with no adapter and before the count is read, so it is in place even when
        // there is no adapter yet. Without it nothing else is tried.
        qvtl_adapter_aen_cbhandle_t *general = nullptr;
        qvt_status_t st = qvtl_adapter_aen_register(nullptr, hba_AdapterEventCallback, nullptr,
                                                    &general, kAgtPlainForm);
        if (st != QVT_STATUS_OK) {
            AGT_LOG(AGT_LOG_TRACE, "Returned error from qvtl_adapter_aen_register");
            return (int)st;
        }
        s.eventCbPtrList[QVT_AEN_CAT_ADAPTER].push_back(general);
    }
    int count = qvtl_adapter_get_count();
    if (count == 0) {
        AGT_LOG(AGT_LOG_TRACE, "Returned - No QVT Adapters found.");
        return 0;
    }
    int status = 0;
    for (int id = 1; id <= count; id++) {
        qvtl_adapter_t *adapter = qvtl_adapter_get_by_idx(id);
        if (!adapter) {
            AGT_LOG(AGT_LOG_TRACE,
                    "Unable to open handle for Adapter id = %d. Continue with other adapters.", id);
            continue;
        }
        std::string serial = adapterSerial(adapter);
        qvt_status_t st = agtRegisterKeyed<qvtl_adapter_aen_cbhandle_t>(
            QVT_AEN_CAT_ADAPTER, serial, nullptr, [&](qvtl_adapter_aen_cbhandle_t **h) {
                return qvtl_adapter_aen_register(adapter, hba_AdapterEventCallback, adapter, h,
                                                 kAgtPlainForm);
            });
        if (st != QVT_STATUS_OK) {
            AGT_LOG(AGT_LOG_TRACE, "Couldnt register for adapter events. Continue");
            status = (int)st;
            // The functions of an adapter whose own registration failed are left out as well.
            continue;
        }
        int ports = qvtl_adapter_get_port_count(id);
        for (int p = 0; p < ports; p++) {
            qvtl_port_t *port = qvtl_adapter_get_port(adapter, p);
            if (!port)
                continue;
            for (int i = 0; i < qvtl_port_get_ioc_count(port); i++) {
                qvtl_t *ioc = qvtl_port_get_ioc(port, i);
                if (!ioc) {
                    AGT_LOG(AGT_LOG_ERROR, "Error: qvtl_port_get_ioc failed ioc %d/%d", p, i);
                    continue;
                }
                status = hba_registerEventsForIoc(ioc, serial.c_str());
            }
        }
    }
    return status;
}

// Registers the classes of one function: IOC, then Ethernet port or logical ports by type, then
// port and audit. The classes do not depend on each other, so a failure is logged and the next one
// is tried. For non-null arguments the result is 0, whatever the single registrations returned.
int hba_registerEventsForIoc(qvtl_t *ioc, const char *serial)
{
    if (!ioc || !serial)
        return AGT_LIB_INVALID_INPUT_ERROR;
    AgtEventRegistryHold hold;
    AgtEventState &s = agtEventState();
    const bool ethernet = qvtl_ioc_get_ioc_type(ioc) == QVT_IOC_TYPE_LL;
    const std::string index = agtIocIndexString(ioc);
    // Entered before any registration below, so the serial number can already be looked up when
    // the first callback of this function arrives.
    s.wwnToSerialNumMap[index] = serial;

    qvt_status_t st = agtRegisterKeyed<qvtl_ioc_aen_cbhandle_t>(
        QVT_AEN_CAT_IOC, index, index.c_str(), [&](qvtl_ioc_aen_cbhandle_t **h) {
            return qvtl_ioc_aen_register(ioc, hba_IocEventCallback, ioc, h);
        });
    if (st != QVT_STATUS_OK)
        AGT_LOG(AGT_LOG_TRACE, "Unable to register for IOC events.Continue..");

    if (ethernet) {
        qvt_ethport_aen_data_t eth{};
        eth.mac = qvtl_ioc_get_mac(ioc);
        st = agtRegisterKeyed<qvtl_ethport_aen_cbhandle_t>(
            QVT_AEN_CAT_ETHPORT, index, index.c_str(), [&](qvtl_ethport_aen_cbhandle_t **h) {
                return qvtl_ethport_aen_register(ioc, cna_EthPortEventCallback, ioc, &eth, h);
            });
        if (st != QVT_STATUS_OK)
            AGT_LOG(AGT_LOG_TRACE, "Unable to register for Eth PORT events. status: %x", st);
    } else {
        // Fibre Channel functions have logical ports in place of an Ethernet port; they are
        // registered on virtual fabric 0.
        hba_registerForLPortEvents(ioc, index.c_str(), 0);
    }

    // The filter starts out zeroed and names the port in one member only, the MAC or the port WWN,
    // matching the function's type.
    qvt_port_aen_data_t port{};
    if (ethernet)
        port.mac = qvtl_ioc_get_mac(ioc);
    else
        port.pwwn = qvtl_ioc_get_pwwn(ioc);
    st = agtRegisterKeyed<qvtl_port_aen_cbhandle_t>(
        QVT_AEN_CAT_PORT, index, index.c_str(), [&](qvtl_port_aen_cbhandle_t **h) {
            return qvtl_port_aen_register(ioc, hba_PPortEventCallback, ioc, &port, h);
        });
    if (st != QVT_STATUS_OK)
        AGT_LOG(AGT_LOG_TRACE, "Unable to register for PORT events..Continue");

    qvt_audit_aen_data_t audit{};
    audit.pwwn = qvtl_ioc_get_pwwn(ioc);
    st = agtRegisterKeyed<qvtl_audit_aen_cbhandle_t>(
        QVT_AEN_CAT_AUDIT, index, nullptr, [&](qvtl_audit_aen_cbhandle_t **h) {
            return qvtl_audit_aen_register(ioc, hba_AuditEventCallback, ioc, &audit, h);
        });
    if (st != QVT_STATUS_OK)
        AGT_LOG(AGT_LOG_TRACE, "Unable to register for AUDIT events.");
    return 0;
}

namespace {

// Registers one class of a logical port's callbacks, `reg` (filter data
// naming `lpwwn`, out handle -> status), under `lpText`; logs `failText`
// with the status when that fails.
template <class Handle, class Data, class Register>
qvt_status_t registerLportClass(int category, wwn_t lpwwn, const std::string &lpText,
                                const std::string &basePort, const char *failText, Register reg)
{
    // All other filter members stay zero, so the logical port's WWN is the one value set in it.
    // The filter lives on this stack frame and is passed to the library during the call.
    Data filter{};
    filter.lpwwn = lpwwn;
    qvt_status_t st = agtRegisterKeyed<Handle>(category, lpText, basePort.c_str(),
                                               [&](Handle **h) { return reg(&filter, h); });
    if (st != QVT_STATUS_OK)
        AGT_LOG(AGT_LOG_TRACE, failText, (int)st);
    return st;
}

}  // namespace

qvt_status_t agtRegisterLogicalPort(qvtl_t *ioc, wwn_t lpwwn, const std::string &lpText,
                                    const std::string &basePort, const AgtLportRegisterTexts &texts)
{
    // The three classes are registered one after the other whatever the earlier ones returned.
    // Failures of the first two are only logged, and the caller gets the status of the ITNIM
    // registration. All three use the logical port's text as key, in the map of their own
    // category.
    AgtEventRegistryHold hold;
    registerLportClass<qvtl_lport_aen_cbhandle_t, qvt_lport_aen_data_t>(
        QVT_AEN_CAT_LPORT, lpwwn, lpText, basePort, texts.lport,
        [&](qvt_lport_aen_data_t *d, qvtl_lport_aen_cbhandle_t **h) {
            return qvtl_lport_aen_register(ioc, hba_LPortEventCallback, nullptr, d, h,
                                           kAgtPlainForm);
        });
    registerLportClass<qvtl_rport_aen_cbhandle_t, qvt_rport_aen_data_t>(
        QVT_AEN_CAT_RPORT, lpwwn, lpText, basePort, texts.rport,
        [&](qvt_rport_aen_data_t *d, qvtl_rport_aen_cbhandle_t **h) {
            return qvtl_rport_aen_register(ioc, hba_RPortEventCallback, nullptr, d, h);
        });
    return registerLportClass<qvtl_itnim_aen_cbhandle_t, qvt_itnim_aen_data_t>(
        QVT_AEN_CAT_ITNIM, lpwwn, lpText, basePort, texts.itnim,
        [&](qvt_itnim_aen_data_t *d, qvtl_itnim_aen_cbhandle_t **h) {
            return qvtl_itnim_aen_register(ioc, hba_ITNEventCallback, nullptr, d, h, kAgtPlainForm);
        });
}

// Makes the function's general registration if it is not there yet, then registers each logical
// port that exists now. Doing it in this order leaves no gap: a port created while the list is
// being read is reported through the general registration. A port seen both ways arrives at the
// same key.
int hba_registerForLPortEvents(qvtl_t *ioc, const char *pwwn, uint32_t vfId)
{
    if (!ioc || !pwwn)
        return AGT_LIB_INVALID_INPUT_ERROR;
    AgtEventRegistryHold hold;
    // The general registration receives the function's logical-port-new
    // events, which register each new logical port; one per function.
    EventCbPtrList &general = agtEventState().eventCbPtrList[QVT_AEN_CAT_LPORT];
    bool haveGeneral = false;
    // The list is shared by all functions, so testing for an empty one, as is done for adapters,
    // would not do. The handle's own function pointer tells whose it is.
    for (void *h : general)
        haveGeneral = haveGeneral || static_cast<qvtl_lport_aen_cbhandle_t *>(h)->qvtl == ioc;
    qvt_status_t st = QVT_STATUS_OK;
    if (!haveGeneral) {
        // A zeroed filter names no logical port, which is what makes this registration general.
        qvt_lport_aen_data_t none{};
        qvtl_lport_aen_cbhandle_t *h = nullptr;
        st = qvtl_lport_aen_register(ioc, hba_LPortEventCallback, ioc, &none, &h, kAgtPlainForm);
        if (st == QVT_STATUS_OK)
            general.push_back(h);
    }

    // The logical ports present now (the base port's own among them).
    const uint16_t vf = (uint16_t)vfId;
    std::vector<wwn_t> lports(kMaxLportsPerFunction);
    // Goes in as the room in the list and comes back as the number of ports. When the list cannot
    // be read the call ends here, and the general registration stays in place.
    int count = kMaxLportsPerFunction;
    st = qvtl_fabric_get_lports(ioc, vf, lports.data(), &count);
    if (st != QVT_STATUS_OK) {
        AGT_LOG(AGT_LOG_TRACE, "returned failure after qvtl_fabric_get_lports");
        return (int)st;
    }
    AGT_LOG(AGT_LOG_TRACE, "hba_registerForLPortEvents: %d logical ports of %s", count, pwwn);
    static const AgtLportRegisterTexts kTexts = {
        "Unable to register for lport events. Continue.",
        "Unable to register for rport events. Continue.",
        "Unable to register for itnim events. Continue.",
    };
    for (int i = 0; i < count && i < kMaxLportsPerFunction; i++) {
        qvt_lport_attr_t attr{};
        st = qvtl_lport_get_attr(ioc, vf, lports[(size_t)i], &attr);
        if (st != QVT_STATUS_OK) {
            AGT_LOG(AGT_LOG_TRACE, "returned failure after qvtl_lport_get_attr.");
            // Ends the walk: the remaining ports are not registered, while those done so far keep
            // their handles.
            return (int)st;
        }
        char lpText[32] = {};
        // The key is made from the WWN in the attributes just read, the same value that goes into
        // the filter, so key and filter cannot disagree.
        wwn_to_str(attr.port_cfg.pwwn, lpText, sizeof lpText);
        st = agtRegisterLogicalPort(ioc, attr.port_cfg.pwwn, lpText, pwwn, kTexts);
    }
    return (int)st;
}

// Undoes both kinds of registration: the keyed handles in the maps and the general ones in the
// lists. Emptying the containers also lets a later hba_registerForAdapterEvents start afresh,
// since it tests for an empty list. The serial number map and the category index are left alone.
void hba_deRegisterEvents()
{
    AgtEventRegistryHold hold;
    AgtEventState &s = agtEventState();
    const int order[] = {QVT_AEN_CAT_ADAPTER, QVT_AEN_CAT_PORT,   QVT_AEN_CAT_LPORT,
                         QVT_AEN_CAT_RPORT,   QVT_AEN_CAT_ITNIM,  QVT_AEN_CAT_AUDIT,
                         QVT_AEN_CAT_IOC,     QVT_AEN_CAT_ETHPORT};
    for (int category : order) {
        // The handles must be given back before the containers are cleared, because clearing drops
        // the pointers that unregistering needs. A handle left in a container after this would be
        // unregistered a second time by the next call.
        for (auto &entry : s.eventCbPtrMap[category])
            agtUnregisterHandle(category, entry.second);
        s.eventCbPtrMap[category].clear();
        for (void *h : s.eventCbPtrList[category])
            agtUnregisterHandle(category, h);
        s.eventCbPtrList[category].clear();
    }
}
