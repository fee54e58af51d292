// The plain port statistics and the firmware statistics groups of the agent
// library over the simulator.
#include <gtest/gtest.h>
#include <json/json.h>

#include <functional>
#include <string>

#include "../common/StatsRows.h"
#include "HbaPortStats.h"
#include "SimFixture.h"

namespace {

using qvttest::RowRuns;

const char kTrunkedPort[] = "20:00:0A:7E:51:00:01:01";  // lab-fc-1 port 1
const char kOemPort[] = "20:00:0A:7E:51:00:05:00";      // base initiator, virtual target
const char kEthMac[] = "0A:7E:51:00:02:20";             // converged chip, Ethernet

// The function of the lab topology with port WWN `pwwn` (lower case).
Json::Value &labFunction(Json::Value &topology, const std::string &pwwn)
{
    for (Json::Value &ad : topology["adapters"])
        for (Json::Value &fn : ad["functions"])
            if (fn["pwwn"].asString() == pwwn)
                return fn;
    static Json::Value none;
    ADD_FAILURE() << "no function " << pwwn;
    return none;
}

// Takes the FCoE function off port 0 of the lab's converged adapter.
void dropFcoePort0(Json::Value &topology)
{
    for (Json::Value &ad : topology["adapters"]) {
        Json::Value kept(Json::arrayValue);
        for (const Json::Value &fn : ad["functions"])
            if (fn["pci"].asString() != "0000:05:00.0")
                kept.append(fn);
        ad["functions"] = kept;
    }
}

class StatisticsEntry : public AgentSim {
protected:
    void SetUp() override {}
};

TEST_F(StatisticsEntry, PortStatisticsFillTheTwentyCountersWhole)
{
    // Port counters start above 2^31: the 64-bit value arrives unchanged.
    Json::Value topo = labTopology();
    labFunction(topo, "20:00:0a:7e:51:00:01:01")["counters"]["port_stats"] = 3000000000u;
    start(topo);

    const Json::Value stats = getPortStatistics(request("indexStr", kTrunkedPort));
    ASSERT_EQ(20u, stats.size()) << stats;
    for (const std::string &key : stats.getMemberNames())
        EXPECT_TRUE(stats[key].isString()) << key;
    // Counter k of the block (8 bytes each) holds base + earlier reads + k:
    // the seconds (offset 0) read the base itself. The encoding errors
    // outside frames (1428) fill both of their fields.
    const uint64_t base = 3000000000u;
    EXPECT_EQ(std::to_string(base), stats["secondSinceLastReset"].asString());
    EXPECT_EQ(stats["invalidTxWord"], stats["encodingErrOutsideFrame"]);
    EXPECT_GT(std::stoull(stats["invalidTxWord"].asString()), base);

    // An Ethernet MAC reads Ethernet counters: none of the twenty is filled.
    const Json::Value eth = getPortStatistics(request("indexStr", kEthMac));
    ASSERT_EQ(20u, eth.size()) << eth;
    EXPECT_EQ("0", eth["txFrames"].asString());

    EXPECT_EQ(
        1107,
        getPortStatistics(request("indexStr", "20:00:0A:7E:51:99:99:99"))["error"]["code"].asInt());
    EXPECT_EQ(56,
              getPortStatistics(request("indexStr", "0A:7E:51:00:02:2Z"))["error"]["code"].asInt());
}

TEST_F(StatisticsEntry, FirmwareGroupsFollowRolesTrunkAndChip)
{
    const RowRuns ioc = {{1001, 6}, {8801, 5}};
    const std::pair<int, int> initiator{6401, 54}, target{6201, 36}, fcPort{6601, 88};
    struct Case {
        const char *what;
        const char *index;
        std::function<void(Json::Value &)> change;  // of the lab topology
        RowRuns runs;
    } cases[] = {
        {"initiator only",
         kOemPort,
         [](Json::Value &t) { labFunction(t, "20:00:0a:7e:51:00:05:00").removeMember("vports"); },
         {ioc[0], ioc[1], initiator, fcPort}},
        {"target only",
         kOemPort,
         [](Json::Value &t) { labFunction(t, "20:00:0a:7e:51:00:05:00")["lport_roles"] = 2; },
         {ioc[0], ioc[1], target, fcPort}},
        {"mixed", kOemPort, [](Json::Value &) {}, {ioc[0], ioc[1], initiator, target, fcPort}},
        {"no logical port",
         kOemPort,
         [](Json::Value &t) {
             Json::Value &fn = labFunction(t, "20:00:0a:7e:51:00:05:00");
             fn.removeMember("vports");
             fn["no_base_lport"] = true;
         },
         {ioc[0], ioc[1], initiator, target, fcPort}},
        {"trunked",
         kTrunkedPort,
         [](Json::Value &) {},
         {ioc[0], ioc[1], initiator, fcPort, {8601, 11}, {8401, 7}}},
        // Without the port's FCoE function its MAC finds the Ethernet IOC.
        {"Ethernet IOC", kEthMac, dropFcoePort0, {ioc[0], {9401, 5}, {9201, 9}, {9001, 1}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Json::Value topo = labTopology();
        c.change(topo);
        if (root)
            free_hba_lib();
        start(topo);
        const Json::Value rows = getDynamicFirmwareStatistics(request("indexStr", c.index));
        EXPECT_EQ(qvttest::runsText(c.runs), qvttest::rowShape(rows, c.runs)) << rows;
    }
}

}  // namespace
