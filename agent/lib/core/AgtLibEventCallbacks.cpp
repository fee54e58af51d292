// Event callbacks: each driver event becomes one event JSON object for the
// daemon; adapter add and remove and logical-port new and delete also change
// the registrations.
#include "AgtLibEventCallbacks.h"

#include <json/json.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "AgtLibCommon.h"
#include "AgtLibEventMessages.h"
#include "AgtLibEventRegistry.h"
#include "AgtLibLog.h"
#include "AgtLibLookup.h"
#include "AgtLibResult.h"
#include "AgtLibSupportSave.h"
#include "qvtl_discovery.h"
#include "qvtl_ioc.h"
#include "qvtl_state_names.h"

namespace {

// The size includes the terminating zero, so a formatted message is cut at 255 characters.
constexpr size_t kMessageBytes = 256;
// Bounds the event name twice: in EventText::name and again in adapter_eventDispatch, which takes
// names from any caller. Both leave at most 39 characters.
constexpr size_t kNameBytes = 40;

// The text doubles as a key of the index maps and the registration maps, so code that fills or
// searches them must produce the same form.
std::string wwnText(wwn_t wwn)
{
    char text[32] = {};
    wwn_to_str(wwn, text, sizeof text);
    return text;
}

std::string macText(const mac_t &mac)
{
    char text[32] = {};
    mac_to_str(mac, text, sizeof text);
    return text;
}

// One event being turned into JSON: its row, once found, and the texts.
struct EventText {
    // Also the index into eventCatIndices, so it must be one of the category numbers that table
    // covers.
    uint32_t category;
    uint32_t event;
    // Taken when the object is built, so slow work between construction and dispatch does not
    // shift the reported time.
    time_t time = ::time(nullptr);
    // Stays null when the event table has no row for the event. The event is still dispatched
    // then, with severity 0 and an empty message and name.
    const qvt_log_msgdef_t *row = nullptr;
    char message[kMessageBytes] = {};
    char name[kNameBytes] = {};

    EventText(uint32_t c, uint32_t e) : category(c), event(e)
    {
        // Rows are keyed by category << 16 | event: a number above 16 bits
        // would name another event's row, whose message takes other
        // arguments than the caller formats it with.
        if (e > 0xFFFF)
            return;
        const hbaEventCategoryIndices_t &idx = agtEventState().eventCatIndices[c];
        // Category 2 with event 5 gives 0x20005. An event of 0x10005 would have given 0x30005, the
        // id of event 5 in category 3.
        const uint32_t id = c << 16 | e;
        // Both ends of the category's range are included: min 10 and max 14 visit rows 10 to 14. A
        // max of 0 means the category has no rows, and the bound on kAenMessageRows keeps the scan
        // inside the array.
        for (uint32_t r = idx.min; idx.max && r <= idx.max && r < (uint32_t)kAenMessageRows; r++)
            if (qvtl_aen_msg_array[r].msg_id == id)
                row = &qvtl_aen_msg_array[r];
        if (row)
            snprintf(name, sizeof name, "%s", row->msg_value);
    }

    // Formats the row's message with the arguments given. The message is a
    // constant of the access library's event table, never outside text; a
    // row without arguments is formatted too, so that its "%%" reads "%".
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-security"
    template <class... Args>
    void format(Args... args)
    {
        // The arguments must match the row's conversions in number, order and type, which the
        // compiler cannot check here. That is why each callback picks its arguments by event, and
        // why an event it has no arguments for keeps an empty message.
        if (row)
            snprintf(message, sizeof message, row->message, args...);
    }
#pragma GCC diagnostic pop

