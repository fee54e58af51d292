// The Ethernet and CEE methods end to end: the real daemon over HTTPS, the
// real agent library and the simulator's default topology, on port 0 of the
// converged adapter (FCoE function 0A:7E:51:00:02:10, Ethernet function
// 0A:7E:51:00:02:20).
#include <gtest/gtest.h>
#include <json/json.h>

#include <string>

#include "AgentHarness.h"
#include "TestJson.h"

namespace {

// The replies are compared with this string as text, so its upper-case, colon-separated spelling
// matters as much as the address itself.
const char *const kEth0 = "0A:7E:51:00:02:20";
const char *const kFcoe0 = "0A:7E:51:00:02:10";

// What the simulated switch advertises: its name as chassis id, the port
// "te0/1", no descriptions and no capabilities.
const char *const kLldp = R"([{
  "chassisID": "qvt-switch-1", "description": "--", "portID": "te0/1",
  "sysCapabilities": "--", "sysDescription": "--", "sysName": "qvt-switch-1",
  "timeToLive": 120
}])";

// The DCBX configuration of the default switch: every priority in group 0,
// PFC on priority 3 only (so group 0 reads "Error"), FCoE on priority 3.
Json::Value ceeConfig(bool operational)
{
    // Starts as null: the first append turns a member into an array. The eight rounds give group
    // ids 0 to 7 in one list and priorities 0 to 7 in the other.
    Json::Value v;
    for (int g = 0; g < 8; ++g) {
        v["ceePriorityGroupList"].append(qvttest::object(
            {{"pgID", g}, {"percentBandwidth", 0}, {"pfcStatusString", g ? "Disabled" : "Error"}}));
        // Here g is the priority and the group stays 0: round 5 appends group id 0 with priority
        // 5.
        v["ceePriorityList"].append(
            qvttest::object({{"ceePriorityGroupID", 0}, {"ceePriority", g}}));
    }
    v["ceeFcoePriorityList"].append(3);
    // A null member differs from an absent one when two Json::Values are compared, so the key
    // exists in the operational block only.
    if (operational)
        v["ceeIscsiPriorityList"] = Json::Value();
    return v;
}

// The whole "result" of discovery.getCee. The comparison is exact, so a member added to or dropped
// from the reply has to be changed here too.
Json::Value expectedCee()
{
    Json::Value v = qvttest::object({{"state", "DCB Linkup"},
                                     {"status", "Active"},
                                     {"ceeStatus", 0},
                                     {"FCoELLStatus", "Down(TLV not sent by the peer)"},
                                     {"DCBCXPversion", "PreDCB"},
                                     {"networkPriority", 3}});
    // The local side holds this one null member, unlike the remote and operational sides, which
    // carry full lists.
    v["localCeeData"]["ceeFcoePriorityList"] = Json::Value();
    v["remoteCeeData"] = ceeConfig(false);
    v["operationalCeeData"] = ceeConfig(true);
    return v;
}

class AgentEthernetTest : public AgentFixture {
protected:
    // With no topology set, the harness runs "qvtsim init" without "--topology". The secure option
    // makes it create a certificate and send each request over TLS.
    void SetUp() override
    {
        AgentOptions options;
        options.library = AgentOptions::Library::Real;  // default topology
        options.secure = true;
        startAgent(std::move(options));
    }
    // Returns the whole reply, not just "result", so that a test can look at "error" as well.
    Json::Value call(const char *method, const char *mac)
    {
        return agent->rpc(method, qvttest::params(mac));
    }
};

