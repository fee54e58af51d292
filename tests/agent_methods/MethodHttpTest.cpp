// The console methods end to end: the real vltagent over HTTP, with the test
// stand-in of the agent library and with the real library over the adapter
// simulator.

#include "AgentHarness.h"
#include "TestJson.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace {

using qvttest::params;

TEST(MethodHttpTest, MethodsAnswerOverTheDaemon)
{
    AgentHarness agent;
    std::string why;
    ASSERT_TRUE(agent.start(&why)) << why;

    // A valid call reaches its entry point with the named request.
    Json::Value reply = agent.rpc("discovery.getPortByWwn", params("AA:BB:CC:DD:EE:FF"));
    EXPECT_EQ(parseJson("{\"status\": 0}"), reply["result"]) << reply.toStyledString();
    bool asked = false;
    for (const Json::Value &line : agent.journal())
        asked = asked || (line["entry"] == "getPortByWwn" &&
                          line["request"] == parseJson("{\"mac\": \"AA:BB:CC:DD:EE:FF\"}"));
    EXPECT_TRUE(asked);

    // Refusals come back as the reply's error, and the daemon keeps serving.
    const struct {
        const char *method;
        const char *params;
        int code;
    } refusals[] = {
        {"discovery.getVPort", "[\"P\"]", 51},
        {"configuration.setHbaStatus", "[\"W\", null]", 50},
        {"configuration.setFCTrunkingState", "[\"W\", \"\"]", 50},
        {"configuration.deleteVnics", "[\"M\", \"x\"]", 54},
        {"discovery.getLldp", "[5]", 200},
        {"discovery.getLldp", "{\"mac\": \"M\"}", 54},
    };
    for (const auto &r : refusals) {
        Json::Value refused = agent.rpc(r.method, parseJson(r.params));
        EXPECT_EQ(r.code, refused["error"]["code"].asInt()) << r.method << " " << r.params;
        EXPECT_FALSE(refused.isMember("result"));
    }

    Json::Value described = agent.rpc("system.describe", params());
    EXPECT_EQ(134u, described["result"]["procs"].size());
}

// The host and IOC methods whose entry points the agent library has, over the
// simulator's lab topology.
TEST(MethodHttpTest, HostAndIocMethodsAnswerFromTheRealLibrary)
{
    AgentOptions options;
    options.library = AgentOptions::Library::Real;
    options.topology = QVT_LAB_TOPOLOGY;
    AgentHarness agent(options);
    std::string why;
    ASSERT_TRUE(agent.start(&why)) << why;

    Json::Value host = agent.rpc("discovery.getHost", Json::Value());
    EXPECT_EQ("Linux", host["result"]["osName"].asString()) << host.toStyledString();
    EXPECT_FALSE(host["result"]["hostName"].asString().empty());

    Json::Value now = agent.rpc("discovery.getServerTime", params("ignored"));
    ASSERT_TRUE(now["result"].isUInt()) << now.toStyledString();
    EXPECT_LT(std::abs(static_cast<long long>(now["result"].asUInt()) -
                       static_cast<long long>(time(nullptr))),
              60);

    // An FCoE port of the converged mezzanine card.
    const char *port = "[\"20:00:0A:7E:51:00:03:00\"]";
    Json::Value stats = agent.rpc("discovery.getDynamicIocStatistics", parseJson(port));
    ASSERT_TRUE(stats["result"].isArray()) << stats.toStyledString();
    EXPECT_FALSE(stats["result"].empty());
    EXPECT_EQ(parseJson("{\"status\": 0}"),
              agent.rpc("configuration.resetStatisticsForIoc", parseJson(port))["result"]);

    Json::Value bad = agent.rpc("discovery.getDynamicIocStatistics", params("20:00:0A"));
    EXPECT_EQ(52, bad["error"]["code"].asInt()) << bad.toStyledString();
    EXPECT_EQ("Invalid WWN format.", bad["error"]["message"].asString());

    expectNoSanitizerReport(agent);
}

}  // namespace
