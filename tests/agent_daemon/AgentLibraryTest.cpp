// The daemon over the real agent library and the adapter simulator, over
// HTTPS: the discovery methods answer from the simulated adapters.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "AgentHarness.h"
#include "TestJson.h"

namespace {

using qvttest::params;

// Compares the daemon's discovery answers with fixed values for known simulated adapters. The
// fixture starts a daemon on the lab topology for each of its tests; a test calls it through
// agent->rpc and picks the expected members out of the parsed reply. The last test needs the
// default topology instead, so it builds its own AgentHarness and has to make the sanitizer check
// that the fixture otherwise makes in TearDown.
class AgentLibraryTest : public AgentFixture {
protected:
    void SetUp() override
    {
        AgentOptions options;
        options.library = AgentOptions::Library::Real;
        options.topology = QVT_LAB_TOPOLOGY;
        options.secure = true;
        // A failed start is a fatal failure inside SetUp, so GoogleTest skips the test body and
        // agent is not used there.
        startAgent(std::move(options));
    }
};

TEST_F(AgentLibraryTest, AllHbasByHostDescribesEverySimulatedAdapter)
{
    HttpReply reply;
    Json::Value v = agent->rpc("discovery.getAllHbasByHost", params(), "admin:secret", &reply);
    ASSERT_EQ(200, reply.status) << reply.body;
    const Json::Value &hbas = v["result"];
    // Fatal on purpose: a missing entry would read as null, and null passes checks such as the
    // asBool() one on hbas[3].
    ASSERT_EQ(5u, hbas.size()) << reply.body;
    EXPECT_EQ("QVS0000101", hbas[0]["hbaData"]["serialNumber"].asString());
    EXPECT_EQ("0A:7E:51:00:02:90", hbas[1]["hbaData"]["hbaMAC"].asString());  // CEE source MAC
    EXPECT_EQ("112.250691", hbas[2]["hbaData"]["junctionTempValueStr"].asString());
    EXPECT_FALSE(hbas[3]["hbaData"]["hbaStatus"].asBool());
    EXPECT_EQ("OEM VPD", hbas[4]["hbaData"]["oem"].asString());
    // Matched letter for letter up to the major number, so a library with another minor version
    // still passes.
    EXPECT_NE(std::string::npos, agent->readFile("log/agent.log").find("Libray version = 3."));
}

TEST_F(AgentLibraryTest, HbaByWwnKnownAndUnknown)
{
    Json::Value known = agent->rpc("discovery.getHbaByWwn", params("20:00:0A:7E:51:00:01:01"));
    EXPECT_EQ("lab-fc-1", known["result"]["hbaData"]["alias"].asString()) << known;
    EXPECT_EQ("0a0b0c", known["result"]["hbaData"]["trunkData"]["portAddress"].asString());

    // This WWN is well formed, so the answer comes from the failed lookup and not from a format
    // check.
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
        // The second string is the 23 characters of a known WWN, a NUL and "junk", 28 in all; the
        // explicit length keeps what follows the NUL. A daemon that stopped reading at the NUL
        // would find the adapter and list its ports.
        Json::Value none = agent->rpc("discovery.getAllPortsByHba", params(index));
        // empty() holds for null as well as for an empty array, so an error reply passes too.
        EXPECT_TRUE(none["result"].empty()) << none;
    }
}

// The simulator's default adapters carry PCI VPD in keyword form with a
// vendor code the decoding supports: a default start and a listing show it
// in full and log no error.
TEST(AgentDefaultTopology, AdaptersListTheirVpdAndNothingIsLoggedAsAnError)
{
    AgentOptions options;
    options.library = AgentOptions::Library::Real;  // default topology
    AgentHarness agent(options);
    std::string why;
    ASSERT_TRUE(agent.start(&why)) << why;
    HttpReply reply;
    Json::Value v = agent.rpc("discovery.getAllHbasByHost", params(), "admin:secret", &reply);
    ASSERT_EQ(200, reply.status) << reply.body;
    const Json::Value &hbas = v["result"];
    ASSERT_EQ(2u, hbas.size()) << reply.body;
    const struct {
        const char *serial, *model, *description;
    } adapters[] = {
        {"QVS0000101", "QV-7162", "QV-7162 16Gb dual port FC host bus adapter"},
        {"QVS0000202", "QV-7102", "QV-7102 10Gb dual port converged network adapter"},
    };
    for (Json::ArrayIndex i = 0; i < 2; i++) {
        const Json::Value &d = hbas[i]["hbaData"];
        SCOPED_TRACE(d.toStyledString());
        EXPECT_EQ(adapters[i].serial, d["serialNumber"].asString());
        EXPECT_EQ("OEM VPD", d["oem"].asString());
        EXPECT_EQ(adapters[i].description, d["oemInfo"].asString());
        EXPECT_EQ(adapters[i].description, d["productDescr"].asString());
        EXPECT_EQ(adapters[i].model, d["partNum"].asString());
        EXPECT_EQ(adapters[i].serial, d["oemSerialNum"].asString());
        EXPECT_EQ("B2", d["ecLevel"].asString());
        EXPECT_EQ("Calvora", d["mfgId"].asString());
        EXPECT_EQ("FFV3.2.1.0", d["vendor1Data"].asString());
    }
    const std::string log = agent.readFile("log/agent.log");
    // The log is read after the listing, so the search for "ERROR" covers both the start and the
    // call.
    EXPECT_NE(std::string::npos, log.find("OEM is OEM VPD PN: QV-7162 SN: QVS0000101")) << log;
    EXPECT_EQ(std::string::npos, log.find("ERROR")) << log;
    // A plain TEST has no fixture TearDown to do this.
    expectNoSanitizerReport(agent);
}

}  // namespace
