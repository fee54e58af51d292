// End-to-end tests of vltagent: the real daemon in a temporary run tree on a
// free loopback port, over the test stand-in of the agent library.
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "AgentHarness.h"
#include "TestJson.h"

namespace {

using qvttest::array;
using qvttest::object;
using qvttest::params;

// For requests where a test needs the bare HTTP reply, such as a 401 or 500 status. Where the
// parsed JSON answer is wanted, the tests call agent->rpc instead.
const char kRpcPath[] = "/JSONRPCServiceApp/JSON-RPC";
// Start of the 500 body sent for unparsable JSON. Tests look for it at position 0 and leave the
// rest open, because the parser's own message follows it.
const char kParsePrefix[] =
    "There was an error parsing the JSON text comprising the Procedure Call:\n";

// Adds one query to the shared fixture. A test either calls startAgent(), or puts its own
// AgentHarness into `agent`, edits the run tree and then calls agent->start(). The second way is
// needed when files have to be in place before the daemon reads them.
class AgentTest : public AgentFixture {
protected:
    // Needs a running daemon and a login that is valid at that moment, because the list comes from
    // a live "system.describe" call. Tests that replaced the default password must pass their own
    // `auth`.
    bool hasMethod(const std::string &name, const std::string &auth = "admin:secret")
    {
        // A reply without "result" makes the chained lookups yield a null value. The loop then has
        // no turns and the answer is false, so callers skip their test instead of failing it.
        Json::Value d = agent->rpc("system.describe", Json::Value(), auth);
        for (const Json::Value &p : d["result"]["procs"])
            if (p["name"].asString() == name)
                return true;
        return false;
    }
};

// Keeps the order and any repeated names, so comparing the returned list checks the header
// sequence as well as its content.
std::vector<std::string> headerNames(const HttpReply &reply)
{
    std::vector<std::string> names;
    for (const auto &h : reply.headers)
        names.push_back(h.first);
    return names;
}

// Crosses four protected targets with five bad credentials, 20 requests in all, and expects the
// same challenge from each. At the end the library's journal must show that no upload or
// support-data request got past the check.
TEST_F(AgentTest, ProtectedUrlsAnswer401WithTheRealmWithoutValidCredentials)
{
    startAgent();
    struct Case {
        std::string request;
    };
    const std::string basic = "Authorization: Basic ";
    // Each entry brings its own line end, or is empty. It can therefore be placed between the
    // other header lines without leaving a stray blank line that would end the header block early.
    std::vector<std::string> auths = {
        "",                                                         // none
        basic + AgentHarness::basicAuth("admin:wrong") + "\r\n",    // wrong password
        basic + AgentHarness::basicAuth("nobody:secret") + "\r\n",  // unknown user
        basic + AgentHarness::basicAuth("adminsecret") + "\r\n",    // no colon
        "Authorization: Basic\r\n",                                 // no blank
    };
    std::vector<std::string> heads = {
        "POST /JSONRPCServiceApp/JSON-RPC HTTP/1.1\r\nContent-Length: 2\r\n",
        "GET /JSONRPCServiceApp/SupportSaveController.do HTTP/1.1\r\n",
        "PUT /JSONRPCServiceApp/EfiUpload/image.bin HTTP/1.1\r\nContent-Length: 2\r\n",
        "PUT /JSONRPCServiceApp/DriverUpdate/pkg.tgz HTTP/1.1\r\nContent-Length: 2\r\n",
    };
    for (const auto &head : heads) {
        for (const auto &auth : auths) {
            // The last "\r\n" closes the header block. The "{}" after it is the two-byte body that
            // the POST and PUT heads announce with Content-Length: 2.
            HttpReply reply = agent->raw(head + "Host: localhost\r\n" + auth + "\r\n{}");
            SCOPED_TRACE(head + auth);
            EXPECT_EQ(401, reply.status);
            // Has to stop the test when it fails, because the next checks index headers[0] and
            // call back().
            ASSERT_FALSE(reply.headers.empty());
            EXPECT_EQ("WWW-Authenticate", reply.headers[0].first);
            EXPECT_EQ("Basic realm=\"Agent\"", reply.headers[0].second);
            // The whole sequence is compared, so a header that is added, dropped or moved fails
            // here even if its value is right.
            EXPECT_EQ((std::vector<std::string>{"WWW-Authenticate", "Content-type",
                                                "Content-length", "Connection", "Date", "Server"}),
                      headerNames(reply));
            EXPECT_EQ("text/html", reply.header("Content-type"));
            EXPECT_EQ("close", reply.header("Connection"));
            EXPECT_EQ("TARSEL/0.4.5 SSL", reply.headers.back().second);
            EXPECT_EQ("Server", reply.headers.back().first);
        }
    }
    // Nothing reached the library.
    for (const Json::Value &call : agent->journal()) {
        std::string entry = call["entry"].asString();
        // The journal is not expected to be empty: starting the daemon already records library
        // calls such as init_hba_lib. Only the entries that the four protected targets would lead
        // to are ruled out.
        EXPECT_TRUE(entry != "hba_flashUpgrade" && entry != "agtUpdateDriver" &&
                    entry != "create_support_save_file")
            << entry;
    }
}

// Separates the two layers of failure. Text that does not parse gives HTTP 500 with a plain
// message, while JSON that parses but is no usable call gives HTTP 200 with an error object
// inside.
TEST_F(AgentTest, DispatcherAnswersEveryKindOfBody)
{
    startAgent();
    // The exact reply for an unknown method.
    HttpReply reply = agent->post(kRpcPath, "{\"method\": \"no.such\", \"id\": 7}");
    EXPECT_EQ(200, reply.status);
    EXPECT_EQ("application/json", reply.header("Content-type"));
    // Compared byte for byte, so it pins the layout as well: three-blank indentation, members in
    // alphabetical order, a final line feed, and the request's id 7 handed back.
    EXPECT_EQ(
        "{\n   \"error\" : {\n      \"code\" : 105,\n      \"message\" : \"Procedure not found\",\n"
        "      \"name\" : \"JSONRPCError\"\n   },\n   \"id\" : 7,\n   \"version\" : \"1.1\"\n}\n",
        reply.body);

    // `errorName` and `errorCode` describe the JSON error and are not looked at when `status` is
    // 500.
    struct Case {
        std::string body;
        int status;
        std::string errorName;  // "" when the reply has a result
        int errorCode;
    };
    // The 2000 opening brackets probe deep nesting, which must end in a parse error and not in a
    // crash; the rows after them prove that the daemon still answers. A missing "method" counts as
    // an unknown procedure (105), a "method" of the wrong type as a malformed call (200). JSON
    // comments are accepted.
    const Case cases[] = {
        {"{", 500, "", 0},
        {std::string(2000, '['), 500, "", 0},
        {std::string(2000, '{'), 500, "", 0},
        {"[1, 2]", 200, "JSONRPCError", 200},
        {"\"text\"", 200, "JSONRPCError", 200},
        {"{\"method\": 5, \"id\": 1}", 200, "JSONRPCError", 200},
        {"{\"method\": [\"os.version\"]}", 200, "JSONRPCError", 200},
        {"{\"id\": 3}", 200, "JSONRPCError", 105},
        {"/* comment */ {\"method\": \"os.version\", \"id\": \"x\"}", 200, "", 0},
    };
    for (const Case &c : cases) {
        // Cut to 40 characters so that a failure on a 2000-byte body stays readable.
        SCOPED_TRACE(c.body.substr(0, 40));
        HttpReply r = agent->post(kRpcPath, c.body);
        EXPECT_EQ(c.status, r.status);
        // A 500 body is plain text, so the JSON checks below do not apply to it.
        if (c.status == 500) {
            EXPECT_EQ(0u, r.body.find(kParsePrefix)) << r.body;
            continue;
        }
        Json::Value v;
        ASSERT_TRUE(Json::Reader().parse(r.body, v)) << r.body;
        EXPECT_EQ("1.1", v["version"].asString());
        if (c.errorName.empty()) {
            EXPECT_FALSE(v.isMember("error"));
            // Works for each row without an error name because such a row calls "os.version",
            // whose result has a "version" member.
            EXPECT_FALSE(v["result"]["version"].asString().empty());
        } else {
            EXPECT_FALSE(v.isMember("result"));
            EXPECT_EQ(c.errorName, v["error"]["name"].asString());
            EXPECT_EQ(c.errorCode, v["error"]["code"].asInt());
        }
    }
    // A request without "id" gets none back; the daemon still serves.
    Json::Value noId;
    ASSERT_TRUE(
        Json::Reader().parse(agent->post(kRpcPath, "{\"method\": \"os.version\"}").body, noId));
    EXPECT_FALSE(noId.isMember("id"));
    // No body: the error page.
    EXPECT_EQ(500, agent->get(kRpcPath).status);
}

// Checks the method list for its order and for three built-in names. Further methods may be
// present, so the count is only a lower bound.
TEST_F(AgentTest, SystemDescribeListsRegisteredMethodsInByteOrder)
{
    startAgent();
    Json::Value reply = agent->rpc("system.describe", Json::Value());
    const Json::Value &procs = reply["result"]["procs"];
    ASSERT_GE(procs.size(), 3u);
    std::vector<std::string> names;
    for (const Json::Value &p : procs) {
        names.push_back(p["name"].asString());
        EXPECT_FALSE(p["idempotent"].asBool());
    }
    // std::string compares bytes, so capitals come before small letters and
    // "system.changePassword" before "system.describe". A listing sorted by locale rules could
    // fail here.
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    for (const char *builtin : {"os.version", "system.describe", "system.changePassword"})
        EXPECT_NE(names.end(), std::find(names.begin(), names.end(), builtin)) << builtin;
}

// Pins the order in which the daemon brings the library up, and what its log, its output and its
// pid file hold after a normal start.
TEST_F(AgentTest, LibraryStartSequenceAndBannerLines)
{
    startAgent();
    std::vector<std::string> entries;
    for (const Json::Value &call : agent->journal())
        entries.push_back(call["entry"].asString());
    // The min() keeps the range valid if fewer than three calls were recorded. A short journal
    // then shows up as an unequal list in the next check instead of reading past the end.
    std::vector<std::string> start(entries.begin(),
                                   entries.begin() + std::min<size_t>(3, entries.size()));
    EXPECT_EQ((std::vector<std::string>{"init_hba_lib", "init_for_agent", "register_for_events"}),
              start);
    Json::Value first = agent->journal().at(0)["request"];
    EXPECT_EQ(1, first["appId"].asInt());
    EXPECT_FALSE(agent->journal().at(2)["request"]["dropOldEvents"].asBool());
    // The check above would also pass for an absent member, since a null JSON value reads as
    // false. This one proves that a real boolean was sent.
    EXPECT_TRUE(agent->journal().at(2)["request"]["dropOldEvents"].isBool());
    std::string log = agent->readFile("log/agent.log");
    EXPECT_NE(std::string::npos, log.find("Libray version = fake-dqvtj 1.0"));
    // The library's log line came through the log callback, prefixed with its source.
    EXPECT_NE(std::string::npos,
              log.find("INFO  [Qvtj] fake_dqvtj.cpp:1 fake library initialised"));
    EXPECT_EQ(std::string::npos, agent->output().find("not found"));
    // The file holds the bare digits: a line feed after the pid would make this comparison fail.
    EXPECT_EQ(std::to_string(agent->pid()), agent->readFile("log/vltagent.pid"));
}

// Covers two degrees of an incomplete library. One absent entry point is named on the output,
// while with no library at all the daemon runs on stubs and reports none of them.
TEST_F(AgentTest, MissingEntryPointIsReportedAndMissingLibraryRunsWithStubs)
{
    AgentOptions missing;
    missing.library = AgentOptions::Library::MissingGetLldp;
    startAgent(missing);
    EXPECT_NE(std::string::npos, agent->output().find("getLldp not found\n"));
    // The first and the last occurrence being at the same place means that exactly one entry point
    // was reported.
    EXPECT_EQ(agent->output().find("not found"), agent->output().rfind("not found"));

    AgentOptions none;
    none.library = AgentOptions::Library::None;
    startAgent(none);
    EXPECT_EQ(std::string::npos, agent->output().find("not found"));
    EXPECT_NE(std::string::npos,
              agent->readFile("log/agent.log").find("Libray version = NOT Loaded"));
    // The support-data download fails through the stub.
    EXPECT_EQ(500, agent->get("/JSONRPCServiceApp/SupportSaveController.do").status);
}

// Repeats one accepted and one refused request over TLS, to show that dispatch and the credential
// check behave as they do on a plain connection.
TEST_F(AgentTest, ServesJsonRpcOverHttps)
{
    AgentOptions options;
    options.secure = true;
    startAgent(options);
    HttpReply reply;
    // The last argument also hands out the HTTP reply, so the status and the parsed body come from
    // one and the same request.
    Json::Value v = agent->rpc("os.version", Json::Value(), "admin:secret", &reply);
    EXPECT_EQ(200, reply.status);
    EXPECT_FALSE(v["result"]["version"].asString().empty());
    EXPECT_EQ(401, agent->post(kRpcPath, "{}", "admin:wrong").status);
}

// The daemon must handle the signal and leave through its own exit path. Its regular exit status
// is then 1, even though the stop was asked for.
TEST_F(AgentTest, SigtermWritesTheSignalAndStopLinesAndExitsWithStatusOne)
{
    startAgent();
    // stop() returns a raw wait status, which has to be taken apart with the W* macros. WIFEXITED
    // would be false if the signal itself had killed the process.
    int status = agent->stop(SIGTERM);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(1, WEXITSTATUS(status));
    EXPECT_NE(std::string::npos, agent->output().find("Signal 15 received. Exiting...\n\n"));
    EXPECT_NE(
        std::string::npos,
        agent->readFile("log/agent.log").find("Stopping vltagent. Version = fake-dqvtj 1.0."));
}

// Follows one password file through its life: created by the command-line tool, edited by hand
// while the daemon runs, then changed through both password methods. Each step builds on the
// entries the earlier ones left, so their order matters.
TEST_F(AgentTest, PasswordFileSaltedHashesHandEditsAndPasswordMethods)
{
    AgentOptions options;
    options.passwd = "";  // no file: nobody can log in
    // Only lays out the run tree. The daemon starts further down, after the tool has created the
    // password file.
    agent.reset(new AgentHarness(options));

    std::string out;
    // The tool exits with 0 even when the two entries differ, so its status proves nothing about
    // success. The message and the absent file show that nothing was stored.
    EXPECT_EQ(0, agent->runTool({"-s", "admin"}, "pw1\npw2\n", &out));
    EXPECT_NE(std::string::npos, out.find("password verification error"));
    EXPECT_FALSE(std::filesystem::exists(agent->path("conf/agent.passwd")));

    // The entries end in CR LF. The later login with "first pw" succeeds only if the carriage
    // return was taken as part of the line end and not of the password.
    EXPECT_EQ(0, agent->runTool({"-s", "admin"}, "first pw\r\nfirst pw\r\n", &out));
    EXPECT_NE(std::string::npos, out.find("Updating password for user admin"));
    std::string file = agent->readFile("conf/agent.passwd");
    // regex_match has to cover the whole file, so there is exactly one line. After the marker come
    // an 8-character salt field and 22 base64 characters with "==", which is the encoding of 16
    // bytes.
    EXPECT_TRUE(std::regex_match(
        file, std::regex("admin:\\$zqmt1\\$[A-Za-z0-9+/]{8}\\$[A-Za-z0-9+/]{22}==\n")))
        << file;
    struct stat status;
    ASSERT_EQ(0, stat(agent->path("conf/agent.passwd").c_str(), &status));
    // Only the owner may read or write the file, as it holds what logins are checked against.
    EXPECT_EQ(0600u, status.st_mode & 0777);

    std::string why;
    ASSERT_TRUE(agent->start(&why)) << why;
    EXPECT_EQ(200, agent->post(kRpcPath, "{\"method\": \"os.version\"}", "admin:first pw").status);
    // The part of the password before its blank must not be enough to log in.
    EXPECT_EQ(401, agent->post(kRpcPath, "{\"method\": \"os.version\"}", "admin:first").status);

    // A hand edit applies at the next request; plain entries are read too.
    agent->writeFile("conf/agent.passwd", file + "other:plain\n");
    // The daemon was not restarted after the file was rewritten, so this login shows that it picks
    // up a changed file while running.
    EXPECT_EQ(200, agent->post(kRpcPath, "{\"method\": \"os.version\"}", "other:plain").status);

    // Without an old password a user may change only its own password.
    Json::Value r = agent->rpc("system.changePassword", params("admin", "x"), "other:plain");
    EXPECT_EQ(101, r["error"]["code"].asInt());
    EXPECT_EQ("Agent authentication is failed.", r["error"]["message"].asString());
    r = agent->rpc("system.changePassword", params("other", "new other"), "other:plain");
    EXPECT_FALSE(r.isMember("error"));
    // Success is a reply with a null result and no error, so both are checked: a null result alone
    // would also be seen in a reply that carries an error.
    EXPECT_TRUE(r["result"].isNull());
    EXPECT_EQ(200, agent->post(kRpcPath, "{\"method\": \"os.version\"}", "other:new other").status);
    // The old password has to stop working at once, not merely be joined by the new one.
    EXPECT_EQ(401, agent->post(kRpcPath, "{\"method\": \"os.version\"}", "other:plain").status);
    // Names that would break the file are refused.
    r = agent->rpc("system.changePassword", params("ot:her", "x"), "other:new other");
    // A colon separates name and password in the file, so "ot:her" would be read back as user
    // "ot".
    EXPECT_TRUE(r.isMember("error"));
    EXPECT_EQ(std::string::npos, agent->readFile("conf/agent.passwd").find("ot:her"));

    // The login has to be given here: this test never sets "admin:secret", and a failed call would
    // look like a missing method and skip the rest.
    if (!hasMethod("configuration.changeAgentPassword", "other:new other"))
        GTEST_SKIP() << "the console's methods are not built in";
    // The arguments are user, old password and new password. The old password must match the named
    // user's entry; being logged in as someone else does not replace it.
    Json::Value wrong = params("admin", "not it", "z");
    r = agent->rpc("configuration.changeAgentPassword", wrong, "other:new other");
    EXPECT_EQ(101, r["error"]["code"].asInt());
    EXPECT_EQ(200, agent->post(kRpcPath, "{\"method\": \"os.version\"}", "admin:first pw").status);
    // With the right old password, "other" may change the password of "admin". That is the
    // difference from "system.changePassword", which refused the same pair of users above.
    Json::Value right = params("admin", "first pw", "second");
    r = agent->rpc("configuration.changeAgentPassword", right, "other:new other");
    EXPECT_FALSE(r.isMember("error")) << r;
    EXPECT_TRUE(r["result"].isNull());
    EXPECT_EQ(200, agent->post(kRpcPath, "{\"method\": \"os.version\"}", "admin:second").status);
}

// Empty or non-text passwords and wrong parameter counts are refused by both
// password methods, over HTTPS as the console sends them; nothing is stored
// and no empty password logs in.
TEST_F(AgentTest, PasswordMethodsRefuseEmptyOrNonTextPasswordsAndWrongCounts)
{
    AgentOptions options;
    options.secure = true;
    // The "blank" entry has nothing after its colon. It is there for the login attempt at the end,
    // which must fail although the typed and the stored password are equal.
    options.passwd = "admin:secret\nblank:\n";
    startAgent(options);
    if (!hasMethod("configuration.changeAgentPassword"))
        GTEST_SKIP() << "the console's methods are not built in";
    // Taken once before the loop. Comparing the whole file with it after each call also catches a
    // change to a line other than the targeted one.
    const std::string before = agent->readFile("conf/agent.passwd");
    struct Case {
        const char *method;
        const char *params;  // JSON; "absent" leaves "params" out
        int code;
    };
    // A wrong number of parameters gives 51 and a password of a wrong kind gives 50. The rows with
    // an old password use the right one, "secret", so the refusal can only come from the count or
    // from the new value.
    const Case cases[] = {
        {"system.changePassword", R"(["admin"])", 51},
        {"system.changePassword", R"([])", 51},
        {"system.changePassword", "null", 51},
        {"system.changePassword", R"(["admin", "pw", "extra"])", 51},
        {"system.changePassword", R"(["admin", null])", 50},
        {"system.changePassword", R"(["admin", false])", 50},
        {"system.changePassword", R"(["admin", true])", 50},
        {"system.changePassword", R"(["admin", 5])", 50},
        {"system.changePassword", R"(["admin", ""])", 50},
        {"configuration.changeAgentPassword", R"(["admin", "secret"])", 51},
        {"configuration.changeAgentPassword", R"(["admin", "secret", "x", "y"])", 51},
        {"configuration.changeAgentPassword", R"(["admin", "secret", ""])", 50},
        {"configuration.changeAgentPassword", R"(["admin", "secret", null])", 50},
        {"configuration.changeAgentPassword", R"(["admin", "secret", true])", 50},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.params);
        // Hides the params() helper inside this loop. Each row holds its complete parameter list
        // as JSON text, so the helper is not needed here.
        Json::Value params;
        ASSERT_TRUE(Json::Reader().parse(c.params, params));
        HttpReply reply;
        Json::Value r = agent->rpc(c.method, params, "admin:secret", &reply);
        EXPECT_EQ(200, reply.status);
        EXPECT_EQ(c.code, r["error"]["code"].asInt()) << r;
        EXPECT_EQ(before, agent->readFile("conf/agent.passwd"));
    }
    EXPECT_EQ(200, agent->post(kRpcPath, "{\"method\": \"os.version\"}", "admin:secret").status);
    // "admin:true" is tried because JsonCpp turns the boolean true into the text "true" when asked
    // for a string. Had the row with `true` been stored that way, this login would work.
    for (const char *auth : {"admin:", "admin:true", "blank:"})
        EXPECT_EQ(401, agent->post(kRpcPath, "{\"method\": \"os.version\"}", auth).status) << auth;