    void dispatch(const std::string &index, const void *data, int size) const
    {
        adapter_eventDispatch(category, event, row ? row->severity : 0, time, index.c_str(),
                              message, name, data, size);
    }
};

// The text of a record up to its first zero byte, never past the record.
std::string recordText(const void *data, int size)
{
    // A negative size has to be turned away here, because the cast to size_t below would make it a
    // huge length.
    if (!data || size <= 0)
        return std::string();
    const char *p = static_cast<const char *>(data);
    // strnlen stops at the record's end, so a field that fills all its bytes without a zero byte
    // is still read correctly.
    return std::string(p, strnlen(p, (size_t)size));
}

// The port index of a port or audit event: an Ethernet function's MAC when
// the registration's function is one, else the event's WWN.
std::string portIndex(void *userData, wwn_t pwwn)
{
    auto *ioc = static_cast<qvtl_t *>(userData);
    // The replay passes no user data, so a replayed event is indexed by its WWN even when it came
    // from an Ethernet function.
    if (ioc && qvtl_ioc_get_ioc_type(ioc) == QVT_IOC_TYPE_LL)
        return macText(qvtl_ioc_get_mac(ioc));
    return wwnText(pwwn);
}

// Compares the whole value, not single bits: 2 gives "Target", while 3 gives null. On null the
// caller leaves the message empty but still sends the event.
const char *roleText(int16_t roles)
{
    switch (roles) {
    case 1:
        return "Initiator";
    case 2:
        return "Target";
    case 4:
        return "IPOverFC";
    default:
        return nullptr;
    }
}

// Registers the logical port, remote-port and nexus callbacks of the new
// logical port `lpwwn` on the function with base port `ppwwn`.
void registerNewLogicalPort(const std::string &ppwwn, const std::string &lpwwn, wwn_t lp)
{
    // The function is looked up by its base port because the logical-port callback ignores its
    // user data. When none is found, just the registration is skipped; the event itself has
    // already been dispatched.
    qvtl_t *ioc = get_qvtl_handler_by_pwwn(ppwwn.c_str());
    if (!ioc) {
        AGT_LOG(AGT_LOG_TRACE, "qvtl_handle is NULL. Didnt register for events");
        return;
    }
    static const AgtLportRegisterTexts kTexts = {
        "Error from qvtl_lport_aen_register - on  QVT_LPORT_AEN_NEW event",
        "Unable to register for RPORT events. status:%d",
        "Unable to register for ITNexus events. status:%d",
    };
    agtRegisterLogicalPort(ioc, lp, lpwwn, ppwwn, kTexts);
}

// Unregisters what `key` holds in `category`, if anything.
void unregisterKey(int category, const std::string &key)
{
    WwnToEventCbPtrMap &map = agtEventState().eventCbPtrMap[category];
    auto it = map.find(key);
    if (it == map.end())
        return;
    // The handle must be released before the erase, since erasing the entry invalidates the
    // iterator that leads to it.
    agtUnregisterHandle(category, it->second);
    map.erase(it);
}

}  // namespace

void adapter_eventDispatch(uint32_t category, uint32_t event, uint32_t severity, time_t time,
                           const char *portIndex, const char *message, const char *eventName,
                           const void *data, int dataSize)
{
    // Locals are destroyed in reverse order, so the hold ends first and the outbox after it.
    // Swapping the two declarations would hand the text over while the registry is still held.
    AgtEventOutbox outbox(false);  // hands the text over after the hold below
    AgtEventRegistryHold hold;
    const AgtEventState &s = agtEventState();
    Json::Value ev(Json::objectValue);
    ev["eventCategory"] = category;
    ev["eventId"] = event;
    ev["eventSeverity"] = severity;
    char timeText[16];
    snprintf(timeText, sizeof timeText, "%ld", (long)time);
    ev["eventTime"] = timeText;
    const std::string index = portIndex ? portIndex : "";
    ev["portIndexString"] = index;
    // The serial is found in two steps: index to base port, then base port to adapter serial. An
    // index missing from the first map reports its base port as "Unknown".
    auto base = s.wwnToPortWwnMap.find(index);
    std::string basePort = base != s.wwnToPortWwnMap.end() ? base->second : "Unknown";
    // The shortened text is also the key for the serial lookup below, so keys of wwnToSerialNumMap
    // must not be longer than 23 characters to be found.
    basePort = basePort.substr(0, 23);
    ev["basePortWWN"] = basePort;
    auto serial = s.wwnToSerialNumMap.find(basePort);
    ev["adapterSerialNum"] = serial != s.wwnToSerialNumMap.end() ? serial->second : "Unknown";
    ev["eventMsg"] = message ? message : "";
    ev["eventIdValue"] = std::string(eventName ? eventName : "").substr(0, kNameBytes - 1);
    ev["eventData"] = recordText(data, dataSize);
    // This is the size the caller passed, not the length of the text in "eventData", which may end
    // earlier at a zero byte.
    ev["eventDataSize"] = dataSize;
    // Without a registered callback the event is dropped here, but the calling category callback
    // still goes on to update registrations.
    eventProcessingCallback *cb = agtGetEventProcessingCb();
    if (!cb)
        return;
    agtEventOutboxPost(Json::StyledWriter().write(ev));
}

