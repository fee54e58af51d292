// Event JSON of each category and the replay of queued events, with the
// agent library over the default simulated topology.
#include <gtest/gtest.h>
#include <json/json.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

// By its path, so that every program including this header finds it.
#include "../common/Eventually.h"
#include "../common/JsonParams.h"
#include "AgtLibEvent.h"
#include "AgtLibInit.h"
#include "AgtLibLookup.h"
#include "LogCapture.h"
#include "qvt_ids.h"
#include "qvtl_lport.h"
#include "qvtsim_testing.h"
#include "sim_control.h"
#include "sim_events.h"

namespace {

using qvttest::eventually;

std::vector<Json::Value> received;

void collect(const char *text)
{
    Json::Value v;
    Json::Reader().parse(text, v);
    received.push_back(v);
}

class AgentEvents : public ::testing::Test {
protected:
    void SetUp() override
    {
        sim.activate();
        Json::Value app(Json::objectValue);
        app["appId"] = 1;
        init_hba_lib(app);
        received.clear();
        registerEventProcessingCb(collect);
        hba_initEventIndex();
    }
    void TearDown() override
    {
        free_hba_lib();
        registerEventProcessingCb(nullptr);
    }
    qvtsim::SimRoot sim;
};

wwn_t wwnOf(const char *text)
{
    uint8_t b[8];
    sscanf(text, "%hhx:%hhx:%hhx:%hhx:%hhx:%hhx:%hhx:%hhx", &b[0], &b[1], &b[2], &b[3], &b[4],
           &b[5], &b[6], &b[7]);
    wwn_t w;
    memcpy(&w, b, 8);
    return w;
}

// One event of each kind the texts depend on, and its JSON.
TEST_F(AgentEvents, EventJsonByCategory)
{
    qvt_port_aen_data_t pom{};
    pom.pwwn = wwnOf("20:00:0A:7E:51:00:01:01");
    pom.level = 2;
    hba_PPortEventCallback(nullptr, QVT_PORT_AEN_SFP_POM, &pom, {});

    qvt_ioc_aen_data_t ioc{};
    ioc.pwwn = pom.pwwn;
    ioc.ioc_type = QVT_IOC_TYPE_FC;
    hba_IocEventCallback(nullptr, QVT_IOC_AEN_ENABLE, &ioc, {});

    qvt_ethport_aen_data_t eth{};
    eth.mac.mac[0] = 0x0a;
    eth.mac.mac[5] = 0x20;
    cna_EthPortEventCallback(nullptr, QVT_ETHPORT_AEN_LINKUP, &eth, {});

    qvt_rport_aen_data_t rport{};
    rport.lpwwn = pom.pwwn;
    rport.rpwwn = wwnOf("50:0A:7E:51:BB:00:01:01");
    rport.priv.qos.qos_priority = 7;
    hba_RPortEventCallback(nullptr, QVT_RPORT_AEN_QOS_PRIO, &rport, {});

    qvt_adapter_aen_data_t adapter{};
    memcpy(adapter.serial_num, "QVS012345678", 12);  // fills the field
    adapter.nports = 0x41414141;                     // text must stop at the serial
    hba_AdapterEventCallback(nullptr, QVT_ADAPTER_AEN_REMOVE, &adapter, {});

    ASSERT_EQ(received.size(), 5u);
    struct {
        unsigned category, id, severity;
        const char *index, *name, *message;
        int size;
    } expect[] = {
        {2, 6, 3, "20:00:0A:7E:51:00:01:01", "QVT_AEN_PORT_SFP_POM",
         "SFP POM level to Amber: WWN/MAC = 20:00:0A:7E:51:00:01:01.", 32},
        {9, 3, 4, "20:00:0A:7E:51:00:01:01", "QVT_AEN_IOC_ENABLE", "IOC for 1/1/1 is enabled.", 16},
        {10, 1, 4, "0A:00:00:00:00:20", "QVT_AEN_ETHPORT_LINKUP", nullptr, 32},
        {4, 4, 4, "20:00:0A:7E:51:00:01:01", "QVT_AEN_RPORT_QOS_PRIO",
         "QOS priority changed to Unknown: RPWWN = 50:0A:7E:51:BB:00:01:01 and LPWWN = "
         "20:00:0A:7E:51:00:01:01.",
         40},
        {1, 2, 3, "00:00:00:00:00:00:00:00", "QVT_AEN_ADAPTER_REMOVE",
         "Adapter removed: SN = QVS012345678.", 24},
    };
    for (size_t i = 0; i < 5; i++) {
        const Json::Value &e = received[i];
        SCOPED_TRACE(expect[i].name);
        EXPECT_EQ(e.size(), 11u);
        EXPECT_EQ(e["eventCategory"].asUInt(), expect[i].category);
        EXPECT_EQ(e["eventId"].asUInt(), expect[i].id);
        EXPECT_EQ(e["eventSeverity"].asUInt(), expect[i].severity);
        EXPECT_EQ(e["portIndexString"].asString(), expect[i].index);
        EXPECT_EQ(e["eventIdValue"].asString(), expect[i].name);
        if (expect[i].message) {
            EXPECT_EQ(e["eventMsg"].asString(), expect[i].message);
        }
        EXPECT_EQ(e["eventDataSize"].asInt(), expect[i].size);
        EXPECT_TRUE(e["eventTime"].isString());
        EXPECT_EQ(e["basePortWWN"].asString(), "Unknown");  // nothing registered
        EXPECT_EQ(e["adapterSerialNum"].asString(), "Unknown");
    }
    EXPECT_EQ(received[2]["eventMsg"].asString().rfind(
                  "Base port ethernet linkup: mac = 0A:00:00:00:00:20 CEE status = ", 0),
              0u);
    EXPECT_EQ(received[4]["eventData"].asString(), "QVS012345678");
}

// An event number above 16 bits names no message row: it must not borrow the
// row (and the format arguments) of the event its low bits name.
TEST_F(AgentEvents, EventNumberBeyondSixteenBitsHasNoMessage)
{
    qvt_ioc_aen_data_t ioc{};
    ioc.pwwn = wwnOf("20:00:0A:7E:51:00:01:01");
    ioc.ioc_type = QVT_IOC_TYPE_FC;
    hba_IocEventCallback(nullptr, (qvt_ioc_aen_event_t)0x10001, &ioc, {});
    qvt_port_aen_data_t port{};
    port.pwwn = ioc.pwwn;
    hba_PPortEventCallback(nullptr, (qvt_port_aen_event_t)0x2000D, &port, {});

    ASSERT_EQ(received.size(), 2u);
    for (const Json::Value &e : received) {
        EXPECT_EQ(e["eventMsg"].asString(), "");
        EXPECT_EQ(e["eventIdValue"].asString(), "");
    }
    EXPECT_EQ(received[0]["eventId"].asUInt(), 0x10001u);
}

// Registered functions give their events a base port and adapter serial.
TEST_F(AgentEvents, RegisteredPortEventNamesItsAdapter)
{
    ASSERT_EQ(hba_registerForAdapterEvents(), 0);
    qvt_port_aen_data_t off{};
    off.pwwn = wwnOf("20:00:0A:7E:51:00:01:01");
    hba_PPortEventCallback(nullptr, QVT_PORT_AEN_OFFLINE, &off, {});
    hba_deRegisterEvents();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0]["eventMsg"].asString(),
              "Base port offline: WWN = 20:00:0A:7E:51:00:01:01.");
    EXPECT_EQ(received[0]["basePortWWN"].asString(), "20:00:0A:7E:51:00:01:01");
    EXPECT_EQ(received[0]["adapterSerialNum"].asString(), "QVS0000101");
}