    // The command line refuses an empty password as well.
    std::string out;
    // Two empty lines agree with each other, so this gets past the comparison of the entries and
    // meets the check for an empty password. The tool still exits with 0.
    EXPECT_EQ(0, agent->runTool({"-s", "admin"}, "\n\n", &out));
    EXPECT_NE(std::string::npos, out.find("vltagent: an empty password is refused")) << out;
    EXPECT_EQ(before, agent->readFile("conf/agent.passwd"));
}

// "system.changePassword" adds a user not yet in the file, but never changes
// the password of another existing user.
TEST_F(AgentTest, ChangePasswordAddsNewUsersButLeavesOtherUsersAlone)
{
    AgentOptions options;
    // Both entries are plain text, so a later search for "other:plain\n" can tell whether that
    // line was rewritten in any way.
    options.passwd = "admin:secret\nother:plain\n";
    startAgent(options);
    Json::Value r = agent->rpc("system.changePassword", params("newuser", "new pw"));
    EXPECT_FALSE(r.isMember("error")) << r;
    EXPECT_EQ(200, agent->post(kRpcPath, "{\"method\": \"os.version\"}", "newuser:new pw").status);
    EXPECT_NE(std::string::npos, agent->readFile("conf/agent.passwd").find("other:plain\n"));

    // The caller is "admin", which gives it no extra right: without an old password the entry of
    // another existing user is out of reach.
    r = agent->rpc("system.changePassword", params("other", "taken over"));
    EXPECT_EQ(101, r["error"]["code"].asInt()) << r;
    EXPECT_NE(std::string::npos, agent->readFile("conf/agent.passwd").find("other:plain\n"));
    EXPECT_EQ(200, agent->post(kRpcPath, "{\"method\": \"os.version\"}", "other:plain").status);
    EXPECT_EQ(401,
              agent->post(kRpcPath, "{\"method\": \"os.version\"}", "other:taken over").status);
    // The change is logged by name, never with the password.
    std::string log = agent->readFile("log/agent.log");
    // The log must show whose entry changed. Neither the accepted password nor the one from the
    // refused attempt may appear in it.
    EXPECT_NE(std::string::npos, log.find("newuser")) << log;
    EXPECT_EQ(std::string::npos, log.find("new pw"));
    EXPECT_EQ(std::string::npos, log.find("taken over"));
}

