// The "diagnostics." methods end to end: the real daemon over HTTPS, the
// real agent library and the simulator's default topology. Tests are posted
// under a request id, started, and their records read until the job ends.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "AgentHarness.h"
#include "TestJson.h"
#include "sim_control.h"

namespace {

using qvttest::params;

// The worldwide names have to match the simulator's default topology, because the tests use them
// without looking them up first. The adapter and port names differ only in the last byte, 00
// against 01, and are not interchangeable: adapter arguments take kFcAdapter, port arguments
// kFcPort.
const char *const kFcAdapter = "10:00:0A:7E:51:00:01:00";
const char *const kFcPort = "20:00:0A:7E:51:00:01:01";
const char *const kRemote = "50:0A:7E:51:BB:00:01:01";

// Each test follows the same path: requestId gets an id, one or more do... calls queue work under
// it, and runJob starts the job and gathers what it logged. Checks then read the counters directly
// and the log text through lastOf.
class AgentDiagnosticsTest : public AgentFixture {
protected:
    void SetUp() override
    {
        AgentOptions options;
        options.library = AgentOptions::Library::Real;
        options.secure = true;
        startAgent(std::move(options));
    }
    // The daemon returns the id as a number, but the other methods are passed it as a string,
    // hence the conversion.
    std::string requestId()
    {
        Json::Value id = agent->rpc("diagnostics.getRequestID", params());
        EXPECT_TRUE(id["result"].isInt()) << id;
        return std::to_string(id["result"].asInt());
    }
    // Starts the job and reads its results until no test waits or runs;
    // returns the last counters with every log entry read.
    Json::Value runJob(const std::string &id)
    {
        Json::Value started = agent->rpc("diagnostics.startTests", params(id, true));
        EXPECT_TRUE(started["result"].isNull() && !started.isMember("error")) << started;
        Json::Value logs(Json::arrayValue), r;
        // Bounds the wait at 400 polls with 25 ms between them, about 10 seconds plus the time of
        // the calls. Reaching the limit raises no failure here; the last counters are returned, so
        // callers must check the passed or failed counts themselves.
        for (int i = 0; i < 400; ++i) {
            r = agent->rpc("diagnostics.getDiagnosticsResults", params(id))["result"];
            // A read hands over log entries only once, so each batch has to be kept here or it is
            // lost. A reply without testLogs yields a null value, which iterates as empty.
            for (const Json::Value &entry : r["testLogs"])
                logs.append(entry);
            // Both counters must be zero, since a queued test may not be executing yet. A missing
            // counter also reads as 0, so an error reply ends the loop at once.
            if (r["numTestsReady"].asInt() == 0 && r["numTestsExecuting"].asInt() == 0)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        // Replaces the final reply's own batch, which may be empty, with the entries of all polls
        // in the order they were read.
        r["testLogs"] = logs;
        return r;
    }
    // The last log entry of the named test.
    static Json::Value lastOf(const Json::Value &r, const std::string &testName)
    {
        // Stays null when no entry has that name; its fields then read as empty strings, so the
        // callers' text comparisons fail rather than crash.
        Json::Value last;
        for (const Json::Value &entry : r["testLogs"])
            if (entry["testName"].asString() == testName)
                last = entry;
        return last;
    }
    void expectQueued(const Json::Value &reply)
    {
        // A missing member also reads as null, so isMember is needed to tell an explicit null
        // result from no result at all.
        EXPECT_TRUE(reply.isMember("result") && reply["result"].isNull()) << reply;
        EXPECT_FALSE(reply.isMember("error")) << reply;
    }
};

TEST_F(AgentDiagnosticsTest, ThreeCycleLoopback)
{
    const std::string id = requestId();
    // The arguments reappear in the checks below: 16 as the link speed, 3 as the cycles, 1000 as
    // the frame count and A5 as the pattern. Good frames add up over the cycles, 3 x 1000 = 3000.
    expectQueued(
        agent->rpc("diagnostics.doLoopbackTest", params(id, "", kFcPort, 1, 16, 3, "1000", "A5")));
    Json::Value r = runJob(id);
    EXPECT_EQ(1, r["numTestsPassed"].asInt()) << r;
    EXPECT_EQ(1, r["numTotalTests"].asInt());
    const Json::Value last = lastOf(r, "LoopbackTest");
    EXPECT_EQ("Completed 3 of 3 cycles of test without errors : BadFrameNo=0 BadFrameOff=0 "
              "GoodFrameRcv=3000 output=diag loopback is successful ",
              last["message"].asString())
        << r;
    EXPECT_EQ("PASSED", last["status"].asString());
    EXPECT_EQ(std::string("Port=") + kFcPort +
                  ",Data Pattern=A5,Subtest ID=Internal,Link Speed=16,Frame Count=1000",
              last["testConfig"].asString());
    EXPECT_EQ(7u, r["testLogs"].size());  // started, then two records per cycle
    // The worker took the port down for the test and up again.
    Json::Value port = agent->rpc("discovery.getPortByWwn", params(kFcPort))["result"];
    EXPECT_TRUE(port["portStatus"].asBool()) << port;
}

TEST_F(AgentDiagnosticsTest, FabricAndMemoryTestsInOneJob)
{
    const std::string id = requestId();
    Json::Value target;
    target["portWwn"] = kFcPort;
    target["localPortWwn"] = kFcPort;
    target["remotePortWwn"] = kRemote;
    target["vfID"] = 0;
    Json::Value targets(Json::arrayValue);
    targets.append(target);
    // All three methods accept the same target list, while the memory test takes just the adapter.
    // Queuing the four under one id before runJob makes a single start run them all, which gives
    // the count of 4.
    for (const char *method :
         {"diagnostics.doEchoTest", "diagnostics.doFCPingTest", "diagnostics.doFCTraceRoute"})
        expectQueued(agent->rpc(method, params(id, kFcAdapter, targets, 1)));
    expectQueued(agent->rpc("diagnostics.doMemoryTest", params(id, kFcAdapter)));
    Json::Value r = runJob(id);
    EXPECT_EQ(4, r["numTestsPassed"].asInt()) << r;
    struct {
        const char *testName, *message;
    } expected[] = {
        {"EchoTest", "Test completed without errors : output=FC ECHO completed successfully "},
        {"FCPingTest", "Test completed without errors : output=FC Ping completed successfully "},
        {"FCTraceTest", "Test completed without errors : output=FC Traceroute completed "
                        "successfully. Path Info:{ 1 : ["},
        {"MemoryTest", "Test completed without errors : output=diag memtest successful "},
    };
    for (const auto &e : expected) {
        const std::string message = lastOf(r, e.testName)["message"].asString();
        // Position 0 means the message begins with the expected text. Only the prefix is compared
        // because the traceroute message goes on with path details after the bracket.
        EXPECT_EQ(0u, message.find(e.message)) << e.testName << ": " << message;
    }
    // Results are read once; the counters stay.
    Json::Value again = agent->rpc("diagnostics.getDiagnosticsResults", params(id))["result"];
    EXPECT_FALSE(again.isMember("testLogs")) << again;
    EXPECT_EQ(4, again["numTotalTests"].asInt());
}

// A remote port that does not answer ECHO (the exchange times out): the
// test fails with the text that names the likely cause.
TEST_F(AgentDiagnosticsTest, EchoUnansweredFails)
{
    // The state is changed before the test is queued, so the job meets a silent remote port.
    // ASSERT stops here if the update fails, as the echo could otherwise pass and mislead.
    ASSERT_TRUE(qvtsim::update_state(agent->path("sim-root"), [](Json::Value &state) {
        // Iterates by reference so that the edit lands in the simulator state and not in a copy.
        // The address must be that of the function behind kFcPort.
        for (Json::Value &fn : state["functions"])
            if (fn["pci"].asString() == "0000:04:00.1")
                fn["echo_reply"] = "none";
        return true;
    }));
    const std::string id = requestId();
    Json::Value target;
    target["portWwn"] = kFcPort;
    target["localPortWwn"] = kFcPort;
    target["remotePortWwn"] = kRemote;
    Json::Value targets(Json::arrayValue);
    targets.append(target);
    expectQueued(agent->rpc("diagnostics.doEchoTest", params(id, kFcAdapter, targets, 1)));
    Json::Value r = runJob(id);
    EXPECT_EQ(0, r["numTestsPassed"].asInt()) << r;
    EXPECT_EQ(1, r["numTestsFailed"].asInt()) << r;
    const Json::Value last = lastOf(r, "EchoTest");
    EXPECT_EQ("FAILED", last["status"].asString()) << r;
    EXPECT_NE(std::string::npos,
              last["message"].asString().find(
                  "output=RPORT might not support ECHO (which is optional as per FC-LS standard)"))
        << last;
}

TEST_F(AgentDiagnosticsTest, DportRound)
{
    // D-port mode is switched on before the test and stays on until the results have been fetched
    // again below, because that query is refused once the mode is off.
    Json::Value enabled = agent->rpc("diagnostics.dPortEnable", params("1", kFcPort, true));
    EXPECT_EQ(parseJson(R"({"status": 0})"), enabled["result"]) << enabled;

    const std::string id = requestId();
    expectQueued(
        agent->rpc("diagnostics.doDportTest", params(id, kFcAdapter, kFcPort, "0", "0", 1)));
    Json::Value r = runJob(id);
    EXPECT_EQ(1, r["numTestsPassed"].asInt()) << r;
    // The passed record gives one entry per reported sub-test.
    const Json::Value logs = r["testLogs"];
    // Must be fatal: the index below subtracts 3 from an unsigned size, which would wrap round
    // with fewer entries.
    ASSERT_GE(logs.size(), 3u) << r;
    const char *names[] = {"electricalLoopBackTest", "opticalLoopBackTest", "linkTrafficTest"};
    for (Json::ArrayIndex i = 0; i < 3; ++i) {
        // Picks the last three entries, in order, whatever progress records come before them. With
        // 5 entries, i = 0, 1, 2 reads indexes 2, 3 and 4.
        const Json::Value &entry = logs[logs.size() - 3 + i];
        EXPECT_EQ(names[i], entry["testName"].asString()) << entry;
        EXPECT_EQ("Passed", entry["status"].asString()) << entry;
        EXPECT_TRUE(entry.isMember("startDateStr")) << entry;
        EXPECT_EQ("Test completed without errors : output=DPort test result fetched "
                  "successfully, DportMode: Auto, RoundtripLinkLatency: 20, "
                  "EstimatedCableDistance: 3, BuffersRequired: 8",
                  entry["message"].asString());
    }

    // The same sub-tests can be fetched by port name, without the request id, after the job has
    // ended.
    Json::Value result = agent->rpc("diagnostics.getDPortTestResults", params(kFcPort))["result"];
    ASSERT_EQ(3u, result.size()) << result;
    EXPECT_EQ("linkTrafficTest", result[2]["testName"].asString());
    EXPECT_EQ("Passed", result[2]["status"].asString());

    Json::Value disabled = agent->rpc("diagnostics.dPortEnable", params("1", kFcPort, false));
    EXPECT_EQ(parseJson(R"({"status": 0})"), disabled["result"]) << disabled;
    Json::Value off = agent->rpc("diagnostics.getDPortTestResults", params(kFcPort));
    EXPECT_EQ(1713, off["error"]["code"].asInt()) << off;
    EXPECT_EQ("D-port mode is not enabled", off["error"]["message"].asString());
}

TEST_F(AgentDiagnosticsTest, RefusedRequests)
{
    // Neither id here came from requestId, and starting and cancelling report different codes,
    // 1703 and 1708.
    Json::Value start = agent->rpc("diagnostics.startTests", params("0", true));
    EXPECT_EQ(1703, start["error"]["code"].asInt()) << start;
    Json::Value cancel = agent->rpc("diagnostics.cancelTests", params("999999"));
    EXPECT_EQ(1708, cancel["error"]["code"].asInt()) << cancel;
    // Unlike the two calls above, this one succeeds, and it needs no request id or job.
    Json::Value optics = agent->rpc("diagnostics.getOpticsSFP", params(kFcPort))["result"];
    EXPECT_EQ("SFP", optics["extendedID"].asString()) << optics;
    EXPECT_EQ("sw", optics["media"].asString());
}

}  // namespace
