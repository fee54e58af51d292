// Port settings end to end: the real daemon over HTTPS, the real agent
// library and the simulator's default topology. Every write is read back
// through the daemon's own query methods.
#include <gtest/gtest.h>

#include <string>

#include "AgentHarness.h"
#include "TestJson.h"

namespace {

// Writes port settings with the configuration methods and compares what the discovery methods then
// report. Replies are split by call(), which returns the result, and error(), which returns the
// error, so a test names the outcome it expects. Most writes send an object of values together
// with a list of the property names to apply. Where a call is refused, the tests also read the
// port again to see what it left in place. The steps inside a test share one daemon and build on
// each other, so their order matters.
const char *const kFcPort0 = "20:00:0A:7E:51:00:01:00";  // reached through a bsg node
const char *const kFcPort1 = "20:00:0A:7E:51:00:01:01";  // the FC driver's own device
// This MAC and the WWN below name the same port, as FcoePortData checks; the FCoE methods take the
// MAC.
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
    // Null when the daemon answered with an error, so a comparison with kOk then fails.
    Json::Value call(const char *method, const Json::Value &params)
    {
        return agent->rpc(method, params)["result"];
    }
    // Null when the call succeeded, and its "code" then equals none of the expected ones.
    Json::Value error(const char *method, const Json::Value &params)
    {
        return agent->rpc(method, params)["error"];
    }
    Json::Value setPort(const char *index, const char *props)
    {
        // The names to apply are taken from the object itself: {"pathTov": 20} is sent with the
        // list ["pathTov"], so a row cannot set a value and forget to list it.
        const Json::Value port = parseJson(props);
        return call("configuration.setPortByWwn",
                    qvttest::params(index, port,
                                    port.getMemberNames().empty() ? Json::Value(Json::arrayValue)
                                                                  : names(port)));
    }
    static Json::Value names(const Json::Value &object)
    {
        // Made an array up front, so an object without members gives [] and not null.
        Json::Value list(Json::arrayValue);
        for (const std::string &n : object.getMemberNames())
            list.append(n);
        return list;
    }
};

// The whole result is compared with this, so an additional member in an answer fails as well.
const Json::Value kOk = qvttest::object({{"status", 0}});

TEST_F(AgentPortSettingsTest, SettingsReadBack)
{
    // The rows run in order on one port, each on top of those before it. QoS must be off again
    // before "rateLimit" is set, and "portStatus" false stands last so that the other settings are
    // written before the port is turned off. The QoS shares are written as "qosOperParam" but read
    // back as "qosConfigParam", where the daemon adds "priorityLevels".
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
        // Names the row in a failure, since the checks are the same lines for all of them.
        SCOPED_TRACE(r.props);
        EXPECT_EQ(setPort(kFcPort1, r.props), kOk);
        const Json::Value read = call(r.readBack, qvttest::params(kFcPort1));
        // A reply may hold the settings under "fcPortData" or at its top level, and isMember picks
        // the right place. The expected text is parsed, so 8 is compared as a number and true as a
        // boolean.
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
    // Several properties go in one call here, and the list is made from the object's own members.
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
    // The call still answers with status 0: the throttle in the list is passed over, not reported
    // as an error.
    EXPECT_EQ(call("configuration.setFcoeByFcoeMac", qvttest::params(kFcoeMac, fcoe, names(fcoe))),
              kOk);
    // Written by MAC but read by the port's WWN, which shows that both reach the same function.
    const Json::Value all = call("discovery.getAllFcByPort", qvttest::params(kFcoePort));
    ASSERT_EQ(all.size(), 1u) << all;
    EXPECT_EQ(all[0]["fcPortData"]["pathTov"].asInt(), 14);
    EXPECT_NE(all[0]["fcPortData"]["ioExecutionThrottleValue"].asInt(), 128);
}

// Queue depth is no command of the bsg number map: its entry alone fails,
// the settings around it are applied.
TEST_F(AgentPortSettingsTest, OneFailingPropertyIsListedAndTheRestApplied)
{
    // The unsupported property stands between two good ones, so the new "pathTov" shows that the
    // work goes on after a failure.
    const Json::Value e =
        error("configuration.setPortByWwn",
              qvttest::params(kFcPort0, parseJson(R"({"configuredSpeed": 4, "queueDepth": 32,
                                            "pathTov": 25})"),
                              qvttest::params("configuredSpeed", "queueDepth", "pathTov")));
    EXPECT_EQ(e["code"].asInt(), 1102) << e;
    // Each failed property appears in the brackets as name, colon and reason; the two applied ones
    // are not mentioned.
    EXPECT_EQ(e["message"].asString(), "Port set failed.[queueDepth:Command/API not supported ]");
    const Json::Value port = call("discovery.getPortByWwn", qvttest::params(kFcPort0));
    EXPECT_EQ(port["configuredSpeed"].asInt(), 4);
    EXPECT_EQ(port["pathTov"].asInt(), 25);
}