// A new user's name is 1-64 bytes of letters, digits, ".", "_", "@" and "-",
// for the method, the command line and the old-password method alike; names
// the file already holds (written by hand) stay usable and are never
// refused, and every existing line is kept as it was.
TEST_F(AgentTest, NewUserNamesAreShortAndPlainWhileExistingNamesStay)
{
    // 9 + 70 = 79 bytes with blanks in it, so the name breaks both the length rule and the
    // character rule for new users.
    const std::string odd = "old name " + std::string(70, 'o');
    AgentOptions options;
    options.passwd = "admin:secret\n" + odd + ":plain\n";
    startAgent(options);
    const std::string before = agent->readFile("conf/agent.passwd");
    // The first name is one byte over the limit of 64. The others each carry a character outside
    // the allowed set, among them a two-byte UTF-8 letter, and the last is empty.
    for (const std::string &name :
         {std::string(65, 'a'), std::string("two words"), std::string("caf\xc3\xa9"),
          std::string("semi;colon"), std::string("tab\tname"), std::string("ot:her"),
          std::string("a/b"), std::string("")}) {
        SCOPED_TRACE(name);
        Json::Value r = agent->rpc("system.changePassword", params(name, "pw"));
        EXPECT_EQ(50, r["error"]["code"].asInt()) << r;
        EXPECT_EQ(before, agent->readFile("conf/agent.passwd"));
    }
    // The accepted side of the same limits: exactly 64 bytes, and a name that uses each of the
    // four allowed signs together with letters and a digit.
    for (const std::string &name : {std::string(64, 'a'), std::string("A.z_0@example-1")}) {
        SCOPED_TRACE(name);
        Json::Value r = agent->rpc("system.changePassword", params(name, "pw"));
        EXPECT_FALSE(r.isMember("error")) << r;
        EXPECT_EQ(200, agent->post(kRpcPath, "{\"method\": \"os.version\"}", name + ":pw").status);
    }
    // The hand-written entry is kept whole and its user may change its password.
    EXPECT_NE(std::string::npos, agent->readFile("conf/agent.passwd").find(odd + ":plain\n"));
    // The new password is set by the odd user itself, logged in under its own name. The naming
    // rule must not apply here, since the entry already exists.
    Json::Value own = agent->rpc("system.changePassword", params(odd, "new"), odd + ":plain");
    EXPECT_FALSE(own.isMember("error")) << own;
    EXPECT_EQ(200, agent->post(kRpcPath, "{\"method\": \"os.version\"}", odd + ":new").status);

    std::string out;
    // Read again because the accepted names and the changed password have altered the file since
    // `before` was taken.
    const std::string file = agent->readFile("conf/agent.passwd");
    // The two entries agree and are not empty, so the name is the only ground for the refusal.
    EXPECT_EQ(0, agent->runTool({"-s", "two words"}, "pw\npw\n", &out));
    EXPECT_NE(std::string::npos, out.find("vltagent: invalid user name")) << out;
    EXPECT_EQ(file, agent->readFile("conf/agent.passwd"));
    // The tool edits the file while the daemon is running. The login below shows that the daemon
    // sees the outside change without a restart.
    EXPECT_EQ(0, agent->runTool({"-s", odd}, "by hand\nby hand\n", &out));
    EXPECT_NE(std::string::npos, out.find("Updating password for user " + odd)) << out;
    EXPECT_EQ(200, agent->post(kRpcPath, "{\"method\": \"os.version\"}", odd + ":by hand").status);

    if (!hasMethod("configuration.changeAgentPassword"))
        GTEST_SKIP() << "the console's methods are not built in";
    // Called as "admin" with the old password "by hand", which the tool has just set. The third
    // way of changing a password must also take the existing long name.
    Json::Value r =
        agent->rpc("configuration.changeAgentPassword", params(odd, "by hand", "again"));
    EXPECT_FALSE(r.isMember("error")) << r;
    EXPECT_EQ(200, agent->post(kRpcPath, "{\"method\": \"os.version\"}", odd + ":again").status);
}

