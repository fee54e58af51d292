// The console's IOC statistics methods through the real daemon and agent
// library, over the simulated adapters.
#include <gtest/gtest.h>

#include <string>

#include "AgentHarness.h"
#include "TestJson.h"

namespace {

using qvttest::params;

// The first FC port of the simulator's default topology.
const char *const kPort = "20:00:0A:7E:51:00:01:00";

// Counters travel as decimal strings. An error reply has no such value, which reads as an empty
// string, so stoull throws and the test fails.
uint64_t firstCounter(const Json::Value &reply)
{
    return std::stoull(reply["result"][0]["value"].asString());
}

TEST(IocStatisticsEndToEnd, CountersAdvanceBetweenCallsAndResetClearsThem)
{
    AgentOptions options;
    options.library = AgentOptions::Library::Real;
    AgentHarness agent(options);
    std::string why;
    ASSERT_TRUE(agent.start(&why)) << why;

    const Json::Value first = agent.rpc("discovery.getDynamicIocStatistics", params(kPort));
    ASSERT_TRUE(first["result"].isArray()) << first.toStyledString();
    ASSERT_EQ(first["result"].size(), 11u);
    // With 11 entries, ids 1201 and 1211 at the ends fit a run without gaps; the ids between are
    // not checked.
    EXPECT_EQ(first["result"][0]["id"].asInt(), 1201);
    EXPECT_EQ(first["result"][0]["name"].asString(), "Mailbox interrupts");
    EXPECT_EQ(first["result"][10]["id"].asInt(), 1211);
    EXPECT_TRUE(first["result"][10]["value"].isString());

    const Json::Value second = agent.rpc("discovery.getDynamicIocStatistics", params(kPort));
    EXPECT_GT(firstCounter(second), firstCounter(first)) << second.toStyledString();

    const Json::Value reset = agent.rpc("configuration.resetStatisticsForIoc", params(kPort));
    // Compared as a Json::Value, because asInt() would turn a missing status into 0 and pass.
    EXPECT_EQ(reset["result"]["status"], Json::Value(0)) << reset.toStyledString();
    const Json::Value after = agent.rpc("discovery.getDynamicIocStatistics", params(kPort));
    // Lower than the first reading rather than zero: the counter advances between calls, so it may
    // have moved again since the reset.
    EXPECT_LT(firstCounter(after), firstCounter(first)) << after.toStyledString();

    // A port name the agent does not find: reading and resetting fail with their own codes, 1801
    // and 1802.
    const char *unknown = "20:00:00:00:00:00:00:99";
    const Json::Value missing = agent.rpc("discovery.getDynamicIocStatistics", params(unknown));
    EXPECT_EQ(missing["error"]["code"].asInt(), 1801) << missing.toStyledString();
    const Json::Value notReset = agent.rpc("configuration.resetStatisticsForIoc", params(unknown));
    EXPECT_EQ(notReset["error"]["code"].asInt(), 1802) << notReset.toStyledString();
}

}  // namespace
