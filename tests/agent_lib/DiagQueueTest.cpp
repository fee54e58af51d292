// The diagnostics queue with its runners held by a gate: posts refused
// while a job runs, the completion trim beside a worker that has not
// returned, cancel in the middle of a cycle, stop on error and the cycle
// records, and the request ids.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "../common/Eventually.h"
#include "../common/JsonParams.h"
#include "AgentCallbacks.h"
#include "HbaDiagQueue.h"
#include "HbaDiagnostics.h"

namespace {

using qvttest::eventually;
using qvttest::object;

// Runners wait here for their turn: cycle n (counted over all runners)
// passes once n cycles are allowed; entered() counts the cycles that came.
class Gate {
public:
    void close() { allow(0); }
    void open() { allow(1 << 30); }
    void allow(int cycles)
    {
        std::lock_guard<std::mutex> l(m_mutex);
        m_allowed = cycles;
        m_changed.notify_all();
    }
    void pass()
    {
        std::unique_lock<std::mutex> l(m_mutex);
        const int me = ++m_entered;
        m_changed.notify_all();
        m_changed.wait(l, [&] { return me <= m_allowed; });
    }
    bool waitEntered(int n)
    {
        std::unique_lock<std::mutex> l(m_mutex);
        return m_changed.wait_for(l, std::chrono::seconds(10), [&] { return m_entered >= n; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_allowed = 1 << 30;
    int m_entered = 0;
};

class DiagQueue : public ::testing::Test {
protected:
    void SetUp() override
    {
        queue.reset(new HbaDiagnostics);
        // Each cycle passes the gate, then returns the next planned result
        // (0 once the plan is used up) and leaves a named result.
        queue->setRunner([this](const std::string &, const Json::Value &, Json::Value &out) {
            gate.pass();
            std::lock_guard<std::mutex> l(planMutex);
            int rc = next < plan.size() ? plan[next] : 0;
            ++next;
            out["cycle"] = static_cast<int>(next);
            return rc;
        });
    }
    void TearDown() override
    {
        gate.open();
        EXPECT_TRUE(eventually([this] { return queue->idle(); }));
        queue.reset();
    }
    Json::Value post(int job, const std::string &key, int cycles = 1,
                     const Json::Value &extra = Json::Value(Json::objectValue))
    {
        Json::Value request = extra;
        request["function"] = "QuickTest";
        request["requestID"] = std::to_string(job);
        request["portWwn"] = key;
        request["numCycles"] = cycles;
        return queue->postDiagnostics(request);
    }
    Json::Value start(int job) { return queue->startTests(idOf(job)); }
    Json::Value results(int job) { return queue->getDiagnosticsResults(idOf(job)); }
    static Json::Value idOf(int job) { return object({{"requestID", std::to_string(job)}}); }
    // Waits until the job has no waiting or running test left; returns its
    // last results with every log entry read meanwhile.
    Json::Value settled(int job)
    {
        Json::Value logs(Json::arrayValue), r;
        EXPECT_TRUE(eventually([&] {
            r = results(job);
            for (const Json::Value &entry : r["testLogs"])
                logs.append(entry);
            return r["numTestsReady"].asInt() == 0 && r["numTestsExecuting"].asInt() == 0;
        }));
        r["testLogs"] = logs;
        return r;
    }
    // "status message" of each log entry, of one test when name is given.
    static std::vector<std::string> messages(const Json::Value &r, const char *name = nullptr)
    {
        std::vector<std::string> out;
        for (const Json::Value &entry : r["testLogs"])
            if (name == nullptr || entry["testName"].asString() == name)
                out.push_back(entry["status"].asString() + " " + entry["message"].asString());
        return out;
    }

    std::unique_ptr<HbaDiagnostics> queue;
    Gate gate;
    std::mutex planMutex;
    std::vector<int> plan;
    size_t next = 0;
};

TEST_F(DiagQueue, RefusedPostDuringARunWithdrawsOnlyWaitingTests)
{
    const std::string key = "20:00:0A:7E:51:00:0F:01";
    for (int i = 0; i < 24; ++i)
        ASSERT_TRUE(post(1, key).isNull());
    ASSERT_TRUE(post(1, "20:00:0A:7E:51:00:0F:02").isNull());  // same job, other key
    ASSERT_TRUE(post(2, key).isNull());                        // other job: the 25th of key
    gate.close();
    ASSERT_TRUE(start(1).isNull());
    ASSERT_TRUE(gate.waitEntered(1));
    EXPECT_EQ(1706, start(1)["error"]["code"].asInt());

    // The 26th post of the key, from the running job: refused, and the
    // job's waiting tests leave, those of the other key included.
    Json::Value refused = post(1, key);
    EXPECT_EQ(1701, refused["error"]["code"].asInt());
    EXPECT_EQ("Too many tests. Wwn = " + key, refused["error"]["message"].asString());
    Json::Value r = queue->_getDiagnosticsResults(1);
    EXPECT_EQ(1, r["numTotalTests"].asInt()) << r;
    EXPECT_EQ(1, r["numTestsExecuting"].asInt());

    // The counts went down: the key takes 23 more beside the running test
    // and job 2's test.
    for (int i = 0; i < 23; ++i)
        ASSERT_TRUE(post(3, key).isNull()) << i;
    EXPECT_EQ(1701, post(3, key)["error"]["code"].asInt());

    gate.open();
    r = settled(1);
    EXPECT_EQ(1, r["numTestsPassed"].asInt()) << r;
    EXPECT_EQ(1, r["numTotalTests"].asInt());
}

// Holds a worker between the move of its record and its return, by blocking
// its log line there.
struct WorkerStop {
    static std::mutex mutex;
    static std::condition_variable changed;
    static bool held, release;
    static void log(int, const char *, int, const char *msg)
    {
        if (strcmp(msg, "Before invoking :instance()._._startDiagnostics") != 0)
            return;
        std::unique_lock<std::mutex> l(mutex);
        if (held)
            return;  // only the first worker stops
        held = true;
        changed.notify_all();
        changed.wait(l, [] { return release; });
    }
};
std::mutex WorkerStop::mutex;
std::condition_variable WorkerStop::changed;
bool WorkerStop::held = false, WorkerStop::release = false;

TEST_F(DiagQueue, CompletionTrimSkipsARecordWhoseWorkerHasNotReturned)
{
    const std::string key = "20:00:0A:7E:51:00:0F:11";
    ASSERT_TRUE(post(11, key).isNull());
    for (int i = 0; i < 24; ++i)
        ASSERT_TRUE(post(12, key).isNull());
    WorkerStop::held = WorkerStop::release = false;
    registerLogMsgCb(&WorkerStop::log);
    ASSERT_TRUE(start(11).isNull());
    {
        std::unique_lock<std::mutex> l(WorkerStop::mutex);
        ASSERT_TRUE(WorkerStop::changed.wait_for(l, std::chrono::seconds(10),
                                                 [] { return WorkerStop::held; }));
    }
    // Job 11's record is the oldest ended one, its worker still out. The
    // cancel fills the completion list to 25; the next move must trim, and
    // drops job 12's oldest instead.
    EXPECT_TRUE(queue->cancelTests(idOf(12)).isNull());
    ASSERT_TRUE(post(13, key).isNull());
    EXPECT_TRUE(queue->cancelTests(idOf(13)).isNull());
    Json::Value r = queue->_getDiagnosticsResults(11);
    EXPECT_EQ(1, r["numTotalTests"].asInt());
    EXPECT_EQ(3u, r["testLogs"].size()) << r;
    EXPECT_EQ(23, queue->_getDiagnosticsResults(12)["numTestsCancelled"].asInt());
    {
        std::lock_guard<std::mutex> l(WorkerStop::mutex);
        WorkerStop::release = true;
        WorkerStop::changed.notify_all();
    }
    ASSERT_TRUE(eventually([this] { return queue->idle(); }));
    registerLogMsgCb(nullptr);
    EXPECT_EQ(1, results(11)["numTestsPassed"].asInt());
}

TEST_F(DiagQueue, CancelInTheMiddleOfACycle)
{
    ASSERT_TRUE(post(21, "K21", 5).isNull());
    ASSERT_TRUE(post(21, "K21").isNull());
    gate.allow(1);
    ASSERT_TRUE(start(21).isNull());
    ASSERT_TRUE(gate.waitEntered(2));
    // The second cycle is on its way: the job's waiting test is cancelled at
    // once, the running one after the cycle ends.
    EXPECT_TRUE(queue->cancelTests(idOf(21)).isNull());
    gate.open();
    Json::Value r = settled(21);
    EXPECT_EQ(2, r["numTestsCancelled"].asInt()) << r;
    EXPECT_EQ((std::vector<std::string>{
                  "EXECUTING Test started", "EXECUTING Executing  1 of 5 cycles of test.",
                  "PASSED Completed 1 of 5 cycles of test without errors : cycle=1 ",
                  "EXECUTING Executing  2 of 5 cycles of test.",
                  "PASSED Completed 2 of 5 cycles of test without errors : cycle=2 ",
                  "CANCELLED Test cancelled"}),
              messages(r));
    EXPECT_TRUE(results(21)["testLogs"].isNull());  // read once
    EXPECT_EQ(1708, queue->cancelTests(idOf(21))["error"]["code"].asInt());
}

TEST_F(DiagQueue, CyclesStopOnErrorOrRunOn)
{
    struct Case {
        bool stopOnError;
        int passed, failed;
        std::vector<std::string> last;
    } cases[] = {
        {true, 0, 1, {"FAILED Completed 2 of 3 cycles of test with errors : cycle=2 "}},
        {false,
         0,
         1,
         {"FAILED Completed 2 of 3 cycles of test with errors : cycle=2 ",
          "EXECUTING Executing  3 of 3 cycles of test.",
          "PASSED Completed 3 of 3 cycles of test without errors : cycle=3 "}},
    };
    int job = 30;
    for (const Case &c : cases) {
        {
            std::lock_guard<std::mutex> l(planMutex);
            plan = {0, 1, 0};
            next = 0;
        }
        ++job;
        ASSERT_TRUE(post(job, "K30", 3, object({{"stopOnError", c.stopOnError}})).isNull());
        ASSERT_TRUE(start(job).isNull());
        Json::Value r = settled(job);
        EXPECT_EQ(c.failed, r["numTestsFailed"].asInt()) << r;
        std::vector<std::string> all = messages(r);
        ASSERT_GE(all.size(), c.last.size());
        EXPECT_EQ(c.last, std::vector<std::string>(all.end() - c.last.size(), all.end()))
            << c.stopOnError;
    }
}

TEST_F(DiagQueue, RefusedRequestsChangeNothing)
{
    struct Case {
        Json::Value request;
        int code;
    } cases[] = {
        {object({{"requestID", "0"}}), 1703},
        {object({{"requestID", "abc"}, {"function", "QuickTest"}}), 1703},
        {object({{"requestID", " 41x"}}), 1702},
        {object({{"requestID", 41}, {"function", "QuickTest"}}), 50},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.code, queue->postDiagnostics(c.request)["error"]["code"].asInt()) << c.request;
    EXPECT_EQ(1708, start(41)["error"]["code"].asInt());
    EXPECT_EQ(1703, queue->startTests(object({}))["error"]["code"].asInt());
    Json::Value r = results(41);
    EXPECT_EQ(0, r["numTotalTests"].asInt());
    EXPECT_FALSE(r.isMember("testLogs"));
}

TEST_F(DiagQueue, ARunnerThatThrowsFailsItsCycle)
{
    // The real runners: a member of the wrong type fails the cycle only.
    queue->setRunner(HbaDiagnostics::Runner());
    Json::Value request =
        object({{"function", "LEDTest"}, {"requestID", "51"}, {"portWwn", "P"}, {"command", "x"}});
    request["numCycles"] = 2;
    ASSERT_TRUE(queue->postDiagnostics(request).isNull());
    request["function"] = "NoSuchTest";
    request["numCycles"] = 1;
    ASSERT_TRUE(queue->postDiagnostics(request).isNull());
    ASSERT_TRUE(start(51).isNull());
    Json::Value r = settled(51);
    EXPECT_EQ(2, r["numTestsFailed"].asInt()) << r;
    EXPECT_EQ((std::vector<std::string>{"EXECUTING Test started",
                                        "EXECUTING Executing  1 of 2 cycles of test.",
                                        "FAILED Completed 1 of 2 cycles of test with errors"}),
              messages(r, "LEDTest"));
    EXPECT_EQ((std::vector<std::string>{"EXECUTING Test started", "EXECUTING Executing the test",
                                        "FAILED Test completed with errors"}),
              messages(r, "NoSuchTest"));
}

TEST_F(DiagQueue, ConfigurationTexts)
{
    queue->setRunner(HbaDiagnostics::Runner());
    struct Case {
        Json::Value request;
        const char *text;
    } cases[] = {
        {object({{"portWwn", "P1"},
                 {"dataPattern", "A5"},
                 {"mode", 1},
                 {"speed", 8},
                 {"frameCount", "10"}}),
         "Port=P1,Data Pattern=A5,Subtest ID=Internal,Link Speed=8,Frame Count=10"},
        {object({{"hbaWwn", "H1"}}), "Adapter=H1"},
        {object({{"hbaWwn", "H1"}, {"mode", 8}}), "Adapter=H1,Subtest ID=External"},
        {object({{"wwn", "W"}, {"mode", 2}}), "WWN=W,Subtest ID=2"},
        {object({{"wwn", "W"}, {"mode", 99}}), "WWN=W,Subtest ID=99"},
        {object({{"wwn", "W"}, {"mode", -1}}), "WWN=W,Subtest ID=-1"},
    };
    int job = 60;
    for (Case &c : cases) {
        c.request["function"] = "QuickTest";
        c.request["requestID"] = std::to_string(++job);
        ASSERT_TRUE(queue->postDiagnostics(c.request).isNull());
        ASSERT_TRUE(start(job).isNull());
        EXPECT_EQ(c.text, settled(job)["testLogs"][0]["testConfig"].asString());
    }
}

TEST(DiagRequestId, DistinctAndNeverZero)
{
    const int first = getRequestID();
    EXPECT_GT(first, 0);
    std::vector<int> ids(400);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&ids, t] {
            for (int i = 0; i < 100; ++i)
                ids[t * 100 + i] = getRequestID();
        });
    for (std::thread &t : threads)
        t.join();
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids.end(), std::unique(ids.begin(), ids.end()));
    EXPECT_GT(ids.front(), first);
}

}  // namespace