// Only the Basic scheme authenticates, its name in any case; the access log
// names the authenticated user.
TEST_F(AgentTest, BasicSchemeInAnyCaseAuthenticatesAndTheAccessLogNamesTheUser)
{
    startAgent();
    // The length of 25 belongs to the body below: 24 characters of JSON and a line feed. Changing
    // that body means changing this number.
    const std::string head = "POST /JSONRPCServiceApp/JSON-RPC HTTP/1.1\r\nHost: localhost\r\n"
                             "Content-Length: 25\r\n";
    const std::string body = "{\"method\": \"os.version\"}\n";
    const std::string credentials = AgentHarness::basicAuth("admin:secret");
    struct Case {
        std::string authorization;
        int status;
    };
    // The same credentials are sent in each row, so only the scheme name decides. "Basically"
    // shows that starting with "Basic" is not enough, and the row with two blanks that more than
    // one may follow the name.
    const Case cases[] = {
        {"Basic " + credentials, 200},  {"basic " + credentials, 200},
        {"BASIC " + credentials, 200},  {"Basic  " + credentials, 200},
        {"Bearer " + credentials, 401}, {"Basically " + credentials, 401},
        {"Digest " + credentials, 401},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.authorization);
        HttpReply reply =
            agent->raw(head + "Authorization: " + c.authorization + "\r\n\r\n" + body);
        EXPECT_EQ(c.status, reply.status);
    }
    std::string log = agent->readFile("log/access.log");
    // The user stands between the dashes of the log line, just before the bracketed time.
    EXPECT_NE(std::string::npos, log.find(" - admin - [")) << log;
}

// Temporary files of a rewrite killed half way are removed at start; files
// that merely look alike stay. Whatever an earlier run left in the private
// directory goes: uploads, temporary files, support-data archives and the
// scratch folders of a collection cut short; links there are removed, not
// followed.
TEST_F(AgentTest, LeftoverFilesAreRemovedAtStart)
{
    // The tree is laid out without starting the daemon, because the cleanup under test runs at
    // start and needs the files to be there already.
    agent.reset(new AgentHarness());
    // In conf/ the temporary names have a suffix of exactly six characters. In private/ the form
    // of the name does not matter, so even ".upload-x" has to go.
    const char *planted[] = {"conf/agent.passwd.Ab3dE9",
                             "conf/agent.passwd.zzzzzz",
                             "conf/.log4j.properties",
                             "private/.upload-q1W2e3",
                             "private/.upload-x",
                             "private/image.img",
                             "private/supportsave.zip",
                             "private/.vltagt.Ab12Cd/qvt_supportsave.tgz",
                             "private/.vltagt.Ab12Cd/deeper/part",
                             "private/.vltagt.zZ9yY8/partial.zip"};
    // Near misses in conf/: a suffix of three characters, one of seven, and a different base name.
    // The file outside is the target of a link planted below.
    const char *kept[] = {"conf/agent.passwd.bak", "conf/agent.passwd.Ab3dE9x", "conf/other.Ab3dE9",
                          "conf/.log4j.properties.old", "outside.txt"};
    for (const char *file : planted)
        agent->writeFile(file, "admin:$zqmt1$leftover\n");
    for (const char *file : kept)
        agent->writeFile(file, "kept\n");
    // A cleanup that followed this link would empty conf/ and take the kept files with it. The
    // link in the next line does the same for a single file.
    std::filesystem::create_directory_symlink(agent->path("conf"), agent->path("private/conf"));
    std::filesystem::create_symlink(agent->path("outside.txt"), agent->path("private/link"));
    std::string why;
    ASSERT_TRUE(agent->start(&why)) << why;
    for (const char *file : planted)
        EXPECT_FALSE(std::filesystem::exists(agent->path(file))) << file;
    for (const char *file : kept)
        EXPECT_TRUE(std::filesystem::exists(agent->path(file))) << file;
    // This also covers the two links, which are not in the `planted` list.
    EXPECT_TRUE(std::filesystem::is_empty(agent->path("private")));
}

// The uploads kept in the private directory stay within "UploadSpace": one
// that would pass it is refused before any of its body is read, with nothing
// stored; a file of the same name makes room for its replacement, and images
// sent for named adapters leave once flashed.
TEST_F(AgentTest, UploadsStayWithinTheirSpace)
{
    // Built without starting, so that the limit can be added to the configuration before the
    // daemon reads it.
    agent.reset(new AgentHarness());
    agent->writeFile("conf/tarsel.conf", agent->readFile("conf/tarsel.conf") + "UploadSpace 1\n");
    std::string why;
    ASSERT_TRUE(agent->start(&why)) << why;
    const std::string efi = "/JSONRPCServiceApp/EfiUpload/";
    const std::string kib(1024, 'k');
    // Bodies are counted in KiB, so that the sums below can be held against the limit of 1 MiB,
    // which is 1024 KiB.
    auto body = [&](int kibs) {
        std::string text;
        for (int i = 0; i < kibs; i++)
            text += kib;
        return text;
    };
    // Sorted because directory_iterator gives its entries in no particular order. Hidden names are
    // listed too, so a temporary file left behind would show up.
    auto kept = [&] {
        std::vector<std::string> names;
        for (const auto &entry : std::filesystem::directory_iterator(agent->path("private")))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };

    ASSERT_EQ(200, agent->put(efi + "kept.img", body(600)).status);
    // A client that waits for "100 Continue" is answered at once, without it.
    HttpReply refused = agent->raw(
        "PUT " + efi + "over.img HTTP/1.1\r\nHost: localhost\r\nAuthorization: Basic " +
        AgentHarness::basicAuth("admin:secret") +
        "\r\nExpect: 100-continue\r\nContent-Length: " + std::to_string(500 * 1024) + "\r\n\r\n");
    // 600 KiB are kept and 500 more announced: 1100 is over 1024. Only the header was sent, so the
    // decision must come from Content-Length; a daemon waiting for the body would not answer.
    EXPECT_EQ(507, refused.status);
    EXPECT_EQ("close", refused.header("Connection"));
    EXPECT_NE(std::string::npos, refused.body.find("1 MiB (UploadSpace)")) << refused.body;
    // One sent whole is refused the same way.
    EXPECT_EQ(507, agent->put(efi + "over.img", body(500)).status);
    // Neither of the two refused uploads may leave a file, not even a partial one.
    EXPECT_EQ(std::vector<std::string>{"kept.img"}, kept());

    // The file of the same name makes room for its replacement.
    EXPECT_EQ(200, agent->put(efi + "kept.img", body(900)).status);
    // The old 600 and the new 900 KiB together would be 1500, over the limit. The upload fits only
    // because the file it replaces is taken off the sum first.
    EXPECT_EQ(900u * 1024, std::filesystem::file_size(agent->path("private/kept.img")));
    // Images for named adapters come and go within what is left.
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(200, agent->put(efi + "flash.img?AdapterWWN=A", body(100)).status);
    // Each round needs 900 + 100 = 1000 KiB, which fits, and the image is gone afterwards. The
    // next upload would need 900 + 200 = 1100 and is refused.
    EXPECT_EQ(std::vector<std::string>{"kept.img"}, kept());
    EXPECT_EQ(507, agent->put(efi + "flash.img?AdapterWWN=A", body(200)).status);
}