// Boot over SAN with option 2 and one LUN reads back exactly; five LUNs
// are refused before anything changes.
TEST_F(AgentPortSettingsTest, BootOverSanReadBack)
{
    // Two LUNs go in, but the one marked "preBootConfigured" is not expected back: the array read
    // below holds the first alone.
    const Json::Value boot = parseJson(R"({"bootOverSanData": {
        "enable": true, "option": 2, "speed": 8, "topology": 2, "configureSanBootUpDelay": 3,
        "remotePortLunArray": [
            {"remotePortWwn": "50:0A:7E:51:AA:00:01:01", "lunNumber": "0001-0000-0000-0000"},
            {"remotePortWwn": "50:0A:7E:51:AA:00:02:01", "lunNumber": "0002-0000-0000-0000",
             "preBootConfigured": "true"}]}})");
    EXPECT_EQ(call("configuration.setPortByWwn",
                   qvttest::params(kFcPort1, boot, qvttest::params("bootOverSanData"))),
              kOk);
    const Json::Value expected = parseJson(R"({"enable": true, "option": 2, "speed": 8,
        "topology": 2, "configureSanBootUpDelay": 3, "remotePortLunArray": [
            {"remotePortWwn": "50:0A:7E:51:AA:00:01:01", "lunNumber": "0001-0000-0000-0000"}]})");
    // Compared as a whole, so a second LUN or an additional key would fail.
    EXPECT_EQ(call("discovery.getBootOverSanByPort", qvttest::params(kFcPort1)), expected);

    Json::Value five = boot;
    // A reference into five, so the appends below fill the array that is sent.
    Json::Value &luns = five["bootOverSanData"]["remotePortLunArray"];
    luns = Json::Value(Json::arrayValue);
    // Gives "0000-..." to "0004-...", five well-formed LUNs with a valid remote port, so their
    // number is the one thing to refuse.
    for (int i = 0; i < 5; ++i)
        luns.append(
            qvttest::object({{"remotePortWwn", kRemotePort},
                             {"lunNumber", "000" + std::to_string(i) + "-0000-0000-0000"}}));
    // The speed is listed before the boot data. If properties were checked one at a time while
    // being applied, the speed would already be changed when the boot data is refused.
    const Json::Value props = qvttest::params("configuredSpeed", "bootOverSanData");
    five["configuredSpeed"] = 4;
    EXPECT_EQ(error("configuration.setPortByWwn", qvttest::params(kFcPort1, five, props))["code"],
              50);
    // The same for a LUN that is no LUN text and a remote port that is no WWN.
    Json::Value badLun = boot;
    badLun["bootOverSanData"]["remotePortLunArray"][0]["lunNumber"] = "1";
    badLun["configuredSpeed"] = 4;
    EXPECT_EQ(error("configuration.setPortByWwn", qvttest::params(kFcPort1, badLun, props))["code"],
              50);
    // Copied from badLun, so it carries the new speed too. The first entry is replaced by one with
    // a good LUN and a bad WWN, which turns the code from 50 to 52.
    Json::Value badWwn = badLun;
    badWwn["bootOverSanData"]["remotePortLunArray"][0] =
        qvttest::object({{"remotePortWwn", "50:0A"}, {"lunNumber", "0001-0000-0000-0000"}});
    EXPECT_EQ(error("configuration.setPortByWwn", qvttest::params(kFcPort1, badWwn, props))["code"],
              52);
    EXPECT_EQ(call("discovery.getBootOverSanByPort", qvttest::params(kFcPort1)), expected);
    // Speed 4 went along with all three refused calls, so finding it here would mean that one was
    // applied in part.
    EXPECT_NE(call("discovery.getPortByWwn", qvttest::params(kFcPort1))["configuredSpeed"], 4);
}

// Create, list, read and delete virtual ports; a bad entry of the delete
// list is reported while the good one is deleted.
TEST_F(AgentPortSettingsTest, VirtualPorts)
{
    const char *const vport = "20:00:0A:7E:51:0F:00:01";
    // A name the configuration file cannot hold: the console reads why.
    const Json::Value refused =
        error("configuration.createVPort", qvttest::params(kFcPort1, "", vport, "test \"vport\""));
    EXPECT_EQ(refused["code"].asInt(), 1202) << refused;
    EXPECT_EQ(refused["message"].asString(),
              "Unable to create vport.Invalid params Check input parameters ");
    // The base port is listed too, so a size of 1 means that the refused call left no virtual port
    // behind.
    EXPECT_EQ(call("discovery.getAllVPorts", qvttest::params(kFcPort1)).size(), 1u);

    EXPECT_EQ(call("configuration.createVPort", qvttest::params(kFcPort1, "", vport, "test vport")),
              kOk);
    const Json::Value all = call("discovery.getAllVPorts", qvttest::params(kFcPort1));
    // Fatal, because the checks below index both entries: the base port first, then the new one.
    ASSERT_EQ(all.size(), 2u) << all;
    EXPECT_TRUE(all[0]["isBasePort"].asBool());
    EXPECT_EQ(all[1]["portWwn"].asString(), vport);
    EXPECT_EQ(all[1]["symbolicName"].asString(), "test vport");
    EXPECT_EQ(all[1]["nodeWwn"].asString(), "10:00:0A:7E:51:00:01:01");
    EXPECT_FALSE(all[1]["isBasePort"].asBool());
    EXPECT_FALSE(all[1]["roles"].asString().empty());
    // Reading the one port must give the very object that the listing holds.
    EXPECT_EQ(call("discovery.getVPort", qvttest::params(kFcPort1, vport)), all[1]);

    // The bad entry comes first, so the deletion of the second shows that the list is worked
    // through to its end.
    const Json::Value e = error("configuration.deleteVPort",
                                qvttest::params(kFcPort1, qvttest::params("bad", vport)));
    EXPECT_EQ(e["code"].asInt(), 1203);
    // The bracket holds the entry as it was sent, a bar and the reason; the deleted port is not
    // named.
    EXPECT_EQ(e["message"].asString(), "Unable to delete vport.[bad| Invalid WWN format]");
    EXPECT_EQ(call("discovery.getAllVPorts", qvttest::params(kFcPort1)).size(), 1u);
}

