// What the debug operations set shows in the agent library's port query.
#include "HbaPort.h"
#include "SimFixture.h"
#include "qvtl_debug.h"
#include "qvtl_discovery.h"

namespace {

using PortSettings = AgentSim;

// Port 1's log level and port log are changed through the library, and the agent is asked about
// the same port by WWN before and after.
TEST_F(PortSettings, LogLevelAndPortLogShowInThePortQuery)
{
    qvtl_t *port1 = qvtl_adapter_get_ioc_by_str("0000:04:00.1");
    ASSERT_NE(port1, nullptr);
    const Json::Value wwn = request("wwn", "20:00:0A:7E:51:00:01:01");
    Json::Value before = getPortByWwn(wwn);
    ASSERT_FALSE(before.isMember("error")) << text(before);
    EXPECT_EQ(before["loggingLevel"].asInt(), QVT_LOG_WARNING);
    EXPECT_TRUE(before["portLogEnabled"].asBool());

    // The first query showed level warning and the port log on, so both calls change something and
    // old values would fail below.
    ASSERT_EQ(qvtl_log_set_level(port1, QVT_LOG_ERROR, QVT_LOG_MODULE_FC), QVT_STATUS_OK);
    ASSERT_EQ(qvtl_debug_portlog_ctl(port1, QVT_FALSE), QVT_STATUS_OK);
    Json::Value after = getPortByWwn(wwn);
    EXPECT_EQ(after["loggingLevel"].asInt(), 2) << text(after);
    EXPECT_FALSE(after["portLogEnabled"].asBool());
}

}  // namespace
