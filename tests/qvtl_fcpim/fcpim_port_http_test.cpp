// What the FCP initiator module operations set, seen end to end: a test
// program changes port 0 of the simulated adapters through the adapter access
// library, and the real daemon's "discovery.getPortByWwn" answers with it.
#include <gtest/gtest.h>

#include <string>

#include "AgentHarness.h"
#include "TestJson.h"
#include "qvtl_discovery.h"
#include "qvtl_fcpim.h"
#include "qvtl_platform.h"

namespace {

const char *const kPort0 = "20:00:0A:7E:51:00:01:00";

class FcpimPortHttp : public AgentFixture {
protected:
    void SetUp() override
    {
        AgentOptions options;
        options.library = AgentOptions::Library::Real;  // default topology
        startAgent(std::move(options));
        // This program drives the same simulated adapters as the daemon.
        ASSERT_EQ(qvtl_platform_select(agent->path("sim-root").c_str(), QVTSIM_LIBRARY), 0);
        ASSERT_EQ(qvtl_adapter_scan(), 2);
        port0 = qvtl_adapter_get_ioc_by_str("0000:04:00.0");
        ASSERT_NE(port0, nullptr);
    }
    void TearDown() override
    {
        qvtl_adapter_free();
        qvtl_platform_select(nullptr, nullptr);
        AgentFixture::TearDown();
    }
    Json::Value port(const char *wwn)
    {
        return agent->rpc("discovery.getPortByWwn", qvttest::params(wwn))["result"];
    }
    qvtl_t *port0 = nullptr;
};

TEST_F(FcpimPortHttp, ThrottleMaskingAndPathTimeoutShowInThePortQuery)
{
    Json::Value before = port(kPort0);
    ASSERT_EQ(before["ioExecutionThrottleValue"], Json::Value(1024)) << before;
    ASSERT_EQ(before["lunMaskStatus"], Json::Value(true));
    ASSERT_EQ(before["pathTov"], Json::Value(30));

    ASSERT_EQ(qvtl_fcpim_throttle_set(port0, 1500), QVT_STATUS_OK);
    ASSERT_EQ(qvtl_fcpim_lunmask_disable(port0), QVT_STATUS_OK);
    ASSERT_EQ(qvtl_fcpim_fast_failover(port0, 45), QVT_STATUS_OK);

    Json::Value after = port(kPort0);
    EXPECT_EQ(after["ioExecutionThrottleValue"], Json::Value(1500)) << after;
    EXPECT_EQ(after["lunMaskStatus"], Json::Value(false));
    EXPECT_EQ(after["pathTov"], Json::Value(45));
    // Port 1 keeps its own.
    Json::Value other = port("20:00:0A:7E:51:00:01:01");
    EXPECT_EQ(other["ioExecutionThrottleValue"], Json::Value(1024)) << other;
    EXPECT_EQ(other["lunMaskStatus"], Json::Value(true));
}

}  // namespace