TEST_F(AgentEthernetTest, CeeAndLldpOfTheEthernetFunction)
{
    Json::Value cee = call("discovery.getCee", kEth0);
    EXPECT_EQ(expectedCee(), cee["result"]) << cee;
    EXPECT_EQ(8u, cee["result"]["operationalCeeData"]["ceePriorityGroupList"].size());

    Json::Value lldp = call("discovery.getLldp", kEth0);
    EXPECT_EQ(parseJson(kLldp), lldp["result"]) << lldp;

    // An unknown MAC is a JSON-RPC error for this method, whereas getAllEthByPort answers one with
    // a null result.
    Json::Value unknown = call("discovery.getCee", "0A:7E:51:00:99:99");
    EXPECT_EQ(1101, unknown["error"]["code"].asInt()) << unknown;
}

TEST_F(AgentEthernetTest, EthernetFunctionData)
{
    Json::Value reply = call("discovery.getCompleteEthByEthMac", kEth0);
    const Json::Value eth = reply["result"]["ethData"];
    // Stops here with the full reply printed, rather than failing once for each member below.
    ASSERT_TRUE(eth.isObject()) << reply;
    EXPECT_EQ(parseJson(R"({"pcifnNumber": "2/0/2", "bandwidth": "6 Gbps"})"), eth["pcifnData"]);
    EXPECT_EQ(parseJson(R"({"pxeBootEnabled": false, "vlanId": 0})"), eth["pxeData"]);
    const Json::Value expected = parseJson(R"({
      "ifType": "eth", "ethDev": "qvteth0", "macAddress": "0A:7E:51:00:02:20",
      "hardwarePath": "0000:05:00.2", "currMacAddress": "0A:7E:51:00:02:20",
      "ethFactoryMacAddress": "0A:7E:51:00:02:20", "bootOption": 1, "status": "operational",
      "mtu": 1500, "defaultNwPriority": 3, "totalTxFunctions": 2, "totalRxFunctions": 1,
      "iSCSIPriority": 4, "txIPv4HeaderChecksum": "Enabled", "txTCPChecksum": "Enabled",
      "txUDPChecksum": "Enabled", "lso": "Enabled", "rxIPv4HeaderChecksum": "Enabled",
      "rxTCPChecksum": "Enabled", "rxUDPChecksum": "Enabled", "minBandwidth": 1000,
      "maxBandwidth": 6000, "defaultFn": false})");
    // Only the listed members are compared, so the reply may hold more. A missing one reads as
    // null and fails, as no expected value is null.
    for (const std::string &key : expected.getMemberNames())
        EXPECT_EQ(expected[key], eth[key]) << key;

    // Every Ethernet function of the port the FCoE MAC names: one.
    Json::Value all = call("discovery.getAllEthByPort", kFcoe0);
    ASSERT_TRUE(all["result"].isArray()) << all;
    ASSERT_EQ(1u, all["result"].size());
    EXPECT_EQ(kEth0, all["result"][0]["ethData"]["macAddress"].asString());
    Json::Value none = call("discovery.getAllEthByPort", "0A:7E:51:00:99:99");
    // Must come before the null check: the non-const operator[] below creates a missing member as
    // null, after which absent and null look the same.
    EXPECT_TRUE(none.isMember("result")) << none;
    EXPECT_TRUE(none["result"].isNull()) << none;
}

TEST_F(AgentEthernetTest, VnicGraphRows)
{
    Json::Value reply = call("discovery.getDynamicvNICStatisticsForGraph", kEth0);
    const Json::Value rows = reply["result"];
    ASSERT_EQ(6u, rows.size()) << reply;
    // The order of the rows is part of the check, and it is not ascending: 12006 comes before
    // 12005.
    const int ids[] = {12006, 12005, 12007, 12009, 12008, 12010};
    for (Json::ArrayIndex i = 0; i < 6; ++i) {
        EXPECT_EQ(ids[i], rows[i]["id"].asInt());
        // The values are read before the reset below, since none of them may be "0" here.
        EXPECT_NE("0", rows[i]["value"].asString());
    }
    Json::Value reset = call("configuration.resetvNICStatistics", kEth0);
    EXPECT_EQ(0, reset["result"]["status"].asInt()) << reset;
}

}  // namespace