// Small uploads meet both bounds: every file, an empty one too, takes at
// least one block of the disk and counts as one file. A file replaced by an
// upload of its name is not counted twice, a removed one gives its room
// back, the support-data archive counts, and the count after a restart is
// what is on disk.
TEST_F(AgentTest, SmallUploadsMeetTheBlockAndFileBounds)
{
    // The number of small files that fit depends on the block size of the file system below the
    // run tree, so it is asked for and not written down as a constant.
    struct statvfs fs;
    ASSERT_EQ(0, statvfs(P_tmpdir, &fs));  // where the harness lays out its run trees
    // With blocks of 4096 bytes this is 1048576 / 4096 = 256. f_bsize stands in where the file
    // system reports no fragment size.
    const int blocksPerMiB =
        static_cast<int>((1u << 20) / (fs.f_frsize ? fs.f_frsize : fs.f_bsize));
    struct Bound {
        std::string conf;
        int files;  // the small uploads that fit
        std::string refusal;
    };
    // Each row lets one limit decide. The first raises the file limit to 100000 so that blocks run
    // out first; the second leaves the space limit unset and stops at three files.
    const Bound bounds[] = {
        {"UploadSpace 1\nUploadFiles 100000\n", blocksPerMiB, "1 MiB (UploadSpace)"},
        {"UploadFiles 3\n", 3, "3 files (UploadFiles)"},
    };
    const std::string efi = "/JSONRPCServiceApp/EfiUpload/";
    for (const Bound &bound : bounds) {
        SCOPED_TRACE(bound.conf);
        agent.reset(new AgentHarness());
        agent->writeFile("conf/tarsel.conf", agent->readFile("conf/tarsel.conf") + bound.conf);
        std::string why;
        ASSERT_TRUE(agent->start(&why)) << why;
        // Unqualified begin() and end() are found through the argument's namespace,
        // std::filesystem. Each call opens the directory anew, so the count is the current one.
        auto kept = [&] {
            auto entries = std::filesystem::directory_iterator(agent->path("private"));
            return static_cast<int>(std::distance(begin(entries), end(entries)));
        };
        // Empty and one-byte uploads, up to the bound; the next is refused.
        auto fill = [&](int count) {
            // An ASSERT inside a lambda leaves only the lambda, not the test. It ends this filling
            // at the first failed upload, and the lambda has to return void for it.
            for (int i = 0; i < count; i++)
                ASSERT_EQ(200,
                          agent->put(efi + "small-" + std::to_string(i), i % 2 ? "x" : "").status)
                    << i;
            // Sent without content on purpose: even a file of no bytes must be counted, so it has
            // to be refused once the bound is reached.
            HttpReply refused = agent->put(efi + "over", "");
            EXPECT_EQ(507, refused.status);
            EXPECT_NE(std::string::npos, refused.body.find(bound.refusal)) << refused.body;
        };
        fill(bound.files);
        EXPECT_EQ(bound.files, kept());

        // A file replaced by an upload of its name counts once.
        EXPECT_EQ(200, agent->put(efi + "small-0", "y").status);
        // An image flashed and removed gives its room back.
        EXPECT_EQ(200, agent->put(efi + "small-1?AdapterWWN=A", "z").status);
        EXPECT_FALSE(std::filesystem::exists(agent->path("private/small-1")));
        EXPECT_EQ(200, agent->put(efi + "instead", "").status);
        EXPECT_EQ(507, agent->put(efi + "over", "").status);
        EXPECT_EQ(bound.files, kept());

        // After a restart the count is what is on disk (the leftovers gone),
        // and the support-data archive takes a block and a file of it.
        agent->stop(SIGTERM);
        // The run tree stays the same across the restart. The start clears the private directory,
        // so the count must begin at zero and not at the earlier total.
        ASSERT_TRUE(agent->start(&why)) << why;
        EXPECT_EQ(0, kept());
        EXPECT_EQ(200, agent->get("/JSONRPCServiceApp/SupportSaveController.do").status);
        // One less than before, because the archive just built holds one block and one file. With
        // blocks of 4096 bytes that leaves 255 uploads in the first row, and two in the second.
        fill(bound.files - 1);
        EXPECT_EQ(bound.files, kept());
    }
}

// An event as the stand-in library sends it: one field longer than its slot.
Json::Value libraryEvent()
{
    // No node name is set, so tests can see what a missing text field turns into. Tests that need
    // other values change their own copy.
    Json::Value event;
    event["eventCategory"] = 3;
    event["eventId"] = 12;
    event["eventSeverity"] = 2;
    event["eventTime"] = "1700000000";
    // The part before "-and" is 23 characters long, so a field kept to 24 ends with the first
    // dash.
    event["portIndexString"] = "10:00:00:00:00:00:00:01-and-more-than-24";
    event["basePortWWN"] = "10:00:00:00:00:00:00:00";
    event["adapterSerialNum"] = "SN0123456789ABCD";
    // Holds printf conversions. If the text were ever used as a format string, "%n" would write to
    // memory and "%s" would read through arguments that do not exist.
    event["eventMsg"] = "Port %s%s%n online";
    return event;
}

// Sequence numbers start at 1 and the ring holds 2000 events. One event more than that shows both
// the loss of the oldest and the numbering going on.
TEST_F(AgentTest, EventRingKeepsTheLast2000Events)
{
    startAgent();
    if (!hasMethod("event.getEventLog"))
        GTEST_SKIP() << "the console's methods are not built in";
    EXPECT_TRUE(agent->rpc("event.getEventLog", params(0))["result"].isNull());
    agent->fireEvents(2001, libraryEvent());

    // `firstSeq` is the sequence number expected at the front of the result. It has no meaning
    // when `count` is 0, as the reply is then null and not an empty array.
    struct Case {
        Json::Value param;
        int count;
        unsigned firstSeq;
    };
    // Ids pushed out of the ring read from the oldest stored.
    const Case cases[] = {{0, 2000, 2}, {1, 2000, 2}, {2, 2000, 2}, {2001, 1, 2001}, {2002, 0, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.param.asUInt());
        Json::Value result = agent->rpc("event.getEventLog", params(c.param))["result"];
        if (c.count == 0) {
            EXPECT_TRUE(result.isNull());
            continue;
        }
        ASSERT_EQ(static_cast<unsigned>(c.count), result.size());
        // Checks that the numbers run on without a gap. The ASSERT stops at the first wrong one
        // instead of reporting up to 2000 failures.
        for (unsigned i = 0; i < result.size(); i++)
            ASSERT_EQ(c.firstSeq + i, result[i]["seqId"].asUInt());
    }
}

TEST_F(AgentTest, EventLogByTimestampReturnsTheEventsFromThatTime)
{
    startAgent();
    if (!hasMethod("event.getEventLogByTimestamp"))
        GTEST_SKIP() << "the console's methods are not built in";
    agent->fireEvents(2001, libraryEvent());
    // The same ring limit applies here: 2001 events were sent and 2000 come back.
    EXPECT_EQ(2000u, agent->rpc("event.getEventLogByTimestamp", params(0))["result"].size());
    // One second after the time that all these events carry, so none qualifies. The empty answer
    // is null here too.
    EXPECT_TRUE(agent->rpc("event.getEventLogByTimestamp", params(1700000001))["result"].isNull());
}

// Follows a single event from the library to the method's reply and into both log files, with one
// field that is too long and one that looks like a format string.
TEST_F(AgentTest, EventFieldsAreKeptWithinTheirSlotsAndLoggedAsText)
{
    startAgent();
    if (!hasMethod("event.getEventLog"))
        GTEST_SKIP() << "the console's methods are not built in";
    agent->fireEvents(1, libraryEvent());
    Json::Value e = agent->rpc("event.getEventLog", params(1))["result"][0];
    EXPECT_EQ(12u, e["eventID"].asUInt());
    EXPECT_EQ("1700000000", e["eventTime"].asString());
    // The event has no such field, and it must read as empty text, not as leftover memory or an
    // error.
    EXPECT_EQ("", e["nodeWwn"].asString());
    // Cut from the longer text of "portIndexString". The 23 characters of "basePortWWN" would give
    // another size, so this also tells which field it was filled from.
    EXPECT_EQ(24u, e["portWwn"].asString().size());
    EXPECT_EQ("SN0123456789ABCD", e["adapterSerialNum"].asString());
    EXPECT_EQ("Port %s%s%n online", e["eventMsg"].asString());

    std::string log = agent->readFile("log/events.log");
    // An event of severity 2 is logged at level ERROR. The sequence number in the line is the
    // daemon's own, as the event sent has none.
    EXPECT_NE(std::string::npos,
              log.find("ERROR SeqId: 1; Category: 3; EventId: 12; EventSeverity: 2; eventTime: "));
    EXPECT_NE(std::string::npos, log.find("eventMsg: Port %s%s%n online;"));
    EXPECT_NE(std::string::npos, agent->readFile("log/syslog-events.log").find("hba: "));
}