void hba_AdapterEventCallback(void *userData, qvt_adapter_aen_event_t event,
                              qvt_adapter_aen_data_t *data, qvt_timeval_t)
{
    // Lives until the callback returns, so it covers both the dispatch and the registration
    // changes after it.
    AgtEventCallbackHold hold;
    if (!data)
        return;
    // An add event reaches both the general registration (no user data) and
    // the adapter's own one (its adapter as user data); only the general
    // one reports it, so the event is told once.
    if (userData && event == QVT_ADAPTER_AEN_ADD)
        return;
    EventText t(QVT_AEN_CAT_ADAPTER, (uint32_t)event);
    // The serial may fill its whole field without a terminating zero, so it is read with the
    // field's size as the limit. It is later the key of the adapter's registration.
    const std::string serial = recordText(data->serial_num, sizeof data->serial_num);
    const std::string index = wwnText(data->pwwn);
    if (event == QVT_ADAPTER_AEN_ADD)
        t.format(serial.c_str(), index.c_str());
    else if (event == QVT_ADAPTER_AEN_REMOVE)
        t.format(serial.c_str());
    // "eventData" is the serial alone, also when it fills its 12 bytes.
    char serialText[sizeof data->serial_num + 1] = {};
    // The serial is at most as long as the field and the buffer has one byte more, already zero,
    // so the copy stays terminated.
    memcpy(serialText, serial.data(), serial.size());
    // The size given is that of the whole record, larger than the buffer, yet the read ends at the
    // terminating zero. "eventDataSize" thus reports the record's size.
    t.dispatch(index, serialText, (int)sizeof *data);

    AgtEventState &s = agtEventState();
    // With registration switched off, events are still reported but the set of registrations is
    // left alone.
    if (!s.bRegisterForEvents)
        return;
    if (event == QVT_ADAPTER_AEN_ADD) {
        qvtl_adapter_t *adapter = qvtl_adapter_get_by_str(serial.c_str());
        if (!adapter)
            return;
        // Stored under the serial, the same key the remove branch uses. The adapter goes along as
        // user data, which is how the check at the top recognizes this registration's own add
        // events and leaves them out.
        qvt_status_t st = agtRegisterKeyed<qvtl_adapter_aen_cbhandle_t>(
            QVT_AEN_CAT_ADAPTER, serial, nullptr, [&](qvtl_adapter_aen_cbhandle_t **h) {
                return qvtl_adapter_aen_register(adapter, hba_AdapterEventCallback, adapter, h,
                                                 kAgtPlainForm);
            });
        if (st != QVT_STATUS_OK)
            AGT_LOG(AGT_LOG_TRACE,
                    "Error from qvtl_adapter_aen_register - on  QVT_ADAPTER_AEN_ADD event");
    } else if (event == QVT_ADAPTER_AEN_REMOVE) {
        // A remove event delivered a second time finds no entry under the serial and changes
        // nothing.
        unregisterKey(QVT_AEN_CAT_ADAPTER, serial);
    }
}

void hba_PPortEventCallback(void *userData, qvt_port_aen_event_t event, qvt_port_aen_data_t *data,
                            qvt_timeval_t)
{
    AgtEventCallbackHold hold;
    if (!data)
        return;
    EventText t(QVT_AEN_CAT_PORT, (uint32_t)event);
    const std::string index = portIndex(userData, data->pwwn);
    switch (event) {
    case QVT_PORT_AEN_RLIR:
        t.format();
        break;
    case QVT_PORT_AEN_SFP_POM: {
        // Slot 0 is a filler so that the level can index directly: level 2 gives "Amber". A level
        // outside 1 to 3 leaves the message empty, and the event is still sent.
        const char *levels[] = {nullptr, "Green", "Amber", "Red"};
        if (data->level >= 1 && data->level <= 3)
            t.format(levels[data->level], index.c_str());
        break;
    }
    case QVT_PORT_AEN_FABRIC_NAME_CHANGE:
        // The temporary string lives until the end of this statement, so its pointer stays valid
        // while format runs.
        t.format(index.c_str(), wwnText(data->fwwn).c_str());
        break;
    default:
        t.format(index.c_str());
        break;
    }
    t.dispatch(index, data, (int)sizeof *data);
}

