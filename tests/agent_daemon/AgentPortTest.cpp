// "discovery.getPortByWwn" end to end: the real daemon over HTTPS, the real
// agent library and the simulator's default topology. The expected objects
// hold values only answered driver queries give (path time-out, media, log
// level, throttle, FEC), so a query that silently failed shows.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "AgentHarness.h"
#include "TestJson.h"

namespace {

// FC port 1 of the FC adapter (served through the FC driver's own device).
const char *const kFcPort = R"({
  "wwn": "20:00:0A:7E:51:00:01:01", "nodeWwn": "10:00:0A:7E:51:00:01:01",
  "factoryPortWwn": "", "factoryNodeWwn": "", "portNumber": 1, "type": 5,
  "portType": "16G FC", "portMode": "FC", "connectionType": 0, "fcAddress": "000104",
  "optState": 5, "preBootDisabled": false, "linkBeaconState": false, "operatingSpeed": 16,
  "configuredSpeed": 16, "configuredTopology": 0, "receiveBufferCredit": 8,
  "transmitBufferCredit": 16, "maxFrameSize": 2048,
  "PortSymbolicName": "qvtsim-host:lab-fc-1:port1", "portLogEnabled": true,
  "faAddressStatus": false, "wwnSource": "Factory", "supportedPortSpeeds": [16],
  "supportedClassOfService": "Class-3 ", "fabricName": "00:00:00:00:00:00:00:00",
  "alias": "fc-1-port-1", "fabricModeSwitched": true, "portBIOSState": false, "pathTov": 30,
  "vfModeEnabled": false, "rateLimit": false, "trlDefSpeed": 4, "qos": false,
  "loggingLevel": 3, "logging": 1, "enablePersistentBinding": true,
  "qosOperParam": {"qosOperState": "Unknown", "totalBBCredit": 32,
                   "priorityLevels": "High, Medium, Low", "qosBwHigh": 60, "qosBwMed": 30,
                   "qosBwLow": 10},
  "media": "sw",
  "qosConfigParam": {"priorityLevels": "High, Medium, Low", "qosBwHigh": 60, "qosBwMed": 30,
                     "qosBwLow": 10},
  "fcCreditRecovery": false, "ioExecutionThrottleOperational": 960,
  "ioExecutionThrottleValue": 1024, "ioExecutionThrottleMax": 2048, "dPortEnabled": false,
  "dPortState": "", "fecState": "Online", "bbCreditRecoveryStatus": "Disabled",
  "configuredBbScnCount": 0, "negotiatedBbScnCount": 0, "portTypeMOFValue": 10,
  "isMezz": false, "hardwarePath": "0000:04:00.1", "beaconState": false, "portStatus": true,
  "profileOn": false, "portStatusValue": 11, "lunMaskStatus": true, "pcifnNumber": "1/1/1"
})";

// The FCoE function of port 1 of the converged adapter, named by its MAC:
// the FC keys, the converged-port keys and "isFCoE". FEC and BB-credit
// recovery are FC-only, so their texts stay empty.
const char *const kFcoePort = R"({
  "wwn": "20:00:0A:7E:51:00:02:01", "nodeWwn": "10:00:0A:7E:51:00:02:01",
  "factoryPortWwn": "", "factoryNodeWwn": "", "portNumber": 1, "type": 5,
  "portType": "10G Eth", "portMode": "CNA", "connectionType": 0, "fcAddress": "000106",
  "optState": 5, "preBootDisabled": false, "linkBeaconState": false, "operatingSpeed": 10,
  "configuredSpeed": 10, "configuredTopology": 0, "receiveBufferCredit": 8,
  "transmitBufferCredit": 16, "maxFrameSize": 2048,
  "PortSymbolicName": "qvtsim-host:lab-cna-1:port1", "portLogEnabled": true,
  "faAddressStatus": false, "wwnSource": "Factory", "supportedPortSpeeds": [10],
  "supportedClassOfService": "Class-3 ", "fabricName": "00:00:00:00:00:00:00:00",
  "alias": "cna-1-fcoe-1", "fabricModeSwitched": true, "portBIOSState": false, "pathTov": 30,
  "vfModeEnabled": false, "rateLimit": false, "trlDefSpeed": 4, "qos": false,
  "loggingLevel": 3, "logging": 1, "enablePersistentBinding": true,
  "qosOperParam": {"qosOperState": "", "totalBBCredit": 0, "priorityLevels": "",
                   "qosBwHigh": 0, "qosBwMed": 0, "qosBwLow": 0},
  "media": "cu",
  "qosConfigParam": {"priorityLevels": "", "qosBwHigh": 0, "qosBwMed": 0, "qosBwLow": 0},
  "fcCreditRecovery": false, "ioExecutionThrottleOperational": 960,
  "ioExecutionThrottleValue": 1024, "ioExecutionThrottleMax": 2048, "dPortEnabled": false,
  "dPortState": "", "fecState": "", "bbCreditRecoveryStatus": "",
  "configuredBbScnCount": 0, "negotiatedBbScnCount": 0, "portTypeMOFValue": 10,
  "localPortMAC": "0A:7E:51:00:02:11", "portName": "", "ethDev": "", "isCNA": true,
  "isFCoE": true,
  "isMezz": false, "hardwarePath": "0000:05:00.1", "beaconState": false, "portStatus": true,
  "profileOn": false, "portStatusValue": 11, "lunMaskStatus": true, "pcifnNumber": "2/1/1"
})";