// Numbers the daemon cannot hold in 32 bits: fractions are cut, numbers
// beyond 64 bits read as 0 (their conversion would be undefined; the
// sanitized daemon stops on it).
TEST_F(AgentTest, EventNumbersOutOfRangeReadAsZero)
{
    startAgent();
    if (!hasMethod("event.getEventLog"))
        GTEST_SKIP() << "the console's methods are not built in";
    // Only the three numeric fields are replaced. 3.75 must come back as 3, which shows that a
    // fraction is cut and not rounded, while the two huge values must become 0.
    Json::Value event = libraryEvent();
    event["eventCategory"] = 1e99;
    event["eventId"] = -1e300;
    event["eventSeverity"] = 3.75;
    agent->fireEvents(1, event);
    Json::Value e = agent->rpc("event.getEventLog", params(1))["result"][0];
    EXPECT_EQ(0u, e["eventCategory"].asUInt());
    EXPECT_EQ(0u, e["eventID"].asUInt());
    EXPECT_EQ(3u, e["eventSeverity"].asUInt());
}

TEST_F(AgentTest, EventLogRefusesASequenceNumberThatIsNotANumber)
{
    startAgent();
    if (!hasMethod("event.getEventLog"))
        GTEST_SKIP() << "the console's methods are not built in";
    Json::Value bad = agent->rpc("event.getEventLog", params("x"));
    EXPECT_EQ("JSONRPCError", bad["error"]["name"].asString());
    // This 200 is the code inside the error object, not the HTTP status.
    EXPECT_EQ(200, bad["error"]["code"].asInt());
}

// Goes through rewriting, refusal and a missing file. Whole files are compared, because lines that
// are no syslog targets have to survive each change untouched.
TEST_F(AgentTest, SyslogTargetsAreReadAndRewrittenInPlace)
{
    startAgent();
    if (!hasMethod("configuration.setSyslogHostNames"))
        GTEST_SKIP() << "the console's methods are not built in";
    // Put in front of each case so that the comparison also shows whether unrelated settings are
    // left alone.
    const std::string head =
        "log4j.rootLogger=TRACE, AgentLog\nlog4j.appender.AgentLog=org.apache.log4j.FileAppender\n"
        "log4j.appender.AgentLog.File=log/agent.log\n";
    // `readBack` differs from `names` where names were dropped, and leaves out targets whose value
    // is empty.
    struct Case {
        std::string before;
        Json::Value names;
        std::string after;
        Json::Value readBack;
    };
    const std::string a = "log4j.appender.AppenderSyslog.SyslogHost";
    // Names are given to the target lines from top to bottom, and a commented line counts as a
    // target. The value starts after the first "=", so " = x=y" becomes " =[::1]:514": the blank
    // before the sign stays, everything after it is replaced. A missing final line feed is added.
    const Case cases[] = {
        // Two lines, three names: the third is dropped.
        {a + "=old1\n" + a + "=old2\n", array({"h1", "h2:514", "h3"}),
         a + "=h1\n" + a + "=h2:514\n", array({"h1", "h2:514"})},
        // Two lines, one name: the second is emptied.
        {a + "=old1\n" + a + "=old2\n", array({"10.0.0.1"}), a + "=10.0.0.1\n" + a + "=\n",
         array({"10.0.0.1"})},
        // Blanks around "=", a value holding "=", a commented line, no final line feed.
        {a + " = x=y\n#" + a + "=c\nother=1", array({"[::1]:514", "loghost.example"}),
         a + " =[::1]:514\n#" + a + "=loghost.example\nother=1\n",
         array({"[::1]:514", "loghost.example"})},
        // Null empties every target.
        {a + "=old1\n", Json::Value(), a + "=\n", array({})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.before);
        agent->writeFile("conf/log4j.properties", head + c.before);
        Json::Value r = agent->rpc("configuration.setSyslogHostNames", params(c.names));
        EXPECT_EQ(0, r["result"]["status"].asInt()) << r;
        EXPECT_EQ(head + c.after, agent->readFile("conf/log4j.properties"));
        EXPECT_EQ(c.readBack, agent->rpc("discovery.getSyslogHostNames", Json::Value())["result"]);
    }

    // Refused before the file is touched.
    const std::string kept = head + a + "=keep\n";
    // Beside characters no host name has, the list holds a port above 65535 and a line feed, which
    // would otherwise add a line of its own to the file. " bad host " is refused for its inner
    // blank; blanks at the ends alone are accepted.
    for (const Json::Value &names :
         {array({"bad host"}), array({"a\nb"}), array({"h;rm -rf"}), array({"h:99999"}),
          array({" bad host "}), array({"\x01host"}), array({"host\r"}), array({"\thost\x7f"})}) {
        // Written anew for each value, so that one wrongly accepted name cannot spoil the
        // comparison for the next.
        agent->writeFile("conf/log4j.properties", kept);
        Json::Value r = agent->rpc("configuration.setSyslogHostNames", params(names));
        EXPECT_EQ(200, r["error"]["code"].asInt()) << names;
        EXPECT_EQ("Error while handling log4j.properties file.", r["error"]["message"].asString());
        EXPECT_EQ(kept, agent->readFile("conf/log4j.properties"));
    }
    // An object in place of the list is a parameter of the wrong type and gives 54. Null, tried
    // above, is allowed and means an empty list.
    EXPECT_EQ(54,
              agent->rpc("configuration.setSyslogHostNames", params(object({})))["error"]["code"]
                  .asInt());
    EXPECT_EQ(51, agent->rpc("discovery.getSyslogHostNames", params(1))["error"]["code"].asInt());

    // Comes last because the checks above need the file.
    std::filesystem::remove(agent->path("conf/log4j.properties"));
    Json::Value r = agent->rpc("discovery.getSyslogHostNames", Json::Value());
    EXPECT_EQ("USERDEFINEDError", r["error"]["name"].asString());
    EXPECT_EQ(200, r["error"]["code"].asInt());
    EXPECT_EQ("Unable to open the original config file: conf/log4j.properties",
              r["error"]["message"].asString());
}

// What a read returns, written back unchanged, leaves the file as it was:
// blanks and tabs around a value and '_' in a host name are accepted.
TEST_F(AgentTest, SyslogTargetsReadBackAndSavedUnchangedRoundTrip)
{
    startAgent();
    if (!hasMethod("configuration.setSyslogHostNames"))
        GTEST_SKIP() << "the console's methods are not built in";
    const std::string a = "log4j.appender.AppenderSyslog.SyslogHost";
    // Four targets in different styles: a blank after "=", an underscore, a commented line with a
    // tab and a trailing blank, and an IPv6 address with a port.
    const std::string file = "log4j.rootLogger=TRACE, AgentLog\n" + a + "= 127.0.0.1\n" + a +
                             "=log_host.corp\n#" + a + "=\tloghost:514 \n" + a + "=[::1]:514\n";
    agent->writeFile("conf/log4j.properties", file);
    Json::Value names = agent->rpc("discovery.getSyslogHostNames", Json::Value())["result"];
    ASSERT_EQ(4u, names.size()) << names;
    // The value comes back with its leading blank. If reading trimmed it, writing the names back
    // would change the file.
    EXPECT_EQ(" 127.0.0.1", names[0].asString());
    Json::Value r = agent->rpc("configuration.setSyslogHostNames", params(names));
    EXPECT_EQ(0, r["result"]["status"].asInt()) << r;
    EXPECT_EQ(file, agent->readFile("conf/log4j.properties"));
}