void hba_LPortEventCallback(void *, qvt_lport_aen_event_t event, qvt_lport_aen_data_t *data,
                            qvt_timeval_t)
{
    AgtEventCallbackHold hold;
    if (!data) {
        AGT_LOG(AGT_LOG_ERROR, "data is NULL");
        return;
    }
    EventText t(QVT_AEN_CAT_LPORT, (uint32_t)event);
    const std::string index = wwnText(data->lpwwn);
    const std::string ppwwn = wwnText(data->ppwwn);
    if (const char *role = roleText(data->roles))
        t.format(index.c_str(), role);
    // The event carries its own base port.
    agtEventState().wwnToPortWwnMap[index] = ppwwn;
    // Must follow the map write above, because the dispatch looks the index up there. In the other
    // order, the first event of a new logical port would miss its base port.
    t.dispatch(index, data, (int)sizeof *data);

    if (!agtEventState().bRegisterForEvents)
        return;
    if (event == QVT_LPORT_AEN_NEW) {
        registerNewLogicalPort(ppwwn, index, data->lpwwn);
    } else if (event == QVT_LPORT_AEN_DELETE) {
        // All three registrations of a logical port share its WWN as key. The entry in
        // wwnToPortWwnMap is kept, so later events for this port still find their base port.
        for (int category : {QVT_AEN_CAT_LPORT, QVT_AEN_CAT_RPORT, QVT_AEN_CAT_ITNIM})
            unregisterKey(category, index);
    }
}

void hba_RPortEventCallback(void *, qvt_rport_aen_event_t event, qvt_rport_aen_data_t *data,
                            qvt_timeval_t)
{
    AgtEventCallbackHold hold;
    if (!data)
        return;
    EventText t(QVT_AEN_CAT_RPORT, (uint32_t)event);
    // The index is the local logical port, which leads to the base port and serial. The remote
    // port appears just in the message.
    const std::string index = wwnText(data->lpwwn);
    const std::string rport = wwnText(data->rpwwn);
    switch (event) {
    case QVT_RPORT_AEN_ONLINE:
    case QVT_RPORT_AEN_OFFLINE:
    case QVT_RPORT_AEN_DISCONNECT:
        t.format(rport.c_str(), index.c_str());
        break;
    case QVT_RPORT_AEN_QOS_PRIO: {
        uint8_t prio = data->priv.qos.qos_priority;
        // Fallback for a priority above 3: a value of 7 is logged and the event still goes out
        // with this text, while 2 uses priorityString[2].
        const char *text = priorityString[0];
        if (prio > 3)
            AGT_LOG(AGT_LOG_ERROR,
                    "Unexpected value for priority : LPWWN=%s, RPWWN=%s, Priority=%d.",
                    index.c_str(), rport.c_str(), prio);
        else
            text = priorityString[prio];
        t.format(text, rport.c_str(), index.c_str());
        break;
    }
    case QVT_RPORT_AEN_QOS_FLOWID:
        t.format((int)data->priv.qos.qos_flow_id, rport.c_str(), index.c_str());
        break;
    default:
        // Other events keep an empty message but still carry the name and severity of their row,
        // if one was found.
        break;
    }
    t.dispatch(index, data, (int)sizeof *data);
}

void hba_ITNEventCallback(void *, qvt_itnim_aen_event_t event, qvt_itnim_aen_data_t *data,
                          qvt_timeval_t)
{
    AgtEventCallbackHold hold;
    if (!data)
        return;
    EventText t(QVT_AEN_CAT_ITNIM, (uint32_t)event);
    const std::string index = wwnText(data->lpwwn);
    // The range test relies on the event numbers from ONLINE to DISCONNECT being consecutive, with
    // every row between them taking the remote port first and the local one second.
    if (event >= QVT_ITNIM_AEN_ONLINE && event <= QVT_ITNIM_AEN_DISCONNECT)
        t.format(wwnText(data->rpwwn).c_str(), index.c_str());
    t.dispatch(index, data, (int)sizeof *data);
}