// The entry of event `event` of class `category` for the function `pci`,
// with the fields `sets` changed.
qvt_aen_entry_t simEntry(const std::string &root, const std::string &pci, uint32_t category,
                         int event, const std::vector<std::string> &sets = {})
{
    qvt_aen_entry_t e{};
    std::string err;
    bool built = false;
    qvtsim::update_state(root, [&](Json::Value &s) {
        built = qvtsim::build_event(s, pci, category, event, sets, e, err);
        return false;
    });
    EXPECT_TRUE(built) << err;
    return e;
}

// The logical ports a function has at registration, its base port's and a
// virtual port's, get their remote-port and nexus registrations: their
// events arrive through the access library's delivery, each once, naming
// the base port and its adapter.
TEST_F(AgentEvents, LogicalPortsPresentAtStartAreRegistered)
{
    const char *const kBase = "20:00:0A:7E:51:00:01:01";
    const char *const kVport = "20:00:0A:7E:51:0F:00:09";
    qvt_lport_cfg_t cfg{};
    cfg.pwwn = wwnOf(kVport);
    cfg.roles = QVT_LPORT_ROLE_FCP_IM;
    ASSERT_EQ(qvtl_vport_create(get_qvtl_handler_by_pwwn(kBase), 0, &cfg), QVT_STATUS_OK);
    ASSERT_EQ(hba_registerForAdapterEvents(), 0);
    for (const char *lport : {kBase, kVport}) {
        const std::string set = std::string("lpwwn=") + lport;
        qvt_aen_entry_t events[] = {
            simEntry(sim.root(), "0000:04:00.1", QVT_AEN_CAT_RPORT, QVT_RPORT_AEN_ONLINE, {set}),
            simEntry(sim.root(), "0000:04:00.1", QVT_AEN_CAT_ITNIM, QVT_ITNIM_AEN_OFFLINE, {set}),
        };
        qvtl_aen_handling((int)sizeof events, events);
    }
    hba_deRegisterEvents();
    ASSERT_EQ(received.size(), 4u);
    const char *const lports[] = {kBase, kBase, kVport, kVport};
    for (size_t i = 0; i < received.size(); i++) {
        SCOPED_TRACE(i);
        const Json::Value &e = received[i];
        const std::string lport = lports[i];
        EXPECT_EQ(e["portIndexString"].asString(), lport);
        EXPECT_EQ(e["basePortWWN"].asString(), kBase);
        EXPECT_EQ(e["adapterSerialNum"].asString(), "QVS0000101");
        EXPECT_EQ(e["eventMsg"].asString(),
                  i % 2 == 0
                      ? "Remote port (WWN = 50:0A:7E:51:BB:00:01:01) online for logical "
                        "port (WWN = " +
                            lport + ")."
                      : "Target (WWN = 50:0A:7E:51:BB:00:01:01) offlined by initiator (WWN = " +
                            lport + ").");
    }
}