// gtest builds a new fixture object for each TEST_F, so each test here runs its own SetUp and its
// own startAgent. A test cannot count on anything the other one did through the agent pointer.
class AgentPortTest : public AgentFixture {
protected:
    void SetUp() override
    {
        AgentOptions options;
        options.library = AgentOptions::Library::Real;  // default topology
        options.secure = true;
        // The options are moved into startAgent, so every field has to be set before this call and
        // none may be read after it.
        startAgent(std::move(options));
    }
    // Returns the whole reply instead of its "result", so one helper serves both tests: the first
    // reads "result", the second reads "error", and a failed check can print everything the daemon
    // answered. The index may be a WWN or a MAC.
    Json::Value port(const std::string &index)
    {
        return agent->rpc("discovery.getPortByWwn", qvttest::params(index));
    }
};

TEST_F(AgentPortTest, KnownPortsByWwnAndByMac)
{
    Json::Value fc = port("20:00:0A:7E:51:00:01:01");
    // This compares the entire object: a missing key, an extra key or a changed value fails it,
    // while key order and spacing in the literal do not matter. A key expected as an empty string,
    // such as factoryPortWwn, must still be present. A field added to the reply therefore has to
    // be added to both literals.
    EXPECT_EQ(parseJson(kFcPort), fc["result"]) << fc;

    // Here the index is a MAC. The expected object carries the same address as localPortMAC next
    // to a WWN ending in 02:01, so a match shows that the MAC led to the FCoE function and not
    // just to some port of the adapter.
    Json::Value fcoe = port("0A:7E:51:00:02:11");
    EXPECT_EQ(parseJson(kFcoePort), fcoe["result"]) << fcoe;

    // The Ethernet function's MAC: the port's FCoE side plus its Ethernet
    // function (name, interface, PCI function).
    const Json::Value eth = port("0A:7E:51:00:02:20")["result"];
    // The WWN ends in 02:00, so this is a different port from the 02:01 one above. The fields are
    // read from a const value, where an absent key gives null; that turns into an empty string or
    // false and fails its check instead of throwing.
    EXPECT_EQ("20:00:0A:7E:51:00:02:00", eth["wwn"].asString()) << eth;
    EXPECT_EQ("0A:7E:51:00:02:20", eth["localPortMAC"].asString());
    EXPECT_EQ("cna-1-eth-0", eth["portName"].asString());
    EXPECT_EQ("qvteth0", eth["ethDev"].asString());
    // The PCI function is the Ethernet one, 2/0/2, although isFCoE stays true for the same reply.
    EXPECT_EQ("2/0/2", eth["pcifnNumber"].asString());
    EXPECT_TRUE(eth["isFCoE"].asBool());
    EXPECT_TRUE(eth["portStatus"].asBool());
}

TEST_F(AgentPortTest, UnknownAndMalformedIndexes)
{
    // Each row breaks the lookup at a different point. The first is a well-formed WWN that no port
    // has. The second has the eight pairs of a WWN but ends in G, and the third has the six pairs
    // of a MAC but ends in Z; neither letter is a hex digit, and the two forms have separate
    // codes, 52 and 56.
    struct Case {
        const char *index;
        int code;
        const char *message;
    } cases[] = {
        {"20:00:0A:7E:51:99:99:99", 1101, "Port not found."},
        {"20:00:0A:7E:51:00:01:0G", 52, "Invalid WWN format."},
        {"0A:7E:51:00:02:1Z", 56, "Invalid MAC format."},
    };
    for (const Case &c : cases) {
        Json::Value v = port(c.index);
        // An error reply may leave "result" out or set it to null, and both are accepted. isMember
        // comes first because indexing a non-const value would insert the missing key and so
        // change the reply that is printed on failure.
        EXPECT_FALSE(v.isMember("result") && !v["result"].isNull()) << v;
        // A reply without an error reads as code 0 and an empty message, which matches no row, so
        // an unexpected success fails here too.
        EXPECT_EQ(c.code, v["error"]["code"].asInt()) << c.index << " " << v;
        EXPECT_EQ(c.message, v["error"]["message"].asString()) << c.index;
    }
}

}  // namespace
