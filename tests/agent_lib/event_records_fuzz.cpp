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
#include <sys/socket.h>

#include <linux/netlink.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "../common/DroppingLog.h"
#include "../common/FuzzScratch.h"
#include "../common/LabTopology.h"
#include "AgentEventManager.h"
#include "AgtLibEvent.h"
#include "AgtLibInit.h"
#include "qvtl_aen.h"
#include "qvtsim_testing.h"

namespace {

std::unique_ptr<qvtsim::SimRoot> g_sim;
uint32_t g_nextSeq = 0;  // the first sequence id of the ring not yet read back

size_t registrations()
{
    size_t n = 0;
    for (int c = 0; c < kEventCategories; c++)
        n += agtEventState().eventCbPtrMap[c].size() + agtEventState().eventCbPtrList[c].size();
    return n;
}

void deliver(qvt_aen_entry_t entry)
{
    qvtl_aen_handling((int)sizeof entry, &entry);
}

// Reads every event stored since the last call back out of the ring, as the
// console's event log does.
void readBackNewEvents()
{
    Json::Value events = AgentEventManager::instance()->adapter_getEvents(g_nextSeq);
    for (const Json::Value &e : events)
        if (e["seqId"].asUInt() >= g_nextSeq)
            g_nextSeq = e["seqId"].asUInt() + 1;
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
    registerEventProcessingCb(agentHandleEvent);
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
            qvtl_snia_event_convert((qvt_aen_category_t)entry.aen_category,
                                    (uint32_t)entry.aen_type);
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
            agtReplayEvent(entry);
        }
        break;
    }
    readBackNewEvents();

    // Adapter add and remove and logical-port events change the
    // registrations; the next input starts from the first ones again.
    if (registrations() != before) {
        hba_deRegisterEvents();
        hba_registerForEvents(true);
    }
    return 0;
}