// Takes uploads from the request target to the file on disk and the library call. It covers which
// names are accepted, who may read the directory and what is left after each kind of request.
TEST_F(AgentTest, UploadsGoToThePrivateDirectoryAndReachTheLibrary)
{
    startAgent();
    struct stat status;
    ASSERT_EQ(0, stat(agent->path("private").c_str(), &status));
    EXPECT_EQ(0700u, status.st_mode & 0777);

    struct Case {
        std::string target;
        std::string body;
        int status;
        std::string reply;
    };
    const std::string efi = "/JSONRPCServiceApp/EfiUpload/";
    // Names are checked after percent-decoding, so "x%2Fy" counts as holding a slash. A failed
    // flash is reported once per adapter with "|" behind it when another parameter follows;
    // "Other" adds no entry of its own, yet A's entry still ends in "|".
    const Case cases[] = {
        {efi + "boot_1.2+x-y.img", "GOOD image", 200, ""},
        {efi + "good.img?AdapterWWN=10:00:00:00:00:00:00:01", "GOOD image", 200, ""},
        {efi + "bad.img?AdapterWWN1=A&AdapterWWN2=B", "BAD image", 500,
         "A ; Flash is bad |B ; Flash is bad "},
        {efi + "bad.img?AdapterWWN1=A&Other=1", "BAD image", 500, "A ; Flash is bad |"},
        // Any name of 1-255 bytes without a leading ".", "/" or control characters.
        {efi + "boot%20image(1).bin", "x", 200, ""},
        {efi + "semi;colon", "x", 200, ""},
        {efi + std::string(255, 'n'), "x", 200, ""},
        {efi + std::string(256, 'n'), "x", 400, ""},
        {efi + ".hidden", "x", 400, ""},
        {efi + "tab%09name", "x", 400, ""},
        {efi + "del%7Fname", "x", 400, ""},
        {efi + "x%2Fy", "x", 400, ""},
        {efi + "a/../../x", "x", 400, ""},
        {"/JSONRPCServiceApp/DriverUpdate/pkg.tgz", "driver package", 500,
         "Driver update refused by the test library"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.target);
        HttpReply r = agent->put(c.target, c.body);
        EXPECT_EQ(c.status, r.status);
        // For a refused name only the status is checked, since the table gives no text for its
        // error page.
        if (c.status != 400) {
            EXPECT_EQ(c.reply, r.body);
        }
    }
    std::vector<std::string> files;
    for (const auto &entry : std::filesystem::directory_iterator(agent->path("private")))
        files.push_back(entry.path().filename().string());
    // Directory order is not fixed. In byte order a blank comes before "_", so "boot image(1).bin"
    // stands ahead of "boot_1.2+x-y.img".
    std::sort(files.begin(), files.end());
    // Images sent for named adapters are gone once flashed; the others and the
    // driver package stay.
    EXPECT_EQ((std::vector<std::string>{"boot image(1).bin", "boot_1.2+x-y.img",
                                        std::string(255, 'n'), "pkg.tgz", "semi;colon"}),
              files);
    // Uploads must not land below the document root either, and the next request confirms that the
    // image cannot be fetched.
    EXPECT_FALSE(std::filesystem::exists(agent->path("htdocs/good.img")));
    EXPECT_EQ(404, agent->get("/good.img").status);

    int flashes = 0;
    for (const Json::Value &call : agent->journal()) {
        if (call["entry"].asString() == "hba_flashUpgrade") {
            flashes++;
            EXPECT_EQ(0, call["request"]["flag"].asInt());
            // The library gets an absolute path that starts in the private directory, not the name
            // the client sent.
            EXPECT_EQ(0u, call["request"]["file"].asString().find(agent->path("private/")));
        }
        if (call["entry"].asString() == "agtUpdateDriver") {
            EXPECT_EQ("driver package", call["request"]["content"].asString());
        }
    }
    // One call per named adapter: one for good.img, two for the first bad.img and one for the
    // second. Images sent without an adapter are stored and not flashed.
    EXPECT_EQ(4, flashes);

    // A body shorter than announced leaves nothing behind.
    HttpReply shortBody = agent->raw(
        "PUT " + efi + "short.img HTTP/1.1\r\nHost: localhost\r\nAuthorization: Basic " +
        AgentHarness::basicAuth("admin:secret") + "\r\nContent-Length: 100\r\n\r\nonly this");
    EXPECT_FALSE(std::filesystem::exists(agent->path("private/short.img")));
    for (const auto &entry : std::filesystem::directory_iterator(agent->path("private")))
        EXPECT_NE(0u, entry.path().filename().string().find(".upload-"));
    // Lengths that are not plain decimal numbers are refused.
    for (const char *length : {"12x", "-1", "99999999999"}) {
        HttpReply r = agent->raw(
            "PUT " + efi + "len.img HTTP/1.1\r\nHost: localhost\r\nAuthorization: Basic " +
            AgentHarness::basicAuth("admin:secret") + "\r\nContent-Length: " + length + "\r\n\r\n");
        // Either status will do. The first two values are malformed, while 99999999999 consists of
        // digits but means about 93 GiB, so it can be refused for its size.
        EXPECT_TRUE(r.status == 400 || r.status == 413) << length << " " << r.status;
    }
}

// With the document root widened to ".", the private directory would lie inside the tree that is
// served. The daemon must still start, but refuse the requests that need that directory.
TEST_F(AgentTest, PrivateDirectoryInsideTheDocumentRootIsNotUsed)
{
    agent.reset(new AgentHarness());
    std::string conf = agent->readFile("conf/tarsel.conf");
    // 11 is the length of "Path htdocs". If the harness's configuration no longer had this text,
    // find() would return npos and replace() would throw.
    conf.replace(conf.find("Path htdocs"), 11, "Path .");
    agent->writeFile("conf/tarsel.conf", conf);
    std::string why;
    ASSERT_TRUE(agent->start(&why)) << why;
    EXPECT_EQ(500, agent->put("/JSONRPCServiceApp/EfiUpload/x.img", "data").status);
    EXPECT_EQ(500, agent->get("/JSONRPCServiceApp/SupportSaveController.do").status);
    EXPECT_TRUE(std::filesystem::is_empty(agent->path("private")));
}

// Checks that the archive is built out of the document root's reach yet is served like a static
// file, with ranges and a limited set of methods.
TEST_F(AgentTest, SupportDataIsBuiltPrivatelyAndSentWithRanges)
{
    startAgent();
    const std::string url = "/JSONRPCServiceApp/SupportSaveController.do";
    HttpReply r = agent->get(url);
    EXPECT_EQ(200, r.status);
    EXPECT_EQ(0u, r.body.find("PK fake support data\n"));
    EXPECT_EQ(1021u, r.body.size());
    // Both ends of a byte range are included, so 0-1 asks for two bytes: the "PK" the archive
    // begins with.
    HttpReply part = agent->get(url, "admin:secret", "Range: bytes=0-1\r\n");
    EXPECT_EQ(206, part.status);
    EXPECT_EQ("PK", part.body);
    // The archive stays in the private directory after it was sent. The next request shows that it
    // has no address of its own.
    EXPECT_TRUE(std::filesystem::exists(agent->path("private/supportsave.zip")));
    EXPECT_EQ(404, agent->get("/supportsave.zip").status);
    // Methods follow the static files' rules: the archive goes out for GET and HEAD only.
    HttpReply posted = agent->post(url, "x");
    EXPECT_EQ(405, posted.status);
    EXPECT_EQ("GET, HEAD", posted.header("Allow"));
    // The error page must not carry the archive along, even though the address exists.
    EXPECT_EQ(std::string::npos, posted.body.find("PK"));
    HttpReply options =
        agent->raw("OPTIONS " + url + " HTTP/1.1\r\nHost: h\r\nAuthorization: Basic " +
                   AgentHarness::basicAuth("admin:secret") + "\r\n\r\n");
    EXPECT_EQ(200, options.status);
    EXPECT_EQ("GET, HEAD", options.header("Allow"));
    EXPECT_EQ("", options.body);

    AgentOptions failing;
    failing.env["FAKE_DQVTJ_SUPPORTSAVE_FAIL"] = "1";
    startAgent(failing);
    EXPECT_EQ(500, agent->get(url).status);
}

TEST_F(AgentTest, WebStartDescriptorChecksFieldsEscapesAndMasksThePassword)
{
    AgentOptions options;
    // "&" and "<" have a meaning in XML and must be percent-encoded in a query, so this password
    // tests the decoding on the way in and the escaping on the way out.
    options.passwd = "admin:s&<cret\n";
    startAgent(options);
    // Carries no Authorization header: this address takes its login from the query. %26 is "&" and
    // %3C is "<".
    HttpReply r = agent->raw("GET /VLTWebStart?agentUser=admin&agentPasswd=s%26%3Ccret HTTP/1.1\r\n"
                             "Host: agent.example:8443\r\n\r\n");
    EXPECT_EQ(200, r.status);
    EXPECT_EQ("application/x-java-jnlp-file", r.header("Content-type"));
    EXPECT_EQ("no-store", r.header("Cache-Control"));
    // The address in the descriptor is taken from the Host header, which the two arguments below
    // then split into name and port.
    EXPECT_NE(std::string::npos,
              r.body.find("codebase=\"https://agent.example:8443/VLTWebStart\">\n"));
    EXPECT_NE(std::string::npos,
              r.body.find("<argument>agent.example</argument>\n<argument>8443</argument>\n"
                          "<argument>admin</argument>\n<argument>s&amp;&lt;cret</argument>\n"));
    // "cret" is the end of the password in its plain, percent-encoded and escaped forms alike, so
    // one search covers them all.
    EXPECT_EQ(std::string::npos, agent->readFile("log/access.log").find("cret"));
    EXPECT_NE(std::string::npos, agent->readFile("log/access.log").find("agentPasswd=****"));

    HttpReply wrong =
        agent->raw("GET /VLTWebStart?agentUser=admin&agentPasswd=no HTTP/1.1\r\nHost: h\r\n\r\n");
    // A wrong password gives the form page again with status 200, not a 401, as this login does
    // not use the Basic scheme.
    EXPECT_EQ(200, wrong.status);
    EXPECT_EQ("text/html", wrong.header("Content-type"));
    EXPECT_NE(std::string::npos,
              wrong.body.find(
                  "<div  class=\"agentform\"> <form>\n<font color=red><B>Invalid User Name or "
                  "Password</B></font>\n\n</form>"));

    // The form a browser posts is read, before any credential check, only as far as the
    // waiting room takes it in; one larger than that is refused unread.
    const std::string form = "agentUser=admin&agentPasswd=s%26%3Ccret";
    // The empty last argument leaves out the usual login, so the form fields alone have to be
    // enough.
    HttpReply posted = agent->post("/VLTWebStart", form, "");
    EXPECT_EQ(200, posted.status);
    EXPECT_EQ("application/x-java-jnlp-file", posted.header("Content-type"));
    // The login fields stand first and are right, so only the 70000 bytes of padding can be the
    // reason for the refusal.
    HttpReply large = agent->post("/VLTWebStart", form + "&pad=" + std::string(70000, 'x'), "");
    EXPECT_EQ(413, large.status);
    EXPECT_EQ("close", large.header("Connection"));
}

}  // namespace