void hba_AuditEventCallback(void *userData, qvt_audit_aen_event_t event, qvt_audit_aen_data_t *data,
                            qvt_timeval_t)
{
    AgtEventCallbackHold hold;
    if (!data)
        return;
    EventText t(QVT_AEN_CAT_AUDIT, (uint32_t)event);
    const std::string index = portIndex(userData, data->pwwn);
    if (event == QVT_AUDIT_AEN_AUTH_ENABLE || event == QVT_AUDIT_AEN_AUTH_DISABLE)
        t.format(index.c_str());
    else if (event == QVT_AUDIT_AEN_FLASH_ERASE || event == QVT_AUDIT_AEN_FLASH_UPDATE)
        t.format(data->partition_inst, data->partition_type, index.c_str());
    t.dispatch(index, data, (int)sizeof *data);
}

void hba_IocEventCallback(void *, qvt_ioc_aen_event_t event, qvt_ioc_aen_data_t *data,
                          qvt_timeval_t)
{
    AgtEventCallbackHold hold;
    if (!data)
        return;
    EventText t(QVT_AEN_CAT_IOC, (uint32_t)event);
    // Remains empty when the event has no row, since it is worked out together with the message.
    std::string index;
    if (t.row) {
        const bool ethernet = data->ioc_type == QVT_IOC_TYPE_LL;
        index = ethernet ? macText(data->mac) : wwnText(data->pwwn);
        // Looked up from the record because the user data is ignored here. The lookup follows the
        // same choice as the index: MAC for an Ethernet function, port WWN otherwise.
        qvtl_t *ioc = ethernet ? qvtl_adapter_get_ioc_by_mac(data->mac)
                               : qvtl_adapter_get_ioc_by_wwn(data->pwwn);
        char function[8] = {};
        // Adapter 1, port 0, PCI function 2 reads "1/0/2". If the function is not found, the text
        // is "0/0/0" and the event is still reported.
        snprintf(function, sizeof function, "%d/%d/%d", ioc ? qvtl_ioc_get_adapter_id(ioc) : 0,
                 ioc ? (int)qvtl_ioc_get_port_id(ioc) : 0, ioc ? qvtl_ioc_get_pcifn(ioc) : 0);
        switch (event) {
        case QVT_IOC_AEN_HBGOOD:
        case QVT_IOC_AEN_HBFAIL:
        case QVT_IOC_AEN_ENABLE:
        case QVT_IOC_AEN_DISABLE:
            t.format(function);
            break;
        case QVT_IOC_AEN_FWCFG_ERROR:
        case QVT_IOC_AEN_INVALID_VENDOR:
        case QVT_IOC_AEN_INVALID_MAC:
            t.format(index.c_str());
            break;
        default:
            t.format();
            break;
        }
    }
    // Outside the row check, so a heartbeat failure collects even when the event table has no row
    // for it.
    if (event == QVT_IOC_AEN_HBFAIL) {
        // Collected before the event goes on, on this thread: only the
        // kernel raises events, so only a real failure collects.
        AGT_LOG(AGT_LOG_INFO, "Event generated due to IOC heart beat failure");
        AGT_LOG(AGT_LOG_INFO, "Call create_ss_after_heartbeat_failure to generate support save");
        if (create_ss_after_heartbeat_failure() == AGT_LIB_OUTSIDE_FAILURE)
            AGT_LOG(AGT_LOG_WARN, "Error: Couldn't generate support save for heart beat failure.");
        else
            AGT_LOG(AGT_LOG_INFO,
                    "Generated support save is available under /log for further analysis.");
    }
    // Sent whether or not the collection succeeded. The reported time is still that of the
    // callback's start, because t was built before the collection.
    t.dispatch(index, data, (int)sizeof *data);
}

void cna_EthPortEventCallback(void *, qvt_ethport_aen_event_t event, qvt_ethport_aen_data_t *data,
                              qvt_timeval_t)
{
    AgtEventCallbackHold hold;
    if (!data)
        return;
    EventText t(QVT_AEN_CAT_ETHPORT, (uint32_t)event);
    const std::string index = macText(data->mac);
    if (event == QVT_ETHPORT_AEN_LINKUP)
        t.format(index.c_str(), qvtl_ethport_cee_state_to_string(data->cee_state));
    else if (event >= QVT_ETHPORT_AEN_LINKDOWN && event <= QVT_ETHPORT_AEN_DISABLE)
        t.format(index.c_str());
    t.dispatch(index, data, 32);
}
