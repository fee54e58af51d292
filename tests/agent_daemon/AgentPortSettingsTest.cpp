// Port settings end to end: the real daemon over HTTPS, the real agent
// library and the simulator's default topology. Every write is read back
// through the daemon's own query methods.
#include <gtest/gtest.h>

#include <string>

#include "AgentHarness.h"
#include "TestJson.h"

namespace {

const char *const kFcPort0 = "20:00:0A:7E:51:00:01:00";  // reached through a bsg node
const char *const kFcPort1 = "20:00:0A:7E:51:00:01:01";  // the FC driver's own device
const char *const kFcoeMac = "0A:7E:51:00:02:11";
const char *const kFcoePort = "20:00:0A:7E:51:00:02:01";
const char *const kRemotePort = "50:0A:7E:51:AA:00:01:01";

class AgentPortSettingsTest : public AgentFixture {
protected:
    void SetUp() override
    {
        AgentOptions options;
        options.library = AgentOptions::Library::Real;
        options.secure = true;
        startAgent(std::move(options));
    }
    Json::Value call(const char *method, const Json::Value &params)
    {
        return agent->rpc(method, params)["result"];
    }
    Json::Value error(const char *method, const Json::Value &params)
    {
        return agent->rpc(method, params)["error"];
    }
    Json::Value setPort(const char *index, const char *props)
    {
        const Json::Value port = parseJson(props);
        return call("configuration.setPortByWwn",
                    qvttest::params(index, port,
                                    port.getMemberNames().empty() ? Json::Value(Json::arrayValue)
                                                                  : names(port)));
    }
    static Json::Value names(const Json::Value &object)
    {
        Json::Value list(Json::arrayValue);
        for (const std::string &n : object.getMemberNames())
            list.append(n);
        return list;
    }
};

const Json::Value kOk = qvttest::object({{"status", 0}});

TEST_F(AgentPortSettingsTest, SettingsReadBack)
{
    const struct {
        const char *props;     // the "port" object; every member is listed
        const char *readBack;  // method reading it back
        const char *key;
        const char *expected;  // JSON of the value read back
    } rows[] = {
        {R"({"configuredSpeed": 8})", "discovery.getPortByWwn", "configuredSpeed", "8"},
        {R"({"pathTov": 20})", "discovery.getPortByWwn", "pathTov", "20"},
        {R"({"qos": true})", "discovery.getPortByWwn", "qos", "true"},
        {R"({"qosOperParam": {"qosBwHigh": 50, "qosBwMed": 30, "qosBwLow": 20}})",
         "discovery.getPortByWwn", "qosConfigParam",
         R"({"priorityLevels": "High, Medium, Low", "qosBwHigh": 50, "qosBwMed": 30,
             "qosBwLow": 20})"},
        // QoS and target rate limiting exclude each other.
        {R"({"qos": false})", "discovery.getPortByWwn", "qos", "false"},
        {R"({"rateLimit": true})", "discovery.getPortByWwn", "rateLimit", "true"},
        {R"({"trlDefSpeed": 2})", "discovery.getPortByWwn", "trlDefSpeed", "2"},
        {R"({"configuredTopology": 1})", "discovery.getPortByWwn", "configuredTopology", "1"},
        {R"({"loggingLevel": 5})", "discovery.getPortByWwn", "loggingLevel", "5"},
        {R"({"beaconState": true, "portBeaconDuration": 60})", "discovery.getPortByWwn",
         "beaconState", "true"},
        {R"({"lunMaskStatus": false})", "discovery.getPortByWwn", "lunMaskStatus", "false"},
        {R"({"ioExecutionThrottleValue": 512})", "discovery.getPortByWwn",
         "ioExecutionThrottleValue", "512"},
        {R"({"queueDepth": 64})", "discovery.getAdvPortDataByPort", "queueDepth", "64"},
        {R"({"coalesce": 1, "latency": 100, "delay": 200})", "discovery.getAdvPortDataByPort",
         "delay", "200"},
        {R"({"portStatus": false})", "discovery.getPortByWwn", "portStatus", "false"},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.props);
        EXPECT_EQ(setPort(kFcPort1, r.props), kOk);
        const Json::Value read = call(r.readBack, qvttest::params(kFcPort1));
        EXPECT_EQ(read.isMember("fcPortData") ? read["fcPortData"][r.key] : read[r.key],
                  parseJson(r.expected))
            << read;
    }
}

// The PCI-function settings, by port WWN and by FCoE MAC; the vHBA's state
// reads back as "portStatus".
TEST_F(AgentPortSettingsTest, FunctionSettingsReadBack)
{
    const Json::Value data = parseJson(R"({"portStatus": false, "pathTov": 12, "coalesce": 1,
                                           "latency": 7, "delay": 9,
                                           "ioExecutionThrottleValue": 256})");
    EXPECT_EQ(call("configuration.setFcByFcWwn", qvttest::params(kFcPort1, data, names(data))),
              kOk);
    Json::Value fc = call("discovery.getFcByFcWwn", qvttest::params(kFcPort1))["fcPortData"];
    EXPECT_FALSE(fc["portStatus"].asBool()) << fc;
    EXPECT_EQ(fc["pathTov"].asInt(), 12);
    EXPECT_EQ(fc["latency"].asInt(), 7);
    EXPECT_EQ(fc["delay"].asInt(), 9);
    EXPECT_EQ(fc["ioExecutionThrottleValue"].asInt(), 256);

    // By MAC the throttle is not taken.
    const Json::Value fcoe = parseJson(R"({"pathTov": 14, "ioExecutionThrottleValue": 128})");
    EXPECT_EQ(call("configuration.setFcoeByFcoeMac", qvttest::params(kFcoeMac, fcoe, names(fcoe))),
              kOk);
    const Json::Value all = call("discovery.getAllFcByPort", qvttest::params(kFcoePort));
    ASSERT_EQ(all.size(), 1u) << all;
    EXPECT_EQ(all[0]["fcPortData"]["pathTov"].asInt(), 14);
    EXPECT_NE(all[0]["fcPortData"]["ioExecutionThrottleValue"].asInt(), 128);
}

// Queue depth is no command of the bsg number map: its entry alone fails,
// the settings around it are applied.
TEST_F(AgentPortSettingsTest, OneFailingPropertyIsListedAndTheRestApplied)
{
    const Json::Value e =
        error("configuration.setPortByWwn",
              qvttest::params(kFcPort0, parseJson(R"({"configuredSpeed": 4, "queueDepth": 32,
                                            "pathTov": 25})"),
                              qvttest::params("configuredSpeed", "queueDepth", "pathTov")));
    EXPECT_EQ(e["code"].asInt(), 1102) << e;
    EXPECT_EQ(e["message"].asString(), "Port set failed.[queueDepth:Command/API not supported ]");
    const Json::Value port = call("discovery.getPortByWwn", qvttest::params(kFcPort0));
    EXPECT_EQ(port["configuredSpeed"].asInt(), 4);
    EXPECT_EQ(port["pathTov"].asInt(), 25);
}

}  // namespace