// An adapter's add event reaches the general registration and the
// adapter's own; it is told once.
TEST_F(AgentEvents, AdapterAddIsToldOnce)
{
    ASSERT_EQ(hba_registerForAdapterEvents(), 0);
    qvt_aen_entry_t add = simEntry(sim.root(), "0000:04:00.1", QVT_AEN_CAT_ADAPTER, 1);
    qvtl_aen_handling((int)sizeof add, &add);
    qvt_aen_entry_t remove = simEntry(sim.root(), "0000:04:00.1", QVT_AEN_CAT_ADAPTER, 2);
    qvtl_aen_handling((int)sizeof remove, &remove);
    hba_deRegisterEvents();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0]["eventIdValue"].asString(), "QVT_AEN_ADAPTER_ADD");
    EXPECT_EQ(received[0]["eventMsg"].asString().rfind("New adapter found: SN = QVS0000101", 0), 0u)
        << received[0];
    EXPECT_EQ(received[1]["eventIdValue"].asString(), "QVT_AEN_ADAPTER_REMOVE");
}

// Replay: at most 64 per function, in queue order; dropping takes them
// from the queue without JSON.
TEST_F(AgentEvents, ReplayGivesAtMost64AndDropDrains)
{
    std::string err;
    Json::Value state;
    for (int i = 0; i < 70; i++) {
        qvt_aen_entry_t e{};
        e.aen_category = QVT_AEN_CAT_PORT;
        e.aen_type = QVT_PORT_AEN_ONLINE;
        e.aen_data.port.phy_port_num = i;
        ASSERT_TRUE(qvtsim::queue_event(sim.root(), "0000:04:00.1", qvt_aen_app_vlt, e));
    }
    hba_getOldEvents(true);
    EXPECT_TRUE(received.empty());
    hba_getOldEvents(false);  // the 6 left after the dropped 64
    EXPECT_EQ(received.size(), 6u);

    received.clear();
    for (int i = 0; i < 70; i++) {
        qvt_aen_entry_t e{};
        e.aen_category = QVT_AEN_CAT_PORT;
        e.aen_type = QVT_PORT_AEN_ONLINE;
        ASSERT_TRUE(qvtsim::queue_event(sim.root(), "0000:04:00.1", qvt_aen_app_vlt, e));
    }
    hba_getOldEvents(false);
    EXPECT_EQ(received.size(), 64u);
}

// ---- Start and end calls made from the daemon's event callback -------------