namespace {

// A process that has ended (gone, or a zombie nobody reaped yet) is not alive.
bool isAlive(pid_t pid)
{
    // Used for a daemon that went to the background. It is not a child of the test process, so
    // waitpid() cannot tell when it has ended.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(stat, text))
        return false;
    // The line reads like "123 (vltagent) S ...". The name may itself hold blanks or brackets, so
    // the last ")" is searched; the state letter stands two places after it. "Z" marks a zombie.
    size_t close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() && text[close + 2] != 'Z';
}

// Runs the tool on a laid-out tree with no daemon started. The options are handled from left to
// right, so the first one that ends the program decides the exit status.
TEST(AgentCommandLine, OptionsAreActedOnAsTheyAreMet)
{
    AgentHarness agent;
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string output;  // a text the output holds
    };
    // "-x" prints the usage text but does not stop the run: a "-v" after it still ends with 0.
    // Options cannot be joined, so "-dv" is an error. 255 is what a negative exit value of -1
    // looks like to the parent.
    const Case cases[] = {
        {{"-x"},
         1,
         "Usage: ./vltagent  [-d] [-h] [-i] [-u] [-c configuration file] [-s username]\n\n"},
        {{"-x", "-v"}, 0, " qvt "},
        {{"-c"}, 1, "Usage: "},
        {{"-s"}, 1, "Usage: "},
        {{"-dv"}, 1, "Usage: "},
        {{"-h"}, 0, "TARSEL Web Server version 0.4.5.9 SSL\n"},
        {{"-i"}, 255, ""},
        {{"-u"}, 255, ""},
        {{"-l"}, 0, "Library version : fake-dqvtj 1.0\nAgent version   : "},
    };
    for (const Case &c : cases) {
        std::string out;
        SCOPED_TRACE(c.args[0]);
        EXPECT_EQ(c.status, agent.runTool(c.args, "", &out));
        EXPECT_NE(std::string::npos, out.find(c.output)) << out;
    }
}

// -s on a terminal: only echo is off while the two entries are typed, so the
// terminal's line editing still works (an erase character removes the byte
// before it), and the terminal is restored afterwards.
TEST(AgentCommandLine, PasswordTypedOnATerminalKeepsLineEditing)
{
    AgentHarness agent;
    // A pseudo-terminal: the test writes to the master side as if it were the keyboard, and the
    // tool reads the slave side. O_NOCTTY keeps it from becoming the controlling terminal of the
    // test process.
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    // The slave side can be opened only after grantpt() and unlockpt().
    ASSERT_EQ(0, grantpt(master));
    ASSERT_EQ(0, unlockpt(master));
    std::string slaveName = ptsname(master);
    int slave = open(slaveName.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    std::string output = agent.path("log/tool-output.txt");
    pid_t pid = fork();
    if (pid == 0) {
        // The output goes to a file, so nothing has to be drained from the terminal while the tool
        // runs.
        int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // _exit() leaves the forked copy without running the destructors and exit handlers that
        // belong to the test process. 127 is also the status if the program cannot be started
        // below.
        if (chdir(agent.path("bin").c_str()) != 0 || out < 0)
            _exit(127);
        dup2(slave, 0);
        dup2(out, 1);
        dup2(out, 2);
        // The end marker needs the cast: in a variable argument list it must have pointer type.
        execl("./vltagent", "./vltagent", "-s", "pat", static_cast<char *>(nullptr));
        _exit(127);
    }
    ASSERT_GT(pid, 0);
    // Reduces the terminal mode to the two flags of interest. A failed tcgetattr() gives 0, which
    // equals neither of the values expected below.
    auto lineMode = [slave]() {
        struct termios t;
        return tcgetattr(slave, &t) == 0 ? (t.c_lflag & (ECHO | ICANON)) : tcflag_t(0);
    };
    const tcflag_t before = lineMode();
    ASSERT_EQ(tcflag_t(ECHO | ICANON), before);
    bool quiet = false;
    // Waits up to 600 × 10 ms, about 6 seconds, until echo is off while line mode is still on.
    // Typing sooner would reach the terminal before the tool has changed its mode.
    for (int i = 0; i < 600 && !(quiet = lineMode() == tcflag_t(ICANON)); i++)
        usleep(10000);
    EXPECT_TRUE(quiet) << "only echo is switched off while the password is typed";
    // The pieces are separate literals because "\x7fc" would be read as one long hexadecimal
    // escape. The terminal erases "b" at the 0x7f byte, so each of the two lines arrives as "ac".
    const char typed[] = "ab\x7f"
                         "c\nab\x7f"
                         "c\n";
    // Leaves out the string's terminating zero, which would otherwise be typed as well.
    ASSERT_EQ(ssize_t(sizeof(typed) - 1), write(master, typed, sizeof(typed) - 1));
    int status = 0;
    pid_t reaped = 0;
    // WNOHANG makes waitpid() return 0 while the tool still runs, so a tool that hangs ends the
    // wait after about 6 seconds and is killed below. Its status then fails the WIFEXITED check.
    for (int i = 0; i < 600 && (reaped = waitpid(pid, &status, WNOHANG)) == 0; i++)
        usleep(10000);
    if (reaped == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // Read through the slave descriptor that the test has kept open, so it shows the mode in which
    // the tool left the terminal.
    EXPECT_EQ(before, lineMode());
    close(slave);
    close(master);
    EXPECT_NE(std::string::npos,
              agent.readFile("log/tool-output.txt").find("Updating password for user pat"));

    std::string why;
    ASSERT_TRUE(agent.start(&why)) << why;
    // Logging in with "ac" proves that the erased byte never reached the stored password. The
    // request after it shows that the raw typed bytes are not accepted.
    EXPECT_EQ(200, agent.post(kRpcPath, "{\"method\": \"os.version\"}", "pat:ac").status);
    EXPECT_EQ(401, agent
                       .post(kRpcPath, "{\"method\": \"os.version\"}",
                             "pat:ab\x7f"
                             "c")
                       .status);
}

// The command must return while its child goes on serving, so the test has to find the child
// through the pid file and end it itself.
TEST(AgentCommandLine, DaemonModeReturnsAtOnceAndThePidFileNamesTheChild)
{
    AgentHarness agent;
    std::string out;
    ASSERT_EQ(0, agent.runTool({"-d", "-c", "../conf/tarsel.conf"}, "", &out)) << out;
    EXPECT_EQ(std::string::npos, out.find("TARSEL Web Server"));
    // The child serves; its pid is in the pid file once it has started.
    std::string pid;
    // The parent returns before the child has written its pid, so the file is polled for up to 600
    // × 50 ms, about 30 seconds.
    for (int i = 0; i < 600 && pid.empty(); i++) {
        pid = agent.readFile("log/vltagent.pid");
        if (pid.empty())
            usleep(50000);
    }
    ASSERT_FALSE(pid.empty());
    pid_t child = static_cast<pid_t>(std::stol(pid));
    // Whatever happens below, the background daemon does not outlive the test.
    struct Reaper {
        pid_t pid;
        // Runs on each way out of the test, including an early return from a failed ASSERT or an
        // exception.
        ~Reaper() { kill(pid, SIGKILL); }
    } reaper{child};
    EXPECT_TRUE(isAlive(child));
    EXPECT_EQ(200, agent.post(kRpcPath, "{\"method\": \"os.version\"}").status);
    kill(child, SIGTERM);
    // The stop is polled in the same way, because the daemon needs a moment to act on the signal.
    for (int i = 0; i < 600 && isAlive(child); i++)
        usleep(50000);
    EXPECT_FALSE(isAlive(child));
}

}  // namespace
