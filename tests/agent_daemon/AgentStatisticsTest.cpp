// The FC statistics reads and resets and the port authentication methods end
// to end: the real daemon over HTTPS, the real agent library and the
// simulator's lab topology. Counters advance with every answered read and
// restart on a reset, so the values show that each read reached the driver.
#include <dirent.h>
#include <gtest/gtest.h>
#include <json/json.h>

#include <functional>
#include <string>
#include <vector>

#include "../common/StatsRows.h"
#include "AgentHarness.h"
#include "TestJson.h"
#include "qvt_auth_records.h"
#include "qvt_fcpim_records.h"
#include "qvt_ioc_records.h"
#include "qvt_lport_records.h"
#include "qvt_port_records.h"
#include "qvt_qos_records.h"
#include "qvt_status.h"
#include "sim_control.h"

namespace {

using qvttest::params;
using qvttest::RowRuns;

// Ports are 23-character WWNs except where a MAC is used; the statistics test relies on that
// difference in length to choose a fitting unknown index.
const char kFcPort[] = "20:00:0A:7E:51:00:01:01";    // lab-fc-1 port 1, trunked
const char kFcRport[] = "50:0A:7E:51:BB:00:01:01";   // its target
const char kFcoePort[] = "20:00:0A:7E:51:00:02:00";  // lab-cna-1 port 0
const char kFcoeMac[] = "0A:7E:51:00:02:10";
const char kFcoeRport[] = "50:0A:7E:51:CC:00:01:01";
const char kOemPort[] = "20:00:0A:7E:51:00:05:00";  // failed authentication, a virtual port
const char kOemVport[] = "20:00:0A:7E:51:00:05:10";
const char kUnknownPort[] = "20:00:0A:7E:51:99:99:99";
// Well formed up to its last character, G, which is not a hex digit. It therefore fails on format
// (code 52), whereas kUnknownPort passes the format check and fails on lookup.
const char kBadWwn[] = "20:00:0A:7E:51:00:01:0G";

class AgentStatisticsTest : public AgentFixture {
protected:
    void SetUp() override
    {
        AgentOptions options;
        options.library = AgentOptions::Library::Real;
        // The lab topology is named explicitly because the tests depend on its ports, such as the
        // failed authentication on kOemPort and the virtual port below it.
        options.topology = QVT_LAB_TOPOLOGY;
        options.secure = true;
        startAgent(std::move(options));
    }
    // Directory of the simulator's state, handed to the qvtsim calls that force failures and read
    // or clear the journal. It lies under the harness's own path, so those calls act on the
    // simulator this test's daemon uses.
    std::string simRoot() const { return agent->path("sim-root"); }
    Json::Value call(const std::string &method, const Json::Value &p)
    {
        return agent->rpc(method, p);
    }
    // The commands of `codes` that reached the simulated driver.
    size_t sentCount(std::initializer_list<uint32_t> codes) const
    {
        // Counts over the whole journal, so a test that wants the commands of a single call must
        // clear the journal just before it. A command that was forced to fail is counted as well:
        // the authentication test expects 1 after a failed algorithm command. Listing a code twice
        // in the argument would count its entries twice.
        size_t n = 0;
        for (const qvtsim::JournalEntry &e : qvtsim::read_journal(simRoot()))
            for (uint32_t c : codes)
                n += e.code == c;
        return n;
    }
};

// One read and its reset. The parameters are built around the port index,
// so that an unknown or malformed one can stand in for it.
struct StatsPair {
    const char *what;
    const char *read;
    const char *reset;  // empty: none
    const char *port;
    // Only the port index is passed in; the lambdas below fix the other parameters, such as the
    // virtual or remote port. With an unknown or malformed index the remaining parameters stay
    // valid, so the error can only come from the first one.
    std::function<Json::Value(const std::string &port)> params;
    RowRuns runs;
    // For a kind without a reset, resetCode and the two reset errors are 0 and never used, because
    // the loop moves on before reaching them.
    uint32_t readCode, resetCode;  // driver commands to force a failure on
    // Expected error codes, for an index that matches no port and for a driver command that fails.
    // Most kinds use one code for both, but the initiator module answers 1101 for an unknown port
    // and 1305 or 1306 for a failed command, and the firmware read answers 1101 and 1801.
    int unknownRead, failedRead, unknownReset, failedReset;
};

// params is called with differing numbers of arguments in this file, so this wrapper gives the
// table one function with the exact signature the std::function member needs.
Json::Value onePort(const std::string &p)
{
    return params(p);
}

TEST_F(AgentStatisticsTest, ReadsAndResetsOfEveryKind)
{
    const RowRuns fwFc = {{1001, 6}, {8801, 5}, {6401, 54}, {6601, 88}, {8601, 11}, {8401, 7}};
    // Each row is a complete scenario for the loop below, so a new kind of statistics needs only a
    // new row. The order of the fields is that of StatsPair, and the last four are unknownRead,
    // failedRead, unknownReset and failedReset. A mix-up there still compiles, since all four are
    // plain ints.
    const StatsPair pairs[] = {
        {"port",
         "discovery.getDynamicPortStatistics",
         "configuration.resetStatisticsForPort",
         kFcPort,
         onePort,
         {{1401, 41}},
         QVT_IOCMD_PORT_GET_STATS,
         QVT_IOCMD_PORT_RESET_STATS,
         1107,
         1107,
         1108,
         1108},
        {"QoS",
         "discovery.getDynamicQosStatistics",
         "configuration.resetStatisticsForQos",
         kFcPort,
         onePort,
         {{9601, 9}},
         QVT_IOCMD_QOS_GET_STATS,
         QVT_IOCMD_QOS_RESET_STATS,
         2001,
         2001,
         2002,
         2002},
        {"virtual port",
         "discovery.getDynamicVportStatistics",
         "configuration.resetStatisticsForVPort",
         kOemPort,
         [](const std::string &p) { return params(p, kOemVport); },
         {{4601, 81}},
         QVT_IOCMD_VPORT_GET_STATS,
         QVT_IOCMD_VPORT_RESET_STATS,
         1111,
         1111,
         1112,
         1112},
        {"logical port",
         "discovery.getDynamicLogicalPortStatistics",
         "configuration.resetStatisticsForLPort",
         kFcPort,
         [](const std::string &p) { return params(p, kFcPort); },
         {{4601, 62}, {10201, 68}, {0, 1}},
         QVT_IOCMD_LPORT_GET_STATS,
         QVT_IOCMD_LPORT_RESET_STATS,
         1109,
         1109,
         1110,
         1110},
        {"fabric",
         "discovery.getDynamicFabricStatistics",
         "configuration.resetStatisticsForFabric",
         kFcPort,
         onePort,
         {{4001, 11}},
         QVT_IOCMD_VF_GET_STATS,
         QVT_IOCMD_VF_RESET_STATS,
         1901,
         1901,
         1902,
         1902},
        {"authentication",
         "discovery.getDynamicPortAuthenticationStatistics",
         "configuration.resetStatisticsForPortAuthentication",
         kFcPort,
         onePort,
         {{4402, 1}, {4401, 1}, {4201, 6}, {4201, 6}},
         QVT_IOCMD_AUTH_GET_STATS,
         QVT_IOCMD_AUTH_RESET_STATS,
         1113,
         1113,
         1114,
         1114},
        {"firmware", "discovery.getDynamicFirmwareStatistics",
         "configuration.resetFirmwareStatistics", kFcPort, onePort, fwFc, QVT_IOCMD_IOC_GET_FWSTATS,
         QVT_IOCMD_IOC_RESET_FWSTATS, 1101, 1801, 1802, 1802},
        {"remote port",
         "discovery.getDynamicRemotePortStatistics",
         "configuration.resetStatisticsForRPort",
         kFcPort,
         [](const std::string &p) { return params(p, kFcPort, kFcRport); },
         {{5201, 65}, {5401, 6}},
         QVT_IOCMD_RPORT_GET_STATS,
         QVT_IOCMD_RPORT_RESET_STATS,
         1303,
         1303,
         1304,
         1304},
        {"FCoE remote port (no link rows)",
         "discovery.getDynamicRemotePortStatistics",
         "",
         kFcoePort,
         [](const std::string &p) { return params(p, kFcoePort, kFcoeRport); },
         {{5201, 65}},
         QVT_IOCMD_RPORT_GET_STATS,
         0,
         1303,
         1303,
         0,
         0},
        {"nexus",
         "discovery.getDynamicFcpimStatistics",
         "configuration.resetStatisticsForFcpim",
         kFcPort,
         [](const std::string &p) { return params(p, kFcPort, kFcRport); },
         {{5601, 11}, {10201, 68}, {0, 1}},
         QVT_IOCMD_ITNIM_GET_ITNSTATS,
         QVT_IOCMD_ITNIM_RESET_STATS,
         1305,
         1305,
         1306,
         1306},
        {"vHBA",
         "discovery.getDynamicvHBAStatistics",
         "configuration.resetvHBAStatistics",
         kFcPort,
         onePort,
         {{1201, 11}, {10201, 68}, {0, 1}, {10001, 8}},
         QVT_IOCMD_IOC_GET_STATS,
         QVT_IOCMD_FCPIM_MODSTATS_CLR,
         2601,
         2601,
         2602,
         2602},
        {"initiator module",
         "discovery.getDynamicFcpimModStatistics",
         "configuration.resetStatisticsForFcpimMod",
         kFcPort,
         onePort,
         {{10201, 68}, {0, 1}, {10001, 8}},
         QVT_IOCMD_FCPIM_MODSTATS,
         QVT_IOCMD_FCPIM_MODSTATS_CLR,
         1101,
         1305,
         1101,
         1306},
        {"FCoE",
         "discovery.getDynamicFcoeStatistics",
         "configuration.resetFcoeStatistics",
         kFcoeMac,
         onePort,
         {{9801, 45}},
         QVT_IOCMD_FCOE_GET_STATS,
         QVT_IOCMD_FCOE_RESET_STATS,
         2502,
         2502,
         2503,
         2503},
        {"Ethernet MAC",
         "discovery.getDynamicPortStatistics",
         "",
         "0A:7E:51:00:02:20",
         onePort,
         {{1601, 42}},
         QVT_IOCMD_PORT_GET_STATS,
         0,
         1107,
         1107,
         0,
         0},
    };
    const std::string root = simRoot();
    for (const StatsPair &p : pairs) {
        // Every kind runs through the same lines, so the trace is what tells which row a failure
        // belongs to.
        SCOPED_TRACE(p.what);
        const Json::Value first = call(p.read, p.params(p.port))["result"];
        EXPECT_EQ(qvttest::runsText(p.runs), qvttest::rowShape(first, p.runs)) << first;
        // rowValue needs a row 0, so an error reply has to stop the test here. An ASSERT leaves
        // the whole test function, which means the kinds after this one are not run.
        ASSERT_TRUE(first.isArray() && !first.empty());
        const Json::Value second = call(p.read, p.params(p.port))["result"];
        ASSERT_TRUE(second.isArray() && !second.empty());
        EXPECT_GT(qvttest::rowValue(first, 0), 0u);
        // The counter must be above zero and must have grown between two identical reads. An
        // answer filled with zeros fails the first check, and a repeated copy of an earlier answer
        // fails the second.
        EXPECT_GT(qvttest::rowValue(second, 0), qvttest::rowValue(first, 0));

        // Chooses an unknown index of the same form as the row's own. kFcoeMac has 17 characters
        // and gives the unknown MAC; kFcPort has 23 and gives kUnknownPort. The colon test holds
        // for both forms, so the length decides.
        const std::string unknown = p.port[2] == ':' && std::string(p.port).size() == 17
                                        ? std::string("0A:7E:51:99:99:99")
                                        : std::string(kUnknownPort);
        // The malformed index is a WWN even for the rows addressed by MAC, so 52 is expected for
        // every kind.
        EXPECT_EQ(52, call(p.read, p.params(kBadWwn))["error"]["code"].asInt());
        EXPECT_EQ(p.unknownRead, call(p.read, p.params(unknown))["error"]["code"].asInt());
        ASSERT_TRUE(qvtsim::force_status(root, p.readCode, QVT_STATUS_FAILED));
        EXPECT_EQ(p.failedRead, call(p.read, p.params(p.port))["error"]["code"].asInt());
        // The forced failure is removed before the skip below and before the reset, as the read
        // that follows the reset has to succeed. Left in place, it would also reach later rows
        // that share the command, such as the port and Ethernet MAC rows.
        ASSERT_TRUE(qvtsim::clear_forced(root));
        // Two rows have no reset, the FCoE remote port and the Ethernet MAC, and they end here.
        if (*p.reset == '\0')
            continue;

        EXPECT_EQ(parseJson(R"({"status": 0})"), call(p.reset, p.params(p.port))["result"]);
        const Json::Value after = call(p.read, p.params(p.port))["result"];
        ASSERT_TRUE(after.isArray() && !after.empty());
        // Compared with the second read, not the first: after a restart one read may bring the
        // counter back to the value it had at first. With counts of 5 and 10 before the reset and
        // 5 after it, 5 < 10 holds, while 5 < 5 would not.
        EXPECT_LT(qvttest::rowValue(after, 0), qvttest::rowValue(second, 0));
        EXPECT_EQ(52, call(p.reset, p.params(kBadWwn))["error"]["code"].asInt());
        EXPECT_EQ(p.unknownReset, call(p.reset, p.params(unknown))["error"]["code"].asInt());
        ASSERT_TRUE(qvtsim::force_status(root, p.resetCode, QVT_STATUS_FAILED));
        EXPECT_EQ(p.failedReset, call(p.reset, p.params(p.port))["error"]["code"].asInt());
        ASSERT_TRUE(qvtsim::clear_forced(root));
    }

    // A vHBA reset whose IOC clear fails still clears the module's counters.
    ASSERT_TRUE(qvtsim::force_status(root, QVT_IOCMD_IOC_RESET_STATS, QVT_STATUS_FAILED));
    // The loop above has already sent the module's clear command several times, so the journal is
    // emptied to leave only what the next call sends.
    qvtsim::clear_journal(root);
    EXPECT_EQ(2602,
              call("configuration.resetvHBAStatistics", params(kFcPort))["error"]["code"].asInt());
    // Exactly one clear of the module went out although the call as a whole answered 2602. A
    // change that returned at the first failed command could leave this at 0.
    EXPECT_EQ(1u, sentCount({QVT_IOCMD_FCPIM_MODSTATS_CLR}));
    ASSERT_TRUE(qvtsim::clear_forced(root));

    // QoS counters are kept for FC functions only.
    EXPECT_EQ(
        2001,
        call("discovery.getDynamicQosStatistics", params(kFcoePort))["error"]["code"].asInt());
    // The several-port reset answers each port's outcome.
    const Json::Value many =
        call("configuration.resetStatisticsForPorts", params(qvttest::array({kFcPort, kFcoePort})));
    // One entry per port in the request, here an FC port and an FCoE port. Both being 0 shows that
    // one call can cover the two kinds of port.
    EXPECT_EQ(parseJson(R"([{"status": 0}, {"status": 0}])"), many["result"]) << many;
}

TEST_F(AgentStatisticsTest, PortStatisticsAnswerTwentyTexts)
{
    // Unlike the dynamic read of the same port, which gives an array of rows, this method answers
    // an object with named members.
    const Json::Value stats = call("discovery.getPortStatistics", params(kFcPort))["result"];
    ASSERT_EQ(20u, stats.size()) << stats;
    EXPECT_NE("0", stats["txFrames"].asString());
    // Two member names report the same count, so a change to one has to be made to the other.
    EXPECT_EQ(stats["invalidTxWord"], stats["encodingErrOutsideFrame"]);
}

// The text of every regular file under `dir` (the daemon's logs; its event
// FIFOs are left alone), one after another.
std::string allText(const AgentHarness &agent, const std::string &dir)
{
    // Only the directory itself is read, not its subdirectories. If it cannot be opened, the
    // result is an empty string. The DT_REG test matters because opening a FIFO for reading can
    // block until a writer appears, which would hang the test.
    std::string text;
    DIR *d = opendir(agent.path(dir).c_str());
    if (d == nullptr)
        return text;
    while (dirent *e = readdir(d))
        if (e->d_type == DT_REG)
            text += agent.readFile(dir + "/" + e->d_name);
    closedir(d);
    return text;
}

TEST_F(AgentStatisticsTest, AuthenticationSetReadAndSecretKeptOutOfSight)
{
    // The length matters as well as the text: the read further down expects chapSecretLen to be
    // 20, so a different secret means changing that number too.
    const std::string secret = "Qv7-shared-secret-20";  // 20 characters
    const std::string root = simRoot();
    const uint32_t setters[] = {QVT_IOCMD_AUTH_SET_ALGO, QVT_IOCMD_AUTH_SET_SECRETSTRING,
                                QVT_IOCMD_AUTH_SET_POLICY};
    // Counts the three setter commands together, so 0 means nothing was sent and 1 means the
    // sequence stopped after its first command.
    auto setCount = [&] { return sentCount({setters[0], setters[1], setters[2]}); };

    // Algorithm, secret and policy (flags 0x13) with the algorithm failing:
    // one command, nothing after it.
    Json::Value auth;
    auth["algorithm"] = 2;
    auth["policyOn"] = true;
    auth["chapSecret"] = secret;
    ASSERT_TRUE(qvtsim::force_status(root, QVT_IOCMD_AUTH_SET_ALGO, QVT_STATUS_FAILED));
    // Emptied right before the call, so that the count below covers this request alone.
    qvtsim::clear_journal(root);
    EXPECT_EQ(1104,
              call("configuration.setPortAuthentication", params(kFcPort, auth))["error"]["code"]
                  .asInt());
    // The request carries three settings, so going on after the failure would give more than 1.
    // The secret and the policy must not be applied when the algorithm was refused.
    EXPECT_EQ(1u, setCount());
    ASSERT_TRUE(qvtsim::clear_forced(root));

    // A secret of 65 characters is refused before anything is sent.
    Json::Value tooLong;
    // Only the secret is set here, so the 50 can come from nothing but its length.
    tooLong["chapSecret"] = std::string(65, 'x');
    qvtsim::clear_journal(root);
    EXPECT_EQ(50,
              call("configuration.setPortAuthentication", params(kFcPort, tooLong))["error"]["code"]
                  .asInt());
    EXPECT_EQ(0u, setCount());

    // The same request that failed above now succeeds, as the forced status has been cleared.
    EXPECT_EQ(parseJson(R"({"status": 0})"),
              call("configuration.setPortAuthentication", params(kFcPort, auth))["result"]);
    const Json::Value read = call("discovery.getPortAuthentication", params(kFcPort))["result"];
    // The algorithm, the policy and the secret's length come from the request; group and source
    // were not part of it. Because the whole object is compared, a reply that also carried the
    // secret itself would fail here.
    EXPECT_EQ(parseJson(R"({"algorithm": 2, "group": 2, "policyOn": true, "source": 1,
                            "chapSecretLen": 20, "authStatus": "success",
                            "authErrStatus": "success"})"),
              read);
    EXPECT_EQ(parseJson(R"({"status": 0})"),
              call("configuration.resetPortAuthentication", params(kFcPort))["result"]);

    // The topology's failed authentication, with its reject reason.
    const Json::Value failed = call("discovery.getPortAuthentication", params(kOemPort))["result"];
    // The status text has the reject details in brackets after the word failed; this port got them
    // from the topology, as nothing in this test sets its authentication.
    EXPECT_EQ("failed(Auth fail-Auth fail)", failed["authErrStatus"].asString()) << failed;
    EXPECT_EQ(
        1105,
        call("discovery.getPortAuthentication", params(kUnknownPort))["error"]["code"].asInt());
    EXPECT_EQ(1106,
              call("configuration.resetPortAuthentication", params(kUnknownPort))["error"]["code"]
                  .asInt());

    // The secret is in no log and not in clear in the configuration file.
    EXPECT_EQ(std::string::npos, allText(*agent, "log").find(secret));
    const std::string conf = agent->readFile("sim-root/etc/qvt.conf");
    EXPECT_EQ(std::string::npos, conf.find(secret));
    // The journal was last cleared before the successful set, so the text searched here includes
    // the commands of that set.
    EXPECT_EQ(std::string::npos, qvtsim::journal_text(agent->path("sim-root")).find(secret));
}

}  // namespace
