// Pairs of library calls that once raced, each run from two threads at once
// for about a second: the agent library's JSON entry points over the
// simulator, and the HBA API library's vendor functions as a client reaches
// them. A pair that races again shows as a ThreadSanitizer report (this
// program is built with it by scripts/tsan.sh), a crash, or an answer that
// the other thread's call changed.
#include <gtest/gtest.h>
#include <json/json.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "AgtLibEventState.h"
#include "AgtLibInit.h"
#include "CnaEthPort.h"
#include "HbaAdapterSettings.h"
#include "HbaDriverUpdate.h"
#include "HbaPort.h"
#include "HbaPortSettings.h"
#include "HbaTarget.h"
#include "HbaTargetStats.h"
#include "JsonParams.h"
#include "qvt_adapter_records.h"
#include "qvt_ids.h"
#include "qvt_port_records.h"
#include "sim_events.h"
#include "snia_fixture.h"

namespace {

using qvttest::object;

constexpr auto kRaceTime = std::chrono::seconds(1);

// The default topology's FC adapter and its port 1 with that port's target;
// the converged adapter's Ethernet function on port 0; and an added NIC
// whose port has an Ethernet function alone (so that a port alias given by
// its MAC names that function).
const char *const kFcAdapter = "10:00:0A:7E:51:00:01:00";
const char *const kFcPort = "20:00:0A:7E:51:00:01:01";
const char *const kFcTarget = "50:0A:7E:51:BB:00:01:01";
const char *const kFcPortPci = "0000:04:00.1";
const char *const kEthPort = "0A:7E:51:00:02:20";
const char *const kNicPort = "0A:7E:51:00:06:20";

std::string agentTopology()
{
    std::ifstream in(QVT_DEFAULT_TOPOLOGY);
    Json::Value topology;
    in >> topology;
    topology["adapters"].append(qvttest::parseJson(R"({
      "serial": "QVS0000606", "name": "race-nic", "pci": "0000:09:00.0",
      "functions": [{"pci": "0000:09:00.0", "type": "eth", "port": 0,
                     "mac": "0a:7e:51:00:06:20", "eth_name": "qvteth6"}]})"));
    return Json::writeString(Json::StreamWriterBuilder(), topology);
}

bool answered(const Json::Value &r)
{
    return r.isObject() && !r.isMember("error");
}

bool succeeded(const Json::Value &r)
{
    return r.isObject() && r["status"] == 0 && !r.isMember("error");
}

// A setter's answer while the inventory may be emptied and built again: its
// success, or the error of an adapter that is not there (yet).
void expectSetAnswer(const Json::Value &r, int notFoundCode)
{
    EXPECT_TRUE(succeeded(r) || r["error"]["code"] == notFoundCode) << r;
}

Json::Value startRequest()
{
    return object({{"appId", 1}});
}

Json::Value remotePort()
{
    return object({{"pPortWwn", kFcPort}, {"lPortWwn", kFcPort}, {"rPortWwn", kFcTarget}});
}

Json::Value portAlias(const char *port, const char *alias)
{
    return object({{"wwn", port}, {"alias", alias}});
}

void noAdapterEvent(void *, HBA_WWN, HBA_UINT32) {}
void noPortEvent(void *, HBA_WWN, HBA_UINT32, HBA_UINT32) {}

class RacingPairs;
using Call = std::function<void(RacingPairs &)>;

enum class Library {
    Agent,
    Snia
};

struct Pair {
    const char *name;
    Library library;
    Call first, second;
    Call setUp = nullptr;  // after the library started
    Call check = nullptr;  // after both threads ended
};

void PrintTo(const Pair &p, std::ostream *os)
{
    *os << p.name;
}

class RacingPairs : public ::testing::TestWithParam<Pair> {
protected:
    void SetUp() override
    {
        if (GetParam().library == Library::Agent) {
            sim = std::make_unique<qvtsim::SimRoot>(agentTopology());
            sim->activate();
            ASSERT_EQ(init_hba_lib(startRequest())["result"], 0);
            // Adapter enables poll the state once a second.
            qvtsim::set_sleep_ms_per_second(sim->root(), 1);
        } else {
            lib = std::make_unique<snia_test::Library>(snia_test::lab_topology());
            memset(&hba, 0, sizeof hba);
            ASSERT_TRUE(lib->register_v2(&hba));
            ASSERT_EQ(hba.LoadLibraryHandler(), HBA_STATUS_OK);
        }
    }
    void TearDown() override
    {
        if (sim) {
            free_hba_lib();
            sim.reset();
        } else if (lib) {
            hba.FreeLibraryHandler();
            lib.reset();
        }
    }

public:
    // Runs both calls of the pair over and over, each on its own thread,
    // until about a second has passed; each runs at least once.
    void race(const Pair &p)
    {
        const auto end = std::chrono::steady_clock::now() + kRaceTime;
        std::atomic<int> ready{0};
        auto loop = [&](const Call &call) {
            ready++;
            while (ready.load() < 2)
                std::this_thread::yield();
            do
                call(*this);
            while (std::chrono::steady_clock::now() < end && !HasFatalFailure());
        };
        std::thread a(loop, std::cref(p.first));
        std::thread b(loop, std::cref(p.second));
        a.join();
        b.join();
    }

