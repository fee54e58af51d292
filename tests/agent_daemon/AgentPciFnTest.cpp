// "discovery.getAllPCIFunctions" end to end: the real daemon over HTTPS, the
// real agent library and the simulator's default topology, with the last
// Ethernet function's layout entry overridden (bandwidth 700 units, enabled
// byte 2) to show the 16-bit bandwidth and the enabled rule.
#include <gtest/gtest.h>
#include <json/json.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "AgentHarness.h"
#include "TestJson.h"

namespace {

// Compares the daemon's list of PCI functions with the JSON below and checks the error given for
// index strings it cannot use. SetUp writes a changed copy of the default topology to a temporary
// file and starts the daemon on it, so the last entry below shows the changed values. The file has
// to stay until the daemon has been checked, and TearDown keeps that order.
const char *const kFunctions = R"([
  {"pciFunction": "2/0/0", "portNumber": 0, "portType": "FC", "qPairs": 4, "msiXResources": 6,
   "optionRomEnabled": true, "sriovCapable": false, "maxVFs": 2, "activeVFs": 0,
   "minBandwidth": 4000, "maxBandwidth": 10000, "pciFunctionEnable": true},
  {"pciFunction": "2/1/1", "portNumber": 1, "portType": "FC", "qPairs": 4, "msiXResources": 6,
   "optionRomEnabled": true, "sriovCapable": false, "maxVFs": 2, "activeVFs": 0,
   "minBandwidth": 4000, "maxBandwidth": 10000, "pciFunctionEnable": true},
  {"pciFunction": "2/0/2", "portNumber": 0, "portType": "ETH", "qPairs": 8, "msiXResources": 17,
   "optionRomEnabled": false, "sriovCapable": true, "maxVFs": 8, "activeVFs": 0,
   "minBandwidth": 1000, "maxBandwidth": 6000, "pciFunctionEnable": true},
  {"pciFunction": "2/1/3", "portNumber": 1, "portType": "ETH", "qPairs": 8, "msiXResources": 17,
   "optionRomEnabled": false, "sriovCapable": true, "maxVFs": 8, "activeVFs": 0,
   "minBandwidth": 1000, "maxBandwidth": 4464, "pciFunctionEnable": false}
])";

// Swaps the file name at the end of the lab topology's path: "/a/lab.json" becomes
// "/a/default.json". Without a slash, rfind gives npos, npos + 1 wraps to 0, and the result is
// plain "default.json".
std::string defaultTopologyPath()
{
    std::string lab = QVT_LAB_TOPOLOGY;
    return lab.substr(0, lab.rfind('/') + 1) + "default.json";
}

class AgentPciFnTest : public AgentFixture {
protected:
    void SetUp() override
    {
        std::ifstream in(defaultTopologyPath());
        Json::Value topo;
        in >> topo;
        // Taken by reference, since the edits must land in topo itself, which is written out
        // below.
        for (Json::Value &fn : topo["adapters"][1]["functions"])
            if (fn["pci"].asString() == "0000:05:00.3") {
                // 700 units of 100 make 70000, which does not fit 16 bits: 70000 - 65536 = 4464,
                // the maxBandwidth expected in kFunctions.
                fn["pf_cfg"]["bw_max"] = 700;
                // The byte is nonzero, yet the function is expected as not enabled.
                fn["pf_cfg"]["enabled"] = 2;
            }
        // An array and not a pointer to a literal, because mkstemp() writes the final name over
        // the X's.
        char name[] = "/tmp/qvt-pcifn-topology-XXXXXX";
        int fd = mkstemp(name);
        ASSERT_GE(fd, 0);
        close(fd);
        // Kept before anything else can fail, so that TearDown finds the file to remove.
        topologyFile = name;
        // The unnamed stream is closed at the end of the statement, so the file is complete before
        // the daemon reads it.
        std::ofstream(topologyFile) << topo;

        AgentOptions options;
        options.library = AgentOptions::Library::Real;
        options.topology = topologyFile;
        options.secure = true;
        startAgent(std::move(options));
    }
    void TearDown() override
    {
        AgentFixture::TearDown();
        // The name is empty when SetUp ended before the file was made.
        if (!topologyFile.empty())
            unlink(topologyFile.c_str());
    }
    Json::Value functions(const std::string &index)
    {
        Json::Value p(Json::arrayValue);
        p.append(index);
        return agent->rpc("discovery.getAllPCIFunctions", p);
    }
    std::string topologyFile;
};

TEST_F(AgentPciFnTest, BothLayoutsOfTheConvergedAdapter)
{
    Json::Value v = functions("10:00:0A:7E:51:00:02:00");
    const Json::Value want = parseJson(kFunctions);
    // Members may come in another order than in the text, but the order of the functions counts.
    EXPECT_EQ(want, v["result"]["activePciFunctions"]) << v;
    EXPECT_EQ(want, v["result"]["configuredPciFunctions"]) << v;

    // The FC adapter, named by an FC port's WWN: its two FC functions.
    const Json::Value fc = functions("20:00:0A:7E:51:00:01:01")["result"]["activePciFunctions"];
    ASSERT_EQ(fc.size(), 2u) << fc;
    // Adapter, port and function number: adapter 1, port 1, function 1, just as "2/1/3" is
    // function 3 on port 1 of adapter 2.
    EXPECT_EQ("1/1/1", fc[1]["pciFunction"].asString());
    EXPECT_EQ("FC", fc[1]["portType"].asString());
}

TEST_F(AgentPciFnTest, BadAndUnknownIndexStrings)
{
    // A malformed six-byte string is reported as a MAC (56), the other malformed ones, the empty
    // one included, as a WWN (52). Well-formed names of no adapter get as far as the method's own
    // error, 1007.
    struct Case {
        const char *index;
        int code;
        const char *message;
    } cases[] = {
        {"10:00:0A:7E:51:00:02:0G", 52, "Invalid WWN format."},
        {"0A:7E:51:00:02:1Z", 56, "Invalid MAC format."},
        {"", 52, "Invalid WWN format."},
        {"10:00:0A:7E:51:99:99:99", 1007, "Unable to fetch PCI Functions data for Adapter."},
        {"0A:7E:51:99:99:99", 1007, "Unable to fetch PCI Functions data for Adapter."},
    };
    for (const Case &c : cases) {
        Json::Value v = functions(c.index);
        // A null "result" beside the error is accepted; one with content is not.
        EXPECT_FALSE(v.isMember("result") && !v["result"].isNull()) << v;
        EXPECT_EQ(c.code, v["error"]["code"].asInt()) << c.index << " " << v;
        EXPECT_EQ(c.message, v["error"]["message"].asString()) << c.index;
    }
}

}  // namespace