// The LUN mask: cleared, one entry added, read back as written.
TEST_F(AgentPortSettingsTest, LunMaskClearAddReadBack)
{
    const Json::Value entry = qvttest::object({{"lportWwn", kFcPort1},
                                               {"rportWwn", "50:0A:7E:51:BB:00:01:01"},
                                               {"lunNumber", "0001-0000-0000-0000"}});
    // One call both clears and adds. The single entry read back shows that clearing comes first;
    // the other way round the mask would end up empty.
    const Json::Value changes =
        qvttest::object({{"clearLunMaskData", true},
                         {"removedLunMaskData", Json::Value(Json::arrayValue)},
                         {"addedLunMaskData", qvttest::array({entry})}});
    EXPECT_EQ(call("configuration.setLunMaskDataForPort", qvttest::params(kFcPort1, changes)), kOk);
    EXPECT_EQ(call("discovery.getLunMaskDataByPort", qvttest::params(kFcPort1)),
              qvttest::array({entry}));

    // A LUN that is no LUN text is refused where the WWNs are checked.
    Json::Value bad = changes;
    // With clearing off, the bad LUN is all that this call could fail on.
    bad["clearLunMaskData"] = false;
    bad["addedLunMaskData"][0]["lunNumber"] = "1";
    // The same code as for a malformed LUN in the boot data.
    EXPECT_EQ(error("configuration.setLunMaskDataForPort", qvttest::params(kFcPort1, bad))["code"],
              50);
    // The WWN is well formed, so this is the error for a port that does not exist.
    EXPECT_EQ(
        error("discovery.getLunMaskDataByPort", qvttest::params("20:00:0A:7E:51:99:99:99"))["code"],
        1101);
}

TEST_F(AgentPortSettingsTest, ClearLogsOfAnUnknownPort)
{
    // The inner params() makes the list of ports, which is the method's first and only parameter:
    // [["20:00:..."]].
    const Json::Value e = error("configuration.clearLogsForPort",
                                qvttest::params(qvttest::params("20:00:0A:7E:51:99:99:99")));
    EXPECT_EQ(e["code"].asInt(), 1119);
    // The bracket names the port and the reason, in the same form as for the virtual ports.
    EXPECT_EQ(e["message"].asString(), "Clear Port log operation failed for one or more ports."
                                       "[20:00:0A:7E:51:99:99:99| Port Not Found]");
    EXPECT_EQ(call("configuration.clearLogsForPort", qvttest::params(qvttest::params(kFcPort1))),
              kOk);
}

// The FCoE keys of a port named by its FCoE MAC.
TEST_F(AgentPortSettingsTest, FcoePortData)
{
    const Json::Value fcoe = call("discovery.getFcoeByFcoeMac", qvttest::params(kFcoeMac));
    EXPECT_EQ(fcoe["ifType"].asString(), "-") << fcoe;
    const Json::Value &d = fcoe["fcoePortData"];
    EXPECT_EQ(d["portWwn"].asString(), kFcoePort);
    EXPECT_EQ(d["fcoeMacAddress"].asString(), kFcoeMac);
    EXPECT_EQ(d["portType"].asString(), "FCoE");
    // Adapter 2, port 1, function 1.
    EXPECT_EQ(d["pcifnData"]["pcifnNumber"].asString(), "2/1/1");
    // The key must be absent altogether; a null value would fail here too.
    EXPECT_FALSE(d.isMember("fcoeFactoryMacAddress"));

    const Json::Value off = parseJson(R"({"portStatus": false})");
    // This method also takes the FCoE MAC as its index, followed by the values and the list of
    // names.
    EXPECT_EQ(call("configuration.setFcoePort",
                   qvttest::params(kFcoeMac, off, qvttest::params("portStatus"))),
              kOk);
}

}  // namespace
