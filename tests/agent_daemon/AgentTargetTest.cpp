// Remote ports, LUNs and IO-latency profiles end to end: the real daemon
// over HTTPS, the real agent library and the simulator's default topology.
#include <gtest/gtest.h>

#include <string>

#include "AgentHarness.h"
#include "TestJson.h"
#include "sim_control.h"

namespace {

using qvttest::params;

// kPort0 and kPort1 serve both as the physical port and as the logical port in the calls below,
// which is why many of them pass the same WWN twice in a row.
const char *const kPort0 = "20:00:0A:7E:51:00:01:00";
const char *const kPort1 = "20:00:0A:7E:51:00:01:01";
const char *const kTarget1 = "50:0A:7E:51:BB:00:01:01";  // port 1's target
const char *const kSecondTarget0 = "50:0A:7E:51:AA:00:02:01";
const char *const kInitiator0 = "50:0A:7E:51:DD:00:01:01";
const char *const kLun1 = "0001-0000-0000-0000";

// Port 1's target with its two LUNs (masking allows LUN 1 besides LUN 0).
const char *const kTarget1Expected = R"({
  "deviceData": {
    "nodeWwn": "50:0A:7E:51:BB:00:01:00", "remotePortWwn": "50:0A:7E:51:BB:00:01:01",
    "fcID": "020100", "portSupportedClassofService": "Class-3",
    "portSymbolicName": "QVTSIM-TGT-4-0", "frameSize": 2048, "isTarget": 1, "state": "ONLINE",
    "vendor": "QVTSIM  ", "productId": "VDISK           ", "productRevision": "0100",
    "type": "Disk", "qosPriority": "Unknown", "qosFlowId": 0, "currentSpeed": 16,
    "trlEnforced": "No", "bus": 0, "targetID": 0, "stateValue": 3, "stateMofValue": 11
  },
  "fcpimProperties": {
    "fcpImState": "online", "dataRetransSupport": 1, "taskRetryIdentiSupport": 1,
    "recSupport": 1, "confirmedCompletionSupport": 0, "profileState": false, "ioStartTime": 0
  },
  "resultLogList": []
})";

class AgentTargetTest : public AgentFixture {
protected:
    // Runs before each test, so the simulator state edited in one test and the profile added in
    // another do not carry over.
    void SetUp() override
    {
        AgentOptions options;
        options.library = AgentOptions::Library::Real;  // default topology
        options.secure = true;
        startAgent(std::move(options));
    }
    // Gives back the whole reply, so that a test can read "result" or "error" from it and print
    // all of it on failure.
    Json::Value call(const char *method, const Json::Value &args)
    {
        return agent->rpc(method, args);
    }
};