Json::Value startRequest()
{
    Json::Value app(Json::objectValue);
    app["appId"] = 1;
    return app;
}

Json::Value registerRequest(bool dropOldEvents)
{
    Json::Value r(Json::objectValue);
    r["dropOldEvents"] = dropOldEvents;
    return r;
}

// Sends the IOC enable event of the default topology's FC function to the
// event thread.
void sendFunctionEvent(const std::string &root)
{
    qvt_aen_entry_t e = simEntry(root, "0000:04:00.1", QVT_AEN_CAT_IOC, QVT_IOC_AEN_ENABLE);
    ASSERT_GT(qvtsim::send_event(root, qvtsim::event_message(e, QVT_NL_VENDOR_ID)), 0);
}

// What the daemon's callback answered when it stopped and started the
// library at its first event; `done` once it returned.
struct RestartFromCallback {
    std::atomic<bool> begun{false}, done{false};
    int freed = 1;
    Json::Value started, registered;
};
RestartFromCallback restart;

void restartOnFirstEvent(const char *)
{
    if (restart.begun.exchange(true))
        return;
    restart.freed = free_hba_lib();
    restart.started = init_hba_lib(startRequest());
    restart.registered = register_for_events(registerRequest(true));
    restart.done = true;
}

std::atomic<int> eventsCounted{0};

void countEvent(const char *)
{
    eventsCounted++;
}

// A daemon callback that stops the library and starts it again, events
// included, finishes and returns, whether the event thread calls it or the
// replay of register_for_events; events arrive afterwards.
TEST_F(AgentEvents, CallbackThatStopsAndStartsTheLibraryReturns)
{
    for (const bool replay : {false, true}) {
        SCOPED_TRACE(replay ? "replay" : "event thread");
        restart.begun = false;
        restart.done = false;
        registerEventProcessingCb(restartOnFirstEvent);
        if (replay) {
            qvt_aen_entry_t e{};
            e.aen_category = QVT_AEN_CAT_PORT;
            e.aen_type = QVT_PORT_AEN_ONLINE;
            ASSERT_TRUE(qvtsim::queue_event(sim.root(), "0000:04:00.1", qvt_aen_app_vlt, e));
            ASSERT_EQ(register_for_events(registerRequest(false))["result"], 0);
            EXPECT_TRUE(restart.done);  // before the registration returned
        } else {
            ASSERT_EQ(register_for_events(registerRequest(true))["result"], 0);
            sendFunctionEvent(sim.root());
            ASSERT_TRUE(eventually([] { return restart.done.load(); }));
        }
        EXPECT_EQ(restart.freed, 0);
        EXPECT_EQ(restart.started, qvttest::object({{"result", 0}}));
        EXPECT_EQ(restart.registered, qvttest::object({{"result", 0}}));

        eventsCounted = 0;
        registerEventProcessingCb(countEvent);
        sendFunctionEvent(sim.root());
        EXPECT_TRUE(eventually([] { return eventsCounted.load() > 0; }));
    }
    EXPECT_EQ(unregister_for_events(Json::Value())["status"], 0);
}

// An event callback that asks to stop the library while another thread is
// stopping event delivery, and so waits for that callback to return, is
// refused at once; the other thread's stop ends.
std::atomic<bool> inCallback{false};
std::atomic<int> freedInCallback{1};
LogCapture *capture = nullptr;

void freeOnceTheStopBegins(const char *)
{
    if (inCallback.exchange(true))
        return;
    eventually([] { return capture->has(2, "Before qvtl_aen_exit"); });
    freedInCallback = free_hba_lib();
}

TEST_F(AgentEvents, CallbackRacingAStopIsRefusedNotLeftWaiting)
{
    LogCapture log;
    capture = &log;
    registerEventProcessingCb(freeOnceTheStopBegins);
    ASSERT_EQ(register_for_events(registerRequest(true))["result"], 0);
    sendFunctionEvent(sim.root());
    ASSERT_TRUE(eventually([] { return inCallback.load(); }));
    EXPECT_EQ(unregister_for_events(Json::Value())["status"], 0);
    EXPECT_EQ(freedInCallback, -1);
    EXPECT_TRUE(log.has(4, "free_hba_lib refused: called from an event callback while another "
                           "call stops event delivery and waits for that callback to return"));
    registerEventProcessingCb(nullptr);
    capture = nullptr;
}

}  // namespace