    // A driver event of the function `pci`, delivered to the library's event
    // thread; `sets` changes fields of its data record.
    void sendEvent(const char *pci, uint32_t category, int event,
                   const std::vector<std::string> &sets = {})
    {
        qvt_aen_entry_t e{};
        std::string err;
        bool built = false;
        qvtsim::update_state(sim->root(), [&](Json::Value &s) {
            built = qvtsim::build_event(s, pci, category, event, sets, e, err);
            return false;
        });
        ASSERT_TRUE(built) << err;
        qvtsim::send_event(sim->root(), qvtsim::event_message(e, QVT_NL_VENDOR_ID));
    }

    std::string configFile() const { return sim->read("/etc/qvt.conf"); }

    std::unique_ptr<qvtsim::SimRoot> sim;
    std::unique_ptr<snia_test::Library> lib;
    HBA_ENTRYPOINTSV2 hba;
};

// ---- The agent library's calls ---------------------------------------------

void readEthPort(RacingPairs &, const char *mac)
{
    EXPECT_TRUE(answered(getEthPortByEthMac(object({{"mac", mac}}))));
}

Call setAlias(const char *port, const char *alias)
{
    return [port, alias](RacingPairs &) {
        EXPECT_TRUE(succeeded(setPortAlias(portAlias(port, alias))));
    };
}

// The port's alias as the driver and the configuration file keep it is one
// of the two set, the same in both.
Call aliasIsOneOf(const char *a, const char *b)
{
    return [a, b](RacingPairs &t) {
        const std::string alias = getPortByWwn(object({{"wwn", kFcPort}}))["alias"].asString();
        EXPECT_TRUE(alias == a || alias == b) << alias;
        const std::string other = alias == a ? b : a;
        const std::string file = t.configFile();
        EXPECT_NE(file.find('"' + alias + '"'), std::string::npos) << file;
        EXPECT_EQ(file.find('"' + other + '"'), std::string::npos) << file;
    };
}

void enableAdapter(RacingPairs &)
{
    // Already enabled, or not there while the inventory is built again:
    // either way the adapter state's error.
    const Json::Value r =
        setAdapterState(object({{"indexStr", kFcAdapter}, {"enableState", true}}));
    EXPECT_EQ(r["error"]["code"], 1003) << r;
}

Json::Value renameAdapter()
{
    return setAdapterAlias(object({{"wwn", kFcAdapter}, {"alias", "race-adapter"}}));
}

void renameAdapterWhileStarting(RacingPairs &)
{
    expectSetAnswer(renameAdapter(), 1002);
}

// Commands take a few milliseconds, as on a loaded host: a call that walks
// the adapter's records then spans a start's free of them.
void slowDriver(RacingPairs &t)
{
    qvtsim::set_delay_ms(t.sim->root(), 3);
}

// A rename's commands take longer than a start's scan of all functions, as
// on a host whose adapter answers slowly: the rename then spans the free.
void slowRenames(RacingPairs &t)
{
    qvtsim::set_command_delay_ms(t.sim->root(), QVT_IOCMD_ADAPTER_SET_NAME, 40);
}

// The trunk's checks query each port's attributes first: slow ones make the
// check span a start's free.
void slowPortQueries(RacingPairs &t)
{
    qvtsim::set_command_delay_ms(t.sim->root(), QVT_IOCMD_PORT_GET_ATTR, 40);
}

void enableTrunk(RacingPairs &)
{
    expectSetAnswer(setFcTrunkingState(object({{"indexStr", kFcAdapter}, {"enableState", true}})),
                    1004);
}

void restart(RacingPairs &)
{
    EXPECT_EQ(init_hba_lib(startRequest())["result"], 0);
}

void stopAndRestart(RacingPairs &)
{
    EXPECT_EQ(free_hba_lib(), 0);
    EXPECT_EQ(init_hba_lib(startRequest())["result"], 0);
}

void registerEvents(RacingPairs &)
{
    EXPECT_EQ(register_for_events(object({{"dropOldEvents", true}}))["result"], 0);
}

// Event JSON texts handed to the daemon's callback.
std::atomic<int> eventsSeen{0};

void countEvent(const char *)
{
    eventsSeen++;
}

// Registered for events, counting what reaches the daemon's callback.
void receiveEvents(RacingPairs &t)
{
    eventsSeen = 0;
    registerEventProcessingCb(countEvent);
    registerEvents(t);
}

// After the race the event thread still delivers through the registrations
// the last start or registration made.
void eventsArrive(RacingPairs &t)
{
    const int before = eventsSeen.load();
    t.sendEvent(kFcPortPci, QVT_AEN_CAT_IOC, QVT_IOC_AEN_ENABLE);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (eventsSeen.load() == before && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_GT(eventsSeen.load(), before);
}

void unregisterEvents(RacingPairs &)
{
    (void)unregister_for_events(Json::Value());
}

// Logical ports come and go on the FC port: the event thread registers each
// new one and unregisters it again.
void logicalPortsComeAndGo(RacingPairs &t)
{
    const std::string lport = "lpwwn=20:00:0a:7e:51:0f:00:09";
    const std::string base = "ppwwn=20:00:0a:7e:51:00:01:01";
    t.sendEvent(kFcPortPci, QVT_AEN_CAT_LPORT, QVT_LPORT_AEN_NEW, {lport, base});
    t.sendEvent(kFcPortPci, QVT_AEN_CAT_LPORT, QVT_LPORT_AEN_DELETE, {lport, base});
}

// Function events make the event thread look the function up.
void functionEvents(RacingPairs &t)
{
    t.sendEvent(kFcPortPci, QVT_AEN_CAT_IOC, QVT_IOC_AEN_ENABLE);
    t.sendEvent(kFcPortPci, QVT_AEN_CAT_PORT, QVT_PORT_AEN_ONLINE);
}

// The daemon's callback stops the library and starts it again, events
// included, at each event while the race lasts; each such restart either
// finishes or has a call refused (the other thread stopping event delivery
// waits for the callback), never waits for ever.
struct CallbackRestarts {
    std::mutex mutex;
    std::condition_variable changed;
    bool racing = false;
    int running = 0;
    int finished = 0;
    int refused = 0;
};
CallbackRestarts callbackRestarts;

// A start call's answer from the callback: true when it was made.
bool made(const Json::Value &r)
{
    if (r.isMember("error")) {
        EXPECT_EQ(r["error"]["code"], 1) << r;  // refused
        return false;
    }
    EXPECT_EQ(r["result"], 0) << r;
    return true;
}

void restartFromCallback(const char *)
{
    CallbackRestarts &c = callbackRestarts;
    {
        std::lock_guard<std::mutex> hold(c.mutex);
        if (!c.racing)
            return;
        c.running++;
    }
    const int freed = free_hba_lib();
    EXPECT_TRUE(freed == 0 || freed == -1) << freed;
    const bool finished = freed == 0 && made(init_hba_lib(startRequest())) &&
                          made(register_for_events(object({{"dropOldEvents", true}})));
    std::lock_guard<std::mutex> hold(c.mutex);
    c.running--;
    (finished ? c.finished : c.refused)++;
    c.changed.notify_all();
}

void restartAtEachEvent(RacingPairs &t)
{
    {
        std::lock_guard<std::mutex> hold(callbackRestarts.mutex);
        callbackRestarts.racing = true;
    }
    registerEventProcessingCb(restartFromCallback);
    registerEvents(t);
}

// Sends an event and waits a little for the callback it causes to end.
void eventThenItsRestart(RacingPairs &t)
{
    CallbackRestarts &c = callbackRestarts;
    std::unique_lock<std::mutex> hold(c.mutex);
    const int before = c.finished + c.refused;
    hold.unlock();
    t.sendEvent(kFcPortPci, QVT_AEN_CAT_IOC, QVT_IOC_AEN_ENABLE);
    hold.lock();
    c.changed.wait_for(hold, std::chrono::milliseconds(300),
                       [&] { return c.finished + c.refused != before; });
}

// Starts the library and registers its events again, then leaves them a
// while for the other thread's events to reach them.
void restartAndRegister(RacingPairs &t)
{
    restart(t);
    registerEvents(t);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

// After the race, from a known start, an event's restart from the callback
// finishes; then the callbacks stop restarting, and once the library is
// started and registered again its events reach the daemon.
void restartsEnded(RacingPairs &t)
{
    CallbackRestarts &c = callbackRestarts;
    std::unique_lock<std::mutex> hold(c.mutex);
    const int before = c.finished;
    hold.unlock();
    restartAndRegister(t);
    t.sendEvent(kFcPortPci, QVT_AEN_CAT_IOC, QVT_IOC_AEN_ENABLE);
    hold.lock();
    const auto patience = std::chrono::seconds(20);
    EXPECT_TRUE(c.changed.wait_for(hold, patience, [&] { return c.finished > before; }));
    c.racing = false;
    EXPECT_TRUE(c.changed.wait_for(hold, patience, [&] { return c.running == 0; }));
    hold.unlock();
    restart(t);
    receiveEvents(t);
    eventsArrive(t);
}

// ---- The HBA API library's calls -------------------------------------------

void adapterName(RacingPairs &t)
{
    char name[256];
    EXPECT_EQ(t.hba.GetAdapterNameHandler(0, name), HBA_STATUS_OK);
    EXPECT_STREQ(name, "lab-fc-1");
}

void openByName(RacingPairs &t)
{
    HBA_HANDLE h = t.hba.OpenAdapterHandler(const_cast<char *>("lab-fc-1"));
    EXPECT_EQ(h, 1u);
}

void adapterEvents(RacingPairs &t)
{
    HBA_CALLBACKHANDLE cb = nullptr;
    ASSERT_EQ(t.hba.RegisterForAdapterEventsHandler(noAdapterEvent, nullptr, 1, &cb),
              HBA_STATUS_OK);
    EXPECT_EQ(t.hba.RemoveCallbackHandler(cb), HBA_STATUS_OK);
}

void portEvents(RacingPairs &t)
{
    HBA_CALLBACKHANDLE cb = nullptr;
    ASSERT_EQ(t.hba.RegisterForAdapterPortEventsHandler(noPortEvent, nullptr, 1,
                                                        snia_test::kFc1Port0, &cb),
              HBA_STATUS_OK);
    EXPECT_EQ(t.hba.RemoveCallbackHandler(cb), HBA_STATUS_OK);
}

void reportLuns(RacingPairs &t)
{
    const HBA_WWN target = snia_test::wwn(0x50, 0x0a, 0x7e, 0x51, 0xaa, 0, 1, 1);
    uint8_t rsp[64], sense[32];
    HBA_UINT32 rspSize = sizeof rsp, senseSize = sizeof sense;
    HBA_UINT8 status = 0xFF;
    EXPECT_EQ(t.hba.ScsiReportLUNsV2Handler(1, snia_test::kFc1Port0, target, rsp, &rspSize, &status,
                                            sense, &senseSize),
              HBA_STATUS_OK);
}

// The HBA API library freed and loaded again, as a client does to see the
// adapters added since its load; the calls racing it answer as before or
// with the error of an adapter that is gone.
void freeAndLoad(RacingPairs &t)
{
    EXPECT_EQ(t.hba.FreeLibraryHandler(), HBA_STATUS_OK);
    EXPECT_EQ(t.hba.LoadLibraryHandler(), HBA_STATUS_OK);
}

void adapterNameOrNone(RacingPairs &t)
{
    char name[256];
    const HBA_STATUS st = t.hba.GetAdapterNameHandler(0, name);
    EXPECT_TRUE(st == HBA_STATUS_ERROR_ILLEGAL_INDEX ||
                (st == HBA_STATUS_OK && std::string(name) == "lab-fc-1"))
        << st;
}

void portEventsOrNone(RacingPairs &t)
{
    HBA_CALLBACKHANDLE cb = nullptr;
    const HBA_STATUS st = t.hba.RegisterForAdapterPortEventsHandler(noPortEvent, nullptr, 1,
                                                                    snia_test::kFc1Port0, &cb);
    EXPECT_TRUE(st == HBA_STATUS_OK || st == HBA_STATUS_ERROR_ILLEGAL_WWN) << st;
    if (st == HBA_STATUS_OK) {
        EXPECT_EQ(t.hba.RemoveCallbackHandler(cb), HBA_STATUS_OK);
    }
}

void portAttributesOrNone(RacingPairs &t)
{
    HBA_PORTATTRIBUTES attributes;
    const HBA_STATUS st = t.hba.GetAdapterPortAttributesHandler(1, 0, &attributes);
    EXPECT_TRUE(st == HBA_STATUS_OK || st == HBA_STATUS_ERROR_INVALID_HANDLE) << st;
}

const Pair kPairs[] = {
    // The agent library: handle fields written while others read the handle.
    {"CurrentMacAgainstItself", Library::Agent, [](RacingPairs &t) { readEthPort(t, kEthPort); },
     [](RacingPairs &t) { readEthPort(t, kEthPort); }},
    {"PortAliasAgainstRemotePort", Library::Agent, setAlias(kFcPort, "race-alias-a"),
     [](RacingPairs &) { EXPECT_TRUE(answered(getCompleteRemotePort(remotePort()))); }},
    {"PortAliasAgainstRemotePortLuns", Library::Agent, setAlias(kFcPort, "race-alias-a"),
     [](RacingPairs &) { EXPECT_TRUE(getAllLunsByRemotePort(remotePort()).isArray()); }},
    {"PortAliasAgainstRemotePortStatistics", Library::Agent, setAlias(kFcPort, "race-alias-a"),
     [](RacingPairs &) {
         Json::Value r = remotePort();
         r["vfId"] = 0;
         EXPECT_TRUE(getDynamicRPortStatistics(r).isArray());
     }},
    {"PortAliasAgainstItself", Library::Agent, setAlias(kFcPort, "race-alias-a"),
     setAlias(kFcPort, "race-alias-b"), nullptr, aliasIsOneOf("race-alias-a", "race-alias-b")},
    {"EthernetPortAliasAgainstItsReader", Library::Agent, setAlias(kNicPort, "race-nic-alias"),
     [](RacingPairs &t) { readEthPort(t, kNicPort); }},
    {"AdapterAliasAgainstARefusedOne", Library::Agent,
     [](RacingPairs &) { EXPECT_TRUE(succeeded(renameAdapter())); },
     [](RacingPairs &) {
         const Json::Value r = setAdapterAlias(object({{"wwn", kFcAdapter}, {"alias", "a;b"}}));
         EXPECT_EQ(r["error"]["code"], 1002) << r;
     }},

    // The agent library: adapter records used while the inventory is rebuilt.
    {"AdapterStateAgainstStart", Library::Agent, enableAdapter, restart, slowDriver},
    {"AdapterAliasAgainstStart", Library::Agent, renameAdapterWhileStarting, restart, slowRenames},
    {"AdapterStateAgainstStopAndStart", Library::Agent, enableAdapter, stopAndRestart, slowDriver},
    {"AdapterAliasAgainstStopAndStart", Library::Agent, renameAdapterWhileStarting, stopAndRestart,
     slowRenames},
    {"TrunkingAgainstStart", Library::Agent, enableTrunk, restart, slowPortQueries},

    // The agent library: start and end calls, and the event thread.
    {"RegisterAgainstUnregister", Library::Agent, registerEvents, unregisterEvents},
    {"RegisterAgainstItself", Library::Agent, registerEvents, registerEvents},
    {"RegisterAgainstEventThread", Library::Agent, registerEvents, logicalPortsComeAndGo,
     receiveEvents, eventsArrive},
    {"RegisterAgainstStart", Library::Agent, registerEvents, restart},
    {"EventThreadAgainstStart", Library::Agent, functionEvents, restart, receiveEvents,
     eventsArrive},
    {"RestartFromEventCallbackAgainstStart", Library::Agent, eventThenItsRestart,
     restartAndRegister, restartAtEachEvent, restartsEnded},
    {"DriverUpdateStatusAgainstStart", Library::Agent,
     [](RacingPairs &) { EXPECT_TRUE(answered(getDriverUpdateStatus(Json::Value()))); }, restart},

    // The HBA API library.
    {"AdapterNameAgainstOpenByName", Library::Snia, adapterName, openByName},
    {"AdapterNameAgainstAdapterEvents", Library::Snia, adapterName, adapterEvents},
    {"AdapterNameAgainstPortEvents", Library::Snia, adapterName, portEvents},
    {"AdapterNameAgainstScsiReportLuns", Library::Snia, adapterName, reportLuns},
    {"AdapterNameAgainstFreeAndLoad", Library::Snia, adapterNameOrNone, freeAndLoad},
    {"PortEventsAgainstFreeAndLoad", Library::Snia, portEventsOrNone, freeAndLoad},
    {"PortAttributesAgainstFreeAndLoad", Library::Snia, portAttributesOrNone, freeAndLoad},
};

TEST_P(RacingPairs, BothThreadsGetTheirOwnAnswers)
{
    const Pair &p = GetParam();
    if (p.setUp)
        p.setUp(*this);
    race(p);
    if (p.check)
        p.check(*this);
}

INSTANTIATE_TEST_SUITE_P(Libraries, RacingPairs, ::testing::ValuesIn(kPairs),
                         [](const ::testing::TestParamInfo<Pair> &info) {
                             return std::string(info.param.name);
                         });

}  // namespace