TEST_F(AgentTargetTest, RemotePortsAndTheirLuns)
{
    Json::Value v = call("discovery.getAllRemotePorts", params(kPort0, kPort0));
    // The size is asserted first because index 2 is read next. The initiator is expected in last
    // place, so the check depends on the order of the list as well as its content.
    ASSERT_EQ(v["result"].size(), 3u) << v;
    EXPECT_EQ(v["result"][2]["remotePortWwn"], kInitiator0);

    v = call("discovery.getCompleteRemotePort", params(kPort1, kPort1, kTarget1));
    Json::Value result = v["result"];
    ASSERT_TRUE(result.isObject()) << v;
    // The two sizes equal the member counts of kTarget1Expected, 20 and 7. They repeat part of the
    // full comparison below, but point straight at the object that gained or lost a field.
    EXPECT_EQ(result["deviceData"].size(), 20u);
    EXPECT_EQ(result["fcpimProperties"].size(), 7u);
    const Json::Value luns = result["lunList"];
    // The LUN list is copied out and then removed, so the rest can be compared as one object. It
    // is checked separately because some of its fields are tested only for presence or for a
    // prefix, not for an exact value.
    result.removeMember("lunList");
    EXPECT_EQ(parseJson(kTarget1Expected), result) << result;
    ASSERT_EQ(luns.size(), 2u) << luns;
    for (Json::ArrayIndex i = 0; i < 2; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(luns[i]["lunId"], i == 0 ? "0000-0000-0000-0000" : kLun1);
        EXPECT_EQ(luns[i]["number"].asInt(), static_cast<int>(i));
        // Capacity is text in this reply and a number in getAllLunsByRemotePort below. Both are in
        // MiB, so "1024" is 1 GiB.
        EXPECT_EQ(luns[i]["capacity"], i == 0 ? "1024" : "2048");
        EXPECT_EQ(luns[i]["blockSize"].asUInt(), 512u);
        EXPECT_EQ(luns[i]["lunDescIdType"], 1);
        EXPECT_TRUE(luns[i].isMember("lunDescription"));
        // rfind with position 0 can match only at the very start, so this tests for the prefix
        // /dev/ and leaves the device name itself open.
        EXPECT_EQ(luns[i]["osDeviceName"].asString().rfind("/dev/", 0), 0u) << luns[i];
    }

    // A remote initiator: its own fields only.
    result = call("discovery.getCompleteRemotePort", params(kPort0, kPort0, kInitiator0))["result"];
    EXPECT_EQ(result["deviceData"]["isTarget"], 0) << result;
    // The disk fields must be empty strings: a key that is absent reads as null and would not
    // equal "".
    for (const char *key : {"type", "vendor", "productId"})
        EXPECT_EQ(result["deviceData"][key], "") << key;
    EXPECT_EQ(result["fcpimProperties"]["fcpImState"], "initiator");
    // Both lists must be present as empty arrays; null or a missing key fails.
    EXPECT_EQ(result["lunList"], Json::Value(Json::arrayValue));
    EXPECT_EQ(result["resultLogList"], Json::Value(Json::arrayValue));

    // A target that answers no SCSI command: the remote port with one text.
    ASSERT_TRUE(qvtsim::update_state(agent->path("sim-root"), [](Json::Value &state) {
        for (Json::Value &fn : state["functions"])
            if (fn["pci"].asString() == "0000:04:00.0")
                fn["rports"][1]["scsi_host_status"] = 1;
        return true;
    }));
    result =
        call("discovery.getCompleteRemotePort", params(kPort0, kPort0, kSecondTarget0))["result"];
    EXPECT_EQ(result["deviceData"]["isTarget"], 1) << result;
    EXPECT_EQ(result["lunList"], Json::Value(Json::arrayValue));
    // A target that cannot be queried is not an error for this method: the device data still
    // arrives, the LUN list is empty and one log line gives the reason.
    ASSERT_EQ(result["resultLogList"].size(), 1u);
    EXPECT_EQ(result["resultLogList"][0],
              "Failed to fetch the target attributes for Rport = " + std::string(kSecondTarget0) +
                  ". Lun details cannot be queried.");
    v = call("discovery.getAllLunsByRemotePort", params(kPort0, kPort0, kSecondTarget0));
    // The plain LUN list has nothing to return for the same target, so this method answers an
    // error instead of a partial result.
    EXPECT_EQ(v["error"]["code"], 1402) << v;

    v = call("discovery.getAllLunsByRemotePort", params(kPort1, kPort1, kTarget1));
    // Only a remote port of 0000:04:00.0 was changed, so port 1's target still lists both LUNs.
    ASSERT_EQ(v["result"].size(), 2u) << v;
    EXPECT_EQ(v["result"][1]["capacity"].asUInt(), 2048u);
    expectNoSanitizerReport(*agent);
}

// A LUN of 4 PiB + 1 GiB: both LUN lists give its whole size in MiB.
TEST_F(AgentTargetTest, LunCapacityBeyond32Bits)
{
    // The size is given in GiB: 4 * 1024 * 1024 + 1 = 4194305, and times 1024 that is 4294968320
    // MiB. This exceeds the largest 32-bit value, 4294967295. Cut to 32 bits it would become 1024,
    // a believable size that is also LUN 0's, so only an exact comparison tells them apart.
    ASSERT_TRUE(qvtsim::update_state(agent->path("sim-root"), [](Json::Value &state) {
        for (Json::Value &fn : state["functions"])
            if (fn["pci"].asString() == "0000:04:00.1")
                fn["rports"][0]["lun_options"]["1"]["size_gib"] = 4 * 1024 * 1024 + 1;
        return true;
    }));
    const Json::Value luns =
        call("discovery.getAllLunsByRemotePort", params(kPort1, kPort1, kTarget1))["result"];
    ASSERT_EQ(luns.size(), 2u) << luns;
    // The number must arrive as an integer; text or a fraction is not accepted from this method.
    EXPECT_TRUE(luns[1]["capacity"].isIntegral()) << luns[1];
    EXPECT_EQ(luns[1]["capacity"].asUInt64(), 4294968320u);
    EXPECT_EQ(luns[0]["capacity"].asUInt64(), 1024u);
    const Json::Value complete =
        call("discovery.getCompleteRemotePort", params(kPort1, kPort1, kTarget1))["result"];
    ASSERT_EQ(complete["lunList"].size(), 2u) << complete;
    // The same size as text, so the conversion to a string has to keep all 64 bits too.
    EXPECT_EQ(complete["lunList"][1]["capacity"], "4294968320");
}

