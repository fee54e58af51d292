// The daemon over the real agent library and the adapter simulator, over
// HTTPS: the discovery methods answer from the simulated adapters.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "AgentHarness.h"

namespace {

class AgentLibraryTest : public AgentFixture {
protected:
    void SetUp() override
    {
        AgentOptions options;
        options.library = AgentOptions::Library::Real;
        options.topology = QVT_LAB_TOPOLOGY;
        options.secure = true;
        startAgent(std::move(options));
    }
    Json::Value params(const std::string &index)
    {
        Json::Value p(Json::arrayValue);
        p.append(index);
        return p;
    }
};

TEST_F(AgentLibraryTest, AllHbasByHostDescribesEverySimulatedAdapter)
{
    HttpReply reply;
    Json::Value v = agent->rpc("discovery.getAllHbasByHost", Json::Value(Json::arrayValue),
                               "admin:secret", &reply);
    ASSERT_EQ(200, reply.status) << reply.body;
    const Json::Value &hbas = v["result"];
    ASSERT_EQ(5u, hbas.size()) << reply.body;
    EXPECT_EQ("QVS0000101", hbas[0]["hbaData"]["serialNumber"].asString());
    EXPECT_EQ("0A:7E:51:00:02:90", hbas[1]["hbaData"]["hbaMAC"].asString());  // CEE source MAC
    EXPECT_EQ("112.250691", hbas[2]["hbaData"]["junctionTempValueStr"].asString());
    EXPECT_FALSE(hbas[3]["hbaData"]["hbaStatus"].asBool());
    EXPECT_EQ("OEM VPD", hbas[4]["hbaData"]["oem"].asString());
    EXPECT_NE(std::string::npos, agent->readFile("log/agent.log").find("Libray version = 3."));
}

TEST_F(AgentLibraryTest, HbaByWwnKnownAndUnknown)
{
    Json::Value known = agent->rpc("discovery.getHbaByWwn", params("20:00:0A:7E:51:00:01:01"));
    EXPECT_EQ("lab-fc-1", known["result"]["hbaData"]["alias"].asString()) << known;
    EXPECT_EQ("0a0b0c", known["result"]["hbaData"]["trunkData"]["portAddress"].asString());

    Json::Value unknown = agent->rpc("discovery.getHbaByWwn", params("20:00:0A:7E:51:99:99:99"));
    EXPECT_EQ(1001, unknown["error"]["code"].asInt()) << unknown;
    EXPECT_EQ("Host Bus Adapter not found.", unknown["error"]["message"].asString());

    Json::Value adv = agent->rpc("discovery.getAdvAdapterData", params("0A:7E:51:00:03:C0"));
    EXPECT_EQ("3.2.1.0-mezz", adv["result"]["flashedBiosVersion"].asString()) << adv;
}

TEST_F(AgentLibraryTest, PortsByHbaOnlyForAWholeIndexString)
{
    Json::Value known = agent->rpc("discovery.getAllPortsByHba", params("10:00:0A:7E:51:00:01:00"));
    EXPECT_FALSE(known["result"].empty()) << known;
    // Neither names the FC adapter whose MAC is empty.
    for (const std::string &index :
         {std::string(), std::string("10:00:0A:7E:51:00:01:00\0junk", 28)}) {
        Json::Value none = agent->rpc("discovery.getAllPortsByHba", params(index));
        EXPECT_TRUE(none["result"].empty()) << none;
    }
}

}  // namespace
