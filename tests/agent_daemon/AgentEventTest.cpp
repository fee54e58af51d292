// Driver events end to end: an event the simulator raises, or queued before
// the daemon started, reaches the daemon's event ring, its event log and
// the "event.*" methods, over the real agent library.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "AgentHarness.h"

namespace {

// Runs the simulator tool with `args`; its exit status.
int qvtsim(const std::vector<std::string> &args)
{
    pid_t pid = fork();
    if (pid == 0) {
        std::vector<char *> argv{const_cast<char *>(QVTSIM_TOOL)};
        for (const std::string &a : args)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        execv(QVTSIM_TOOL, argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

Json::Value oneParam(const Json::Value &value)
{
    Json::Value params(Json::arrayValue);
    params.append(value);
    return params;
}

class AgentEventTest : public AgentFixture {
protected:
    // A daemon over the default simulated adapters, not yet started.
    void prepare()
    {
        AgentOptions options;
        options.library = AgentOptions::Library::Real;
        agent.reset(new AgentHarness(std::move(options)));
    }
    void start()
    {
        std::string why;
        ASSERT_TRUE(agent->start(&why)) << why;
    }
    int event(std::vector<std::string> args)
    {
        std::vector<std::string> all{"event", "--root", agent->path("sim-root")};
        all.insert(all.end(), args.begin(), args.end());
        return qvtsim(all);
    }
    // The event log once an entry with message `last` is in it (null when
    // it never is). Events are delivered in order, so those sent before it
    // have been logged by then.
    Json::Value eventsThrough(const std::string &last)
    {
        for (int i = 0; i < 400; i++) {
            Json::Value r = agent->rpc("event.getEventLog", oneParam(1))["result"];
            for (const Json::Value &e : r)
                if (e["eventMsg"].asString() == last)
                    return r;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return Json::Value();
    }
    // The event log once it holds `count` events (null when it never does).
    Json::Value eventsOnceThere(unsigned count)
    {
        for (int i = 0; i < 400; i++) {
            Json::Value r = agent->rpc("event.getEventLog", oneParam(1))["result"];
            if (r.size() >= count)
                return r;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return Json::Value();
    }
};

TEST_F(AgentEventTest, SimulatorEventReachesTheEventLog)
{
    prepare();
    start();
    ASSERT_EQ(event({"--fn", "0000:04:00.1", "--category", "2", "--event", "2"}), 0);
    Json::Value events = eventsOnceThere(1);
    ASSERT_EQ(events.size(), 1u) << events;
    EXPECT_EQ(events[0]["eventMsg"].asString(),
              "Base port offline: WWN = 20:00:0A:7E:51:00:01:01.");
    EXPECT_EQ(events[0]["adapterSerialNum"].asString(), "QVS0000101");
    EXPECT_EQ(events[0]["basePortWwn"].asString(), "20:00:0A:7E:51:00:01:01");
    EXPECT_EQ(agent->rpc("event.getEventLogByTimestamp", oneParam(0))["result"].size(), 1u);
    EXPECT_NE(agent->readFile("log/events.log").find("Base port offline"), std::string::npos);
}

// The base port's own logical port is registered at start: its remote-port
// and nexus events reach the event log, and an adapter's add event, which
// two registrations receive, is logged once.
TEST_F(AgentEventTest, BasePortAndAdapterEventsAreLoggedOnce)
{
    prepare();
    start();
    const std::string fn = "0000:04:00.1";
    ASSERT_EQ(event({"--fn", fn, "--category", "4", "--event", "1"}), 0);  // remote port online
    ASSERT_EQ(event({"--fn", fn, "--category", "5", "--event", "1"}), 0);  // nexus online
    ASSERT_EQ(event({"--fn", fn, "--category", "1", "--event", "1"}), 0);  // adapter added
    ASSERT_EQ(event({"--fn", fn, "--category", "2", "--event", "2"}), 0);  // port offline
    const Json::Value events = eventsThrough("Base port offline: WWN = 20:00:0A:7E:51:00:01:01.");
    ASSERT_TRUE(events.isArray()) << "the last event never arrived";
    const std::string rport =
        "Remote port (WWN = 50:0A:7E:51:BB:00:01:01) online for logical port (WWN = "
        "20:00:0A:7E:51:00:01:01).";
    const std::string nexus =
        "Target (WWN = 50:0A:7E:51:BB:00:01:01) is online for initiator (WWN = "
        "20:00:0A:7E:51:00:01:01).";
    std::map<std::string, int> seen;
    for (const Json::Value &e : events) {
        const std::string msg = e["eventMsg"].asString();
        seen[msg.rfind("New adapter found: ", 0) == 0 ? "add" : msg]++;
        if (msg == rport || msg == nexus) {
            EXPECT_EQ(e["basePortWwn"].asString(), "20:00:0A:7E:51:00:01:01") << e;
            EXPECT_EQ(e["adapterSerialNum"].asString(), "QVS0000101") << e;
        }
    }
    EXPECT_EQ(seen[rport], 1) << events;
    EXPECT_EQ(seen[nexus], 1) << events;
    EXPECT_EQ(seen["add"], 1) << events;
    EXPECT_EQ(events.size(), 4u) << events;
}

// A forged message (a user process as sender) is not delivered; a later
// kernel one is.
TEST_F(AgentEventTest, OnlyKernelEventsAreDelivered)
{
    prepare();
    start();
    ASSERT_EQ(
        event({"--fn", "0000:04:00.1", "--category", "9", "--event", "2", "--sender", "4321"}), 0);
    ASSERT_EQ(event({"--fn", "0000:04:00.1", "--category", "2", "--event", "1"}), 0);
    Json::Value events = eventsOnceThere(1);
    ASSERT_EQ(events.size(), 1u) << events;
    EXPECT_EQ(events[0]["eventMsg"].asString(), "Base port online: WWN = 20:00:0A:7E:51:00:01:01.");
}

// Events the driver queued for the agent before it started are replayed.
TEST_F(AgentEventTest, QueuedEventsAreReplayedAtStart)
{
    prepare();
    ASSERT_EQ(event({"--fn", "0000:04:00.1", "--category", "2", "--event", "7", "--queue", "1"}),
              0);
    start();
    Json::Value events = eventsOnceThere(1);
    ASSERT_EQ(events.size(), 1u) << events;
    EXPECT_EQ(events[0]["eventMsg"].asString(),
              "Base port enabled: WWN = 20:00:0A:7E:51:00:01:01.");
}

}  // namespace
