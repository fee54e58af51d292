// Driver events from the kernel's message to the console's event log: the
// netlink message check, the class delivery of the 64-byte entry to the
// agent library's registrations over simulated adapters, the library's event
// texts and event JSON, and the daemon's reading of that JSON into its event
// ring and back out.
//
// The first byte picks what the rest is: 0 a netlink message from the kernel
// (an accepted one is delivered), 1 event entries delivered one after the
// other, 2 event JSON as the library hands it to the daemon; any other value
// replays the entries as queued events are replayed at start.
//
// Beyond not crashing, each event JSON the library writes must parse, carry
// exactly its eleven members for the event delivered, and keep every text
// within its field; the daemon's ring must hand each one back as it came (cut
// to the ring's fields), with rising sequence ids.
#include <sys/socket.h>

#include <linux/netlink.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../common/DroppingLog.h"
#include "../common/FuzzPromise.h"
#include "../common/FuzzScratch.h"
#include "../common/LabTopology.h"
#include "AgentEventManager.h"
#include "AgtLibEvent.h"
#include "AgtLibInit.h"
#include "qvtl_aen.h"
#include "qvtsim_testing.h"

namespace {

using qvttest::brokenPromise;

std::unique_ptr<qvtsim::SimRoot> g_sim;
uint32_t g_nextSeq = 0;             // the first sequence id of the ring not yet read back
const size_t kRingCompared = 1000;  // well within the ring's 2000 events

// The entry being delivered (null outside a delivery) and the event JSON
// the library wrote for it, in order.
const qvt_aen_entry_t *g_delivering = nullptr;
std::vector<Json::Value> g_written;

size_t registrations()
{
    size_t n = 0;
    for (int c = 0; c < kEventCategories; c++)
        n += agtEventState().eventCbPtrMap[c].size() + agtEventState().eventCbPtrList[c].size();
    return n;
}

// "eventDataSize" of each delivered category; 0 for the categories that are
// never delivered.
int dataSizeOf(uint32_t category)
{
    static const int sizes[] = {0, 24, 32, 24, 40, 32, 0, 0, 16, 16, 32};
    return category < sizeof sizes / sizeof sizes[0] ? sizes[category] : 0;
}

// A WWN text (eight pairs) or a MAC text (six pairs) of upper-case hex digits.
bool isIndexText(const std::string &s)
{
    if (s.size() != 23 && s.size() != 17)
        return false;
    for (size_t i = 0; i < s.size(); i++) {
        const char c = s[i];
        if (i % 3 == 2 ? c != ':' : !((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')))
            return false;
    }
    return true;
}

// The characters of a text: its bytes that do not continue a UTF-8 sequence.
// The JSON writer turns each byte that is not UTF-8 into one replacement
// character, so a text from a record has at most as many as the record bytes.
size_t characters(const std::string &s)
{
    size_t n = 0;
    for (unsigned char c : s)
        n += (c & 0xC0) != 0x80;
    return n;
}

bool isDecimal(const std::string &s)
{
    return !s.empty() && s.size() < 16 && s.find_first_not_of("0123456789") == std::string::npos;
}

// The library's event callback: the promises of one event JSON text, then
// the daemon's own callback.
void checkedEvent(const char *text)
{
    Json::Value ev;
    if (!text || !Json::Reader().parse(text, ev) || !ev.isObject())
        brokenPromise("event JSON parses as an object", text ? text : "(null)");
    const char *const members[] = {"eventCategory",    "eventId",         "eventSeverity",
                                   "eventTime",        "portIndexString", "basePortWWN",
                                   "adapterSerialNum", "eventMsg",        "eventIdValue",
                                   "eventData",        "eventDataSize"};
    if (ev.size() != sizeof members / sizeof members[0])
        brokenPromise("event JSON has exactly eleven members", text);
    for (const char *m : members)
        if (!ev.isMember(m))
            brokenPromise("event JSON has every member", text);
    for (const char *m : {"eventTime", "portIndexString", "basePortWWN", "adapterSerialNum",
                          "eventMsg", "eventIdValue", "eventData"})
        if (!ev[m].isString())
            brokenPromise("event JSON texts are strings", text);
    if (!ev["eventCategory"].isUInt() || !ev["eventId"].isUInt() || !ev["eventSeverity"].isUInt() ||
        !ev["eventDataSize"].isInt())
        brokenPromise("event JSON numbers have their types", text);

    const uint32_t category = ev["eventCategory"].asUInt();
    if (!g_delivering || category != g_delivering->aen_category ||
        ev["eventId"].asUInt() != (uint32_t)g_delivering->aen_type)
        brokenPromise("event JSON tells the event delivered", text);
    if (dataSizeOf(category) == 0 || ev["eventDataSize"].asInt() != dataSizeOf(category))
        brokenPromise("event data size is its category's", text);
    if (ev["eventSeverity"].asUInt() > 4)
        brokenPromise("event severity is a table severity", text);
    const std::string name = ev["eventIdValue"].asString();
    if (characters(name) > 39 || (!name.empty() && name.compare(0, 8, "QVT_AEN_") != 0))
        brokenPromise("event name is a table name within 39 characters", text);
    if (characters(ev["eventMsg"].asString()) > 255)
        brokenPromise("event message within 255 characters", text);
    if (characters(ev["basePortWWN"].asString()) > 23)
        brokenPromise("base port within 23 characters", text);
    const std::string data = ev["eventData"].asString();
    if (characters(data) > (size_t)ev["eventDataSize"].asInt() ||
        data.find('\0') != std::string::npos)
        brokenPromise("event data ends within its record", text);
    // An IOC event builds its index only for an event the table knows.
    const std::string index = ev["portIndexString"].asString();
    if (!isIndexText(index) && !(index.empty() && category == 9 && name.empty()))
        brokenPromise("port index is a WWN or MAC text", text);
    if (!isDecimal(ev["eventTime"].asString()))
        brokenPromise("event time is decimal seconds", text);

    g_written.push_back(ev);
    agentHandleEvent(text);
}

void deliver(const qvt_aen_entry_t &entry)
{
    qvt_aen_entry_t copy = entry;
    g_delivering = &copy;
    qvtl_aen_handling((int)sizeof copy, &copy);
    g_delivering = nullptr;
}

void replay(const qvt_aen_entry_t &entry)
{
    qvt_aen_entry_t copy = entry;
    g_delivering = &copy;
    agtReplayEvent(copy);
    g_delivering = nullptr;
}

// A text as the ring keeps it: at most `width` bytes.
std::string cut(const Json::Value &text, size_t width)
{
    return text.asString().substr(0, width);
}

// Reads every event stored since the last call back out of the ring, as the
// console's event log does: ids rise one by one, texts stay within the ring's
// fields and, when `written` holds the library's events of this input, the
// ring hands back exactly those.
void readBackNewEvents(const std::vector<Json::Value> *written)
{
    Json::Value events = AgentEventManager::instance()->adapter_getEvents(g_nextSeq);
    if (!events.isNull() && !events.isArray())
        brokenPromise("the ring reads back an array", events.toStyledString());
    uint32_t first = g_nextSeq ? g_nextSeq : 1;
    // An id the ring has overwritten already reads from the oldest stored:
    // a gap, then a full ring.
    const uint32_t answeredFirst = events.empty() ? 0 : events[0]["seqId"].asUInt();
    if (answeredFirst > first) {
        if (events.size() != 2000 || written)
            brokenPromise("a gap only past a full ring", events.toStyledString());
        first = answeredFirst;
    }
    Json::ArrayIndex fresh = 0;
    for (const Json::Value &e : events) {
        const uint32_t seq = e["seqId"].asUInt();
        if (seq < first)
            continue;  // older ones, from before the ring was first read
        if (seq != first + fresh)
            brokenPromise("sequence ids rise one by one", events.toStyledString());
        if (e["portWwn"].asString().size() > 24 || e["basePortWwn"].asString().size() > 24 ||
            e["nodeWwn"].asString().size() > 24 || e["adapterSerialNum"].asString().size() > 16 ||
            e["eventData"].asString().size() > 64 || e["eventMsg"].asString().size() > 255)
            brokenPromise("ring texts within their fields", e.toStyledString());
        if (written) {
            if (fresh >= written->size())
                brokenPromise("the ring holds only the library's events", e.toStyledString());
            const Json::Value &w = (*written)[fresh];
            // Numbers by value: the ring's are unsigned, parsed ones signed.
            if (e["eventCategory"].asUInt() != w["eventCategory"].asUInt() ||
                e["eventID"].asUInt() != w["eventId"].asUInt() ||
                e["eventSeverity"].asUInt() != w["eventSeverity"].asUInt() ||
                e["eventTime"].asString() != w["eventTime"].asString() ||
                e["portWwn"].asString() != cut(w["portIndexString"], 24) ||
                e["basePortWwn"].asString() != cut(w["basePortWWN"], 24) ||
                e["adapterSerialNum"].asString() != cut(w["adapterSerialNum"], 16) ||
                e["eventData"].asString() != cut(w["eventData"], 64) ||
                e["eventMsg"].asString() != cut(w["eventMsg"], 255))
                brokenPromise("the ring hands back the event as the library wrote it",
                              e.toStyledString() + w.toStyledString());
        }
        fresh++;
    }
    if (written && fresh != written->size())
        brokenPromise("the ring holds every event the library wrote", events.toStyledString());
    g_nextSeq = first + fresh;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qvttest::renderAndDropLogs();
    qvttest::dropStandardOutput();  // the access library prints some refusals there
    g_sim.reset(new qvtsim::SimRoot(qvttest::quietLabTopology()));
    g_sim->activate();
    Json::Value start;
    start["appId"] = 1;
    init_hba_lib(start);
    if (!AgentEventManager::instance()->initEventBuffer())
        abort();
    registerEventProcessingCb(checkedEvent);
    // The registrations without the event thread: the fuzzer delivers.
    hba_registerForEvents(true);
    atexit([] {
        hba_deRegisterEvents();
        free_hba_lib();
        g_sim.reset();
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t *bytes = data + 1;
    const size_t len = size - 1;
    const size_t before = registrations();
    g_written.clear();

    switch (data[0]) {
    case 0: {
        struct sockaddr_nl kernel = {};
        kernel.nl_family = AF_NETLINK;
        qvt_aen_entry_t entry;
        if (qvtl_aen_accept_message(bytes, len, reinterpret_cast<struct sockaddr *>(&kernel),
                                    sizeof kernel, &entry))
            deliver(entry);
        break;
    }
    case 1:
        for (size_t at = 0; at + sizeof(qvt_aen_entry_t) <= len; at += sizeof(qvt_aen_entry_t)) {
            qvt_aen_entry_t entry;
            memcpy(&entry, bytes + at, sizeof entry);
            switch (qvtl_snia_event_convert((qvt_aen_category_t)entry.aen_category,
                                            (uint32_t)entry.aen_type)) {
            case 0:
            case 0x101:
            case 0x102:
            case 0x201:
            case 0x202:
            case 0x401:
            case 0x402:
            case 0x403:
                break;
            default:
                brokenPromise("an SNIA event code is one of the table's", "");
            }
            deliver(entry);
        }
        break;
    case 2:
        agentHandleEvent(std::string(reinterpret_cast<const char *>(bytes), len).c_str());
        break;
    default:
        for (size_t at = 0; at + sizeof(qvt_aen_entry_t) <= len; at += sizeof(qvt_aen_entry_t)) {
            qvt_aen_entry_t entry;
            memcpy(&entry, bytes + at, sizeof entry);
            replay(entry);
        }
        break;
    }
    // Only the library's events are known (JSON handed straight to the
    // daemon is any text), and only while the ring still holds them all.
    readBackNewEvents(data[0] == 2 || g_written.size() >= kRingCompared ? nullptr : &g_written);

    // Adapter add and remove and logical-port events change the
    // registrations; the next input starts from the first ones again.
    if (registrations() != before) {
        hba_deRegisterEvents();
        hba_registerForEvents(true);
    }
    return 0;
}