// A profile added is listed, its data read and reset, and it is cleared;
// port 1 is the FC driver's own device, which carries the profile commands.
TEST_F(AgentTargetTest, ProfileLifecycle)
{
    Json::Value change(Json::objectValue);
    Json::Value entry(Json::objectValue);
    entry["lportWwn"] = kPort1;
    entry["rportWwn"] = kTarget1;
    // The lunId member is a list, so one entry can name several LUNs; params builds the list here
    // just as it builds the argument lists of the calls.
    entry["lunId"] = params(kLun1);
    change["addedAdvancedIoProfiles"] = params(entry);
    Json::Value v = call("configuration.setAdvancedIoProfile", params(kPort1, change));
    // Everything below needs this profile, so a failure to add it ends the test at once.
    ASSERT_EQ(v["result"]["status"], 0) << v;

    v = call("discovery.getAdvancedIoProfile", params(kPort1));
    ASSERT_EQ(v["result"].size(), 1u) << v;
    // The LUN comes back in the same list form in which it was sent.
    EXPECT_EQ(v["result"][0]["lunId"], params(kLun1));
    EXPECT_EQ(v["result"][0]["status"], "Active");

    v = call("discovery.getDynamicAdvancedIoDataAtLun", params(kPort1, kPort1, kTarget1, kLun1));
    // At LUN level the latency data is called fcpimIoData and comes with SCSI statistics; the
    // reads at remote port, logical port and physical port level name it fcpimIoCompletionData.
    EXPECT_EQ(v["result"]["fcpimIoData"].size(), 5u) << v;
    EXPECT_EQ(v["result"]["scsiStatsData"].size(), 68u);
    for (const char *method :
         {"discovery.getDynamicAdvancedIoDataAtRPort", "discovery.getDynamicFcpimIOPStatistics"}) {
        v = call(method, params(kPort1, kPort1, kTarget1));
        EXPECT_EQ(v["result"]["fcpimIoCompletionData"].size(), 5u) << method << v;
    }
    v = call("discovery.getDynamicAdvancedIoDataAtPPort", params(kPort1));
    EXPECT_EQ(v["result"]["fcpimIoCompletionData"].size(), 5u) << v;
    v = call("discovery.getDynamicAdvancedIoDataAtLPort", params(kPort1, kPort1));
    EXPECT_EQ(v["result"]["fcpimIoCompletionData"].size(), 5u) << v;

    // The resets go from the widest scope to the narrowest, with one more identifier at each
    // level. The last takes a first and a last LUN, and its range ends at LUN 1, the one with the
    // profile.
    const struct {
        const char *method;
        Json::Value args;
    } resets[] = {
        {"configuration.resetDataForAdvancedIoAtPPort", params(kPort1)},
        {"configuration.resetDataForAdvancedIoAtLPort", params(kPort1, kPort1)},
        {"configuration.resetDataForAdvancedIoAtRPort", params(kPort1, kPort1, kTarget1)},
        {"configuration.resetDataForAdvancedIoAtLun", params(kPort1, kPort1, kTarget1, kLun1)},
        {"configuration.resetDataForAdvancedIoForLunRange",
         params(kPort1, kPort1, kTarget1, "0000-0000-0000-0000", kLun1)},
    };
    // The resets must come before the clear below, while the profile they act on still exists.
    for (const auto &r : resets) {
        v = call(r.method, r.args);
        EXPECT_EQ(v["result"]["status"], 0) << r.method << v;
    }

    v = call("configuration.clearAdvancedIoProfileOfLun", params(kPort1, kPort1, kTarget1, kLun1));
    EXPECT_EQ(v["result"]["status"], 0) << v;
    // With the last profile gone the result is null, not an empty array, so a caller has to handle
    // both forms.
    EXPECT_TRUE(call("discovery.getAdvancedIoProfile", params(kPort1))["result"].isNull());
    v = call("discovery.getDynamicAdvancedIoDataAtLun", params(kPort1, kPort1, kTarget1, kLun1));
    // This is the same call that returned data earlier. Without a profile on the LUN it answers
    // 1308, which shows that the clear took effect and not merely that it reported status 0.
    EXPECT_EQ(v["error"]["code"], 1308) << v;

    // Clears at each level answer, with nothing left to clear.
    for (const auto &c :
         {std::make_pair("configuration.clearAdvancedIoProfilesAtPort", params(kPort1)),
          std::make_pair("configuration.clearAdvancedIoProfilesAtLogicalPort",
                         params(kPort1, kPort1)),
          std::make_pair("configuration.clearAdvancedIoProfilesAtRemotePort",
                         params(kPort1, kPort1, kTarget1))}) {
        // The profile was already removed above, so these calls check that clearing an empty port,
        // logical port or remote port counts as success.
        v = call(c.first, c.second);
        EXPECT_EQ(v["result"]["status"], 0) << c.first << v;
    }
    expectNoSanitizerReport(*agent);
}

}  // namespace
