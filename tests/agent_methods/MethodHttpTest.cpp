// The console methods end to end: the real vltagent over HTTP with the test
// stand-in of the agent library.

#include "AgentHarness.h"

#include <gtest/gtest.h>

#include <string>

namespace {

Json::Value json(const char *text)
{
    Json::Value v;
    Json::Reader reader;
    EXPECT_TRUE(reader.parse(text, v)) << text;
    return v;
}

TEST(MethodHttpTest, MethodsAnswerOverTheDaemon)
{
    AgentHarness agent;
    std::string why;
    ASSERT_TRUE(agent.start(&why)) << why;

    // A valid call reaches its entry point with the named request.
    Json::Value reply = agent.rpc("discovery.getPortByWwn", json("[\"AA:BB:CC:DD:EE:FF\"]"));
    EXPECT_EQ(json("{\"status\": 0}"), reply["result"]) << reply.toStyledString();
    bool asked = false;
    for (const Json::Value &line : agent.journal())
        asked = asked || (line["entry"] == "getPortByWwn" &&
                          line["request"] == json("{\"mac\": \"AA:BB:CC:DD:EE:FF\"}"));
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
        Json::Value refused = agent.rpc(r.method, json(r.params));
        EXPECT_EQ(r.code, refused["error"]["code"].asInt()) << r.method << " " << r.params;
        EXPECT_FALSE(refused.isMember("result"));
    }

    Json::Value described = agent.rpc("system.describe", Json::Value(Json::arrayValue));
    EXPECT_EQ(134u, described["result"]["procs"].size());
}

} // namespace
