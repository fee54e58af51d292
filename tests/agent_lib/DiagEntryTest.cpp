// The diagnostics of the agent library over the simulator: the text each
// test runner leaves in its cycle's record, the memory test's outcomes
// around the adapter's enable state, and the D-port results.
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "../common/SimFunction.h"
#include "AgtLibDiag.h"
#include "HbaDiagQueue.h"
#include "HbaDiagnostics.h"
#include "SimFixture.h"
#include "qvt_ioc_records.h"
#include "qvtl_adapter.h"
#include "qvtl_status.h"

namespace {

using qvttest::object;

// The adapter's WWN and the WWN of one of its ports. Adapter-wide tests take the first as
// "hbaWwn", port tests the second as "portWwn". The simulator changes below that affect this port
// are made on PCI function 0000:04:00.1.
const char *const kFcAdapter = "10:00:0A:7E:51:00:01:00";
const char *const kFcPort = "20:00:0A:7E:51:00:01:01";
const char *const kEthMac = "0A:7E:51:00:02:20";
const char *const kRemote = "50:0A:7E:51:BB:00:01:01";

// The library over the default topology, whose FC adapter is not trunked
// (a trunked adapter takes no loopback test while a port is up).
class DiagSim : public AgentSim {
protected:
    // The base class's SetUp is not called, because this one sets up its own simulator root with
    // the default topology. TearDown does call the base class.
    void SetUp() override
    {
        root = std::make_unique<qvtsim::SimRoot>();
        // The root has to be active before the library starts, since the library finds its
        // adapters there.
        root->activate();
        startResult = init_hba_lib(request("appId", 1));
        queue.reset(new HbaDiagnostics);
    }
    void TearDown() override
    {
        // A worker may still be running a test when the body ends, for instance after a failed
        // assertion. The wait is bounded at 2000 rounds of 5 ms, about 10 seconds.
        for (int i = 0; i < 2000 && !queue->idle(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // An expectation and not an assertion, so the clean-up below runs even when the queue is
        // still busy.
        EXPECT_TRUE(queue->idle());
        // The queue goes before the base class tears down the rest, because its tests call into
        // the library and the simulator.
        queue.reset();
        AgentSim::TearDown();
    }
    // Runs one test of one cycle to its end; returns its last log entry.
    Json::Value runOne(Json::Value request)
    {
        // Each run takes a new number, so the results polled below cannot be those of an earlier
        // run in the same test.
        const int job = ++lastJob;
        request["requestID"] = std::to_string(job);
        // Posting only queues the test and startTests sets it going. Both answer null when they
        // accept the request.
        EXPECT_TRUE(queue->postDiagnostics(request).isNull()) << request;
        EXPECT_TRUE(queue->startTests(object({{"requestID", std::to_string(job)}})).isNull());
        Json::Value last;
        for (int i = 0; i < 2000; ++i) {
            // The log entries and the counters come from one reply, so once the counters reach
            // zero the entry kept in last belongs to the finished test.
            Json::Value r = queue->_getDiagnosticsResults(job);
            for (const Json::Value &entry : r["testLogs"])
                last = entry;
            // Both counters have to be zero: a test that is queued but not yet picked up counts as
            // ready while nothing is executing.
            if (r["numTestsExecuting"].asInt() == 0 && r["numTestsReady"].asInt() == 0)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // If the time runs out this is the latest entry so far, or null if there was none. The
        // caller's comparison of status and message then fails.
        return last;
    }
    // Held by pointer so that SetUp can create it after the library starts and TearDown can
    // destroy it before the library ends.
    std::unique_ptr<HbaDiagnostics> queue;
    int lastJob = 0;
};

TEST_F(DiagSim, EachRunnerLeavesItsTestsText)
{
    // The D-port case at the end of the table needs the mode switched on; without it the port has
    // no D-port result to give.
    ASSERT_TRUE(setDport(object({{"portWwn", kFcPort}, {"state", true}})) ==
                object({{"status", 0}}));
    // The status has to match exactly, but the message is only the expected beginning. The trace
    // route case needs this, since its text stops at "Path Info:{" and the hops follow. The D-port
    // case expects "Passed" where the other passing tests have "PASSED".
    struct Case {
        Json::Value request;
        const char *status, *message;
    } cases[] = {
        {object({{"function", "QuickTest"}, {"hbaWwn", kFcAdapter}}), "PASSED",
         "Test completed without errors"},
        {object({{"function", "POSTest"}, {"hbaWwn", kFcAdapter}}), "FAILED",
         "Test completed with errors"},
        {object({{"function", "MemoryTest"}, {"hbaWwn", kFcAdapter}}), "PASSED",
         "Test completed without errors : output=diag memtest successful "},
        {object({{"function", "PCILoopbackTest"},
                 {"portWwn", kFcPort},
                 {"dataPattern", "16"},
                 {"frameCount", "8"}}),
         "PASSED", "Test completed without errors : output=diag pciloopback is successful "},
        {object({{"function", "LoopbackTest"},
                 {"portWwn", kFcPort},
                 {"mode", 1},
                 {"speed", 16},
                 {"dataPattern", "A5"},
                 {"frameCount", "1000"}}),
         "PASSED",
         "Test completed without errors : BadFrameNo=0 BadFrameOff=0 GoodFrameRcv=1000 "
         "output=diag loopback is successful "},
        {object({{"function", "EthLoopbackTest"},
                 {"portWwn", kEthMac},
                 {"mode", 4},
                 {"speed", 10},
                 {"dataPattern", "A5"},
                 {"frameCount", "20"}}),
         "PASSED",
         "Test completed without errors : BadFrameNo=0 BadFrameOff=0 GoodFrameRcv=20 "
         "output=Loopback test status for port is Success "},
        {object({{"function", "QueueTest"}, {"portWwn", kFcPort}}), "PASSED",
         "Test completed without errors : output=Diag Queuetest for all queues are successful "},
        {object({{"function", "LEDTest"},
                 {"portWwn", kFcPort},
                 {"command", 2},
                 {"color", 1},
                 {"frequency", 5},
                 {"ledBitmap", 257}}),
         "PASSED", "Test completed without errors"},
        {object({{"function", "LEDTest"}, {"portWwn", kFcPort}, {"command", 4}}), "FAILED",
         "Test completed with errors"},
        {object({{"function", "BeaconTest"},
                 {"hbaWwn", kFcAdapter},
                 {"beaconOn", true},
                 {"duration", 5}}),
         "PASSED", "Test completed without errors"},
        {object({{"function", "EchoTest"},
                 {"portWwn", kFcPort},
                 {"localPortWwn", kFcPort},
                 {"remotePortWwn", kRemote}}),
         "PASSED", "Test completed without errors : output=FC ECHO completed successfully "},
        {object({{"function", "FCPingTest"},
                 {"portWwn", kFcPort},
                 {"localPortWwn", kFcPort},
                 {"remotePortWwn", kRemote},
                 {"vfID", 0}}),
         "PASSED", "Test completed without errors : output=FC Ping completed successfully "},
        {object({{"function", "FCTraceTest"},
                 {"portWwn", kFcPort},
                 {"localPortWwn", kFcPort},
                 {"remotePortWwn", kRemote}}),
         "PASSED",
         "Test completed without errors : output=FC Traceroute completed successfully. Path "
         "Info:{"},
        {object({{"function", "DPortTest"}, {"portWwn", kFcPort}, {"hbaWwn", kFcAdapter}}),
         "Passed",
         "Test completed without errors : output=DPort test result fetched successfully, "
         "DportMode: Auto, RoundtripLinkLatency: 20, EstimatedCableDistance: 3, "
         "BuffersRequired: 8"},
    };
    // The Ethernet function of the converged port is down already; the
    // worker takes the port's FCoE side down around the test.
    ASSERT_TRUE(qvttest::change_sim_function(root->root(), "0000:05:00.2", [](Json::Value &fn) {
        fn["pport"]["state"] = 8u;  // disabled
    }));
    // The cases run one after another on the same queue and simulator, so a state change made by
    // one is still there for the next.
    for (const Case &c : cases) {
        Json::Value last = runOne(c.request);
        EXPECT_EQ(c.status, last["status"].asString()) << c.request << last;
        const std::string message = last["message"].asString();
        // The message is cut to the length of the expected text. A shorter message is compared
        // whole and so does not match.
        EXPECT_EQ(c.message, message.substr(0, strlen(c.message))) << c.request << last;
    }
}

// A trace route's path names each switch in order and ends with the brace.
TEST_F(DiagSim, TraceRouteTextListsThePath)
{
    hbaFcDiagInfo_t info = {};
    ASSERT_EQ(0, hba_fcTraceRouteTest(kFcPort, kFcPort, kRemote, 0, &info));
    const std::string text = info.output;
    // A find result of 0 means that the text begins with this, so nothing may come before the
    // first hop.
    EXPECT_EQ(0u, text.find("FC Traceroute completed successfully. Path Info:{ 1 : [")) << text;
    // A second numbered hop shows that the path goes on past the first switch, with a comma
    // between the entries.
    EXPECT_NE(std::string::npos, text.find("], 2 : [")) << text;
    EXPECT_EQ("]}", text.substr(text.size() - 2)) << text;
    // The port WWN has nine octets instead of eight, so the call fails. The structure is reused on
    // purpose: the failure text has to replace the path left by the successful call.
    EXPECT_EQ(1, hba_fcTraceRouteTest("20:00:0A:7E:51:00:01:01:00", kFcPort, kRemote, 0, &info));
    EXPECT_STREQ(qvtl_status_to_string(QVT_STATUS_FAILED), info.output);
}

// An ECHO the remote port ignores times out (result 5 and the text naming
// the likely cause); an empty reply is no success either.
TEST_F(DiagSim, EchoWithoutAnswer)
{
    // The setting belongs to the local port's own function, so the echo goes unanswered whichever
    // remote port is named.
    ASSERT_TRUE(qvttest::change_sim_function(root->root(), "0000:04:00.1",
                                             [](Json::Value &fn) { fn["echo_reply"] = "none"; }));
    hbaFcDiagInfo_t info = {};
    EXPECT_EQ(QVT_STATUS_ETIMER, hba_fcEchoTest(kFcPort, kFcPort, kRemote, &info));
    EXPECT_STREQ("RPORT might not support ECHO (which is optional as per FC-LS standard)",
                 info.output);

    // This reply setting sits in the simulator's common control section, not in one function's
    // record as echo_reply does.
    ASSERT_TRUE(qvtsim::update_state(root->root(), [](Json::Value &state) {
        state["control"]["fcpt_reply"] = "empty";
        return true;
    }));
    // The port answers echoes again, so the empty reply is the only thing left to fail the test.
    // With "none" still set, the timeout would come first and hide it.
    ASSERT_TRUE(qvttest::change_sim_function(root->root(), "0000:04:00.1",
                                             [](Json::Value &fn) { fn["echo_reply"] = "accept"; }));
    EXPECT_EQ(QVT_STATUS_FAILED, hba_fcEchoTest(kFcPort, kFcPort, kRemote, &info));
    EXPECT_STREQ(qvtl_status_to_string(QVT_STATUS_FAILED), info.output);
}

TEST_F(DiagSim, MemoryTestOutcomes)
{
    // The memory test is asked for by adapter, and its bad-word setting is made on this first PCI
    // function and not on the port function the echo tests change.
    const std::string fc0 = "0000:04:00.0";
    struct Case {
        const char *name;
        // It has to return void because the assertions inside use a plain return. A failed one
        // ends only the arrangement, and the loop goes on with the memory test.
        std::function<void()> arrange;
        // The whole object is compared, so a missing or extra member fails the case. JsonCpp also
        // treats signed and unsigned numbers as different types, which is why the addresses are
        // written as Json::UInt while "status" stays a plain int.
        Json::Value expected;
    } cases[] = {
        {"passes", [] {}, object({{"failed", false}, {"output", "diag memtest successful"}})},
        // The adapter's own verdict travels in the result record; only a
        // failed command fails the test, with the record's members.
        {"refused by the adapter",
         [&] {
             // The command itself is refused, so no result record is filled in: the numbers stay 0
             // and the type reads "Unknown", but the members are still in the reply.
             ASSERT_TRUE(qvtsim::force_status(root->root(), QVT_IOCMD_DIAG_MEMTEST,
                                              QVT_STATUS_HDMA_FAILED));
         },
         object({{"failed", true},
                 {"output", qvtl_status_to_string(QVT_STATUS_HDMA_FAILED)},
                 {"status", 0},
                 {"address", Json::UInt(0)},
                 {"expected value", Json::UInt(0)},
                 {"actual value", Json::UInt(0)},
                 {"error status", Json::UInt(0)},
                 {"error address", Json::UInt(0)},
                 {"type", "Unknown"}})},
        {"finds a bad word",
         [&] {
             // Here the command works and its record reports the fault: at 0x00200040 the word
             // should be 0 and reads 0x100, so one bit differs. The setting is made in the
             // function's own record and not as a forced status, so a case that expects a pass
             // belongs ahead of this one.
             ASSERT_TRUE(qvttest::change_sim_function(
                 root->root(), fc0, [](Json::Value &fn) { fn["memtest_fail"] = true; }));
         },
         object({{"failed", true},
                 {"output", qvtl_status_to_string(QVT_STATUS_MEMTEST_FAILED)},
                 {"status", 1},
                 {"address", Json::UInt(0x00200040)},
                 {"expected value", Json::UInt(0)},
                 {"actual value", Json::UInt(0x100)},
                 {"error status", Json::UInt(1)},
                 {"error address", Json::UInt(0x00200040)},
                 {"type", "walk01"}})},
        {"cannot disable",
         [&] { ASSERT_TRUE(qvtsim::force_status(root->root(), QVT_IOCMD_IOC_DISABLE, 1)); },
         object({{"failed", true}, {"output", "Unable to Disable the Adapter"}})},
    };
    for (const Case &c : cases) {
        // Forced statuses are dropped before the next one is arranged. Otherwise the refusal of
        // the second case would still be in force in the third and hide the bad word.
        qvtsim::clear_forced(root->root());
        c.arrange();
        Json::Value r = diagMemoryTest(object({{"hbaWwn", kFcAdapter}}));
        EXPECT_EQ(c.expected, r) << c.name << r;
        // The test has to take the adapter down to run, so after each outcome it has to be enabled
        // again, also when the disable was refused.
        EXPECT_EQ(QVT_FALSE, qvtl_adapter_is_disabled(1)) << c.name;
    }
    // An adapter that cannot be enabled again after the test fails it.
    qvtsim::clear_forced(root->root());
    // Forcing only the enable command lets the disable succeed. If the last case's forced disable
    // were still set, the test would stop there and never reach the enable.
    ASSERT_TRUE(qvtsim::force_status(root->root(), QVT_IOCMD_IOC_ENABLE, 1));
    Json::Value r = diagMemoryTest(object({{"hbaWwn", kFcAdapter}}));
    EXPECT_TRUE(r["failed"].asBool()) << r;
    // Only the beginning of the text is fixed; what follows it is free.
    EXPECT_EQ(0u, r["output"].asString().find("Adapter enable failed after the test")) << r;
}

TEST_F(DiagSim, DportResultsBeforeAndAfterATest)
{
    // Asking for results while the mode is off gives an error object, not an empty list.
    Json::Value off = getDPortTestResult(object({{"portWwn", kFcPort}}));
    EXPECT_EQ(1713, off["error"]["code"].asInt()) << off;
    EXPECT_EQ("D-port mode is not enabled", off["error"]["message"].asString());
    // Switching the mode off when it is off already is refused with error 1 and the library's own
    // status text, so a caller cannot treat the call as repeatable.
    Json::Value again = setDport(object({{"portWwn", kFcPort}, {"state", false}}));
    EXPECT_EQ(1, again["error"]["code"].asInt());
    EXPECT_EQ(qvtl_status_to_string(QVT_STATUS_DPORT_DISABLED),
              again["error"]["message"].asString());

    ASSERT_EQ(object({{"status", 0}}), setDport(object({{"portWwn", kFcPort}, {"state", true}})));
    hbaDportTestInfo_t info = {};
    hbaFcDiagInfo_t text = {};
    // The call waits until the test has ended, so the results can be read right after it. It fills
    // two structures: info with the verdict and text with the message.
    ASSERT_EQ(0, hba_dPortTest(kFcPort, 0, 0, &info, &text));
    EXPECT_STREQ("Passed", info.status);
    EXPECT_STREQ("DPort test result fetched successfully", text.output);
    Json::Value r = getDPortTestResult(object({{"portWwn", kFcPort}}));
    // After a test the reply is an array with one entry for each of the three stages; the size is
    // asserted because the loop below indexes up to 2.
    ASSERT_EQ(3u, r.size()) << r;
    const char *names[] = {"electricalLoopBackTest", "opticalLoopBackTest", "linkTrafficTest"};
    for (Json::ArrayIndex i = 0; i < 3; ++i) {
        EXPECT_EQ(names[i], r[i]["testName"].asString());
        EXPECT_EQ("Passed", r[i]["status"].asString());
        EXPECT_EQ(std::string("Port=") + kFcPort, r[i]["testConfig"].asString());
        // The start time differs from run to run, so only its presence is checked.
        EXPECT_TRUE(r[i].isMember("startDateStr"));
        // The three entries carry the same message: the short text of the direct call above,
        // followed by the mode and the measured values.
        EXPECT_EQ("DPort test result fetched successfully, DportMode: Auto, RoundtripLinkLatency: "
                  "20, EstimatedCableDistance: 3, BuffersRequired: 8",
                  r[i]["message"].asString());
    }
}

// A test that does not leave "In progress" within the wait's bound ends
// with a timeout text, and one that settles elsewhere names the state.
TEST_F(DiagSim, DportWaitEnds)
{
    ASSERT_EQ(object({{"status", 0}}), setDport(object({{"portWwn", kFcPort}, {"state", true}})));
    // inprogressReads is how many status reads still answer "In progress" before status shows.
    // With 100000 the wait gives up first and the final status is never seen; with 1 the test
    // settles after one such read. A stopped test returns an error, but a failed one returns 0,
    // because its result was fetched and the verdict is part of that result.
    struct Case {
        unsigned inprogressReads, status;
        int rc;
        const char *text;
    } cases[] = {
        {100000, DPORT_TEST_ST_FINAL, QVT_STATUS_ETIMER,
         "DPort test did not end within 300 seconds"},
        {1, DPORT_TEST_ST_STOPPED, QVT_STATUS_ABORTED, "DPort test ended with status Stopped"},
        {1, DPORT_TEST_ST_FAIL, 0, "DPort test result fetched successfully"},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(
            qvttest::change_sim_function(root->root(), "0000:04:00.1", [&](Json::Value &fn) {
                // Both settings are written anew in each pass, so the 100000 reads of the first
                // case do not carry over into the next.
                fn["pport"]["dport"]["inprogress_reads"] = c.inprogressReads;
                fn["pport"]["dport"]["status"] = c.status;
            }));
        // Fresh structures in each pass keep the text of an earlier case from passing for this
        // one's.
        hbaDportTestInfo_t info = {};
        hbaFcDiagInfo_t text = {};
        EXPECT_EQ(c.rc, hba_dPortTest(kFcPort, 0, 0, &info, &text)) << c.text;
        EXPECT_STREQ(c.text, text.output);
    }
}

}  // namespace
