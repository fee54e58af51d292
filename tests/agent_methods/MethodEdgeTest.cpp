// The departures and the refusals of the console methods: bad parameter
// types, the strict on/off settings, the list methods and the methods that
// collect several answers.

#include "MethodHarness.h"

#include "HbaAgentError.h"
#include "JsonRpcManager.h"
#include "QvtjRoutines.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

// Tests here share one pattern: canned answers go into the shared harness, a console method is
// called by name, and the Outcome is read back as the reply, the requests that reached the entry
// points and the warnings.
class MethodEdgeTest : public ::testing::Test {
protected:
    // The harness is one instance for all tests, so answers set by an earlier test would still be
    // in force without this reset to an empty object.
    void SetUp() override { harness().setAnswers(Json::Value(Json::objectValue)); }
    static MethodHarness &harness() { return MethodHarness::instance(); }
    // Takes the parameters as JSON text, so a table row can hold a wrong type, a null or an object
    // where the method expects an array.
    static Outcome call(const std::string &method, const char *params)
    {
        return harness().call(method, parseJson(params));
    }
};

// Every refusal: the reply's error and nothing called.
TEST_F(MethodEdgeTest, BadParametersAreRefusedBeforeAnyCall)
{
    // Where a row has several bad parameters, the expected error belongs to the first one. For
    // setEthPort, [] in second place gives 55 although "x" in third place is wrong too; once the
    // second is {}, the third is reported with 54.
    const struct {
        const char *method;
        const char *params;
        const char *name;
        int code;
        const char *message;  // null: the error class's own text
    } cases[] = {
        // text, integer and type tests, in position order
        {"discovery.getPortByWwn", "[5]", "JSONRPCError", 200, "Type is not convertible to string"},
        {"discovery.getVPort", "[\"P\", {}]", "JSONRPCError", 200,
         "Type is not convertible to string"},
        {"configuration.createVnic", "[\"M\", \"100\", 2]", "JSONRPCError", 200,
         "Type is not convertible to int"},
        {"configuration.createVnic", "[\"M\", 1e10, 2]", "JSONRPCError", 200,
         "Real out of signed integer range"},
        {"configuration.deleteVnics", "[\"M\", \"1/0/2\"]", "USERDEFINEDError", 54,
         "Not a JSON array format."},
        {"configuration.setEthPort", "[\"M\", [], \"x\"]", "USERDEFINEDError", 55,
         "Not a JSON Object format."},
        {"configuration.setEthPort", "[\"M\", {}, \"x\"]", "USERDEFINEDError", 54,
         "Not a JSON array format."},
        {"configuration.setPortByWwn", "[3, [], \"x\"]", "JSONRPCError", 200,
         "Type is not convertible to string"},
        {"configuration.resetStatisticsForPorts", "[\"W\"]", "USERDEFINEDError", 54, nullptr},
        {"configuration.clearLogsForPort", "[\"W\"]", "USERDEFINEDError", 54, nullptr},
        {"configuration.deleteVPort", "[\"P\", {}]", "USERDEFINEDError", 54, nullptr},
        // "params" that is not an array
        {"discovery.getPortByWwn", "{\"0\": \"W\"}", "USERDEFINEDError", 54, nullptr},
        {"discovery.getPortByWwn", "\"W\"", "USERDEFINEDError", 54, nullptr},
        // adapter state and trunking need a value that says on or off
        {"configuration.setHbaStatus", "[\"W\", null]", "USERDEFINEDError", 50, "Bad Value."},
        {"configuration.setHbaStatus", "[\"W\", \"\"]", "USERDEFINEDError", 50, "Bad Value."},
        {"configuration.setHbaStatus", "[\"W\", \"off\"]", "USERDEFINEDError", 50, "Bad Value."},
        {"configuration.setFCTrunkingState", "[\"W\", null]", "USERDEFINEDError", 50, "Bad Value."},
        {"configuration.setFCTrunkingState", "[\"W\", []]", "USERDEFINEDError", 50, "Bad Value."},
        // lists inside parameters
        {"configuration.setLunMaskDataForPort", "[\"W\", \"x\"]", "USERDEFINEDError", 55, nullptr},
        {"configuration.setLunMaskDataForPort", "[\"W\", {\"addedLunMaskData\": {}}]",
         "USERDEFINEDError", 54, nullptr},
        {"configuration.setAdvancedIoProfile", "[\"W\", {}]", "USERDEFINEDError", 55, nullptr},
        {"configuration.setAdvancedIoProfile", "[\"W\", null]", "USERDEFINEDError", 55, nullptr},
        {"configuration.setAdvancedIoProfile", "[\"W\", {\"removedAdvancedIoProfiles\": \"x\"}]",
         "USERDEFINEDError", 54, nullptr},
        {"configuration.setAlias", "[\"W\"]", "USERDEFINEDError", 55, nullptr},
        {"configuration.setAlias", "[{\"type\": 1}]", "JSONRPCError", 200,
         "Type is not convertible to string"},
        {"configuration.setAliases", "[[{\"type\": \"Node\"}, 7]]", "USERDEFINEDError", 55,
         nullptr},
        {"configuration.resetStatisticsForPorts", "[[\"W\", 7]]", "JSONRPCError", 200,
         "Type is not convertible to string"},
        {"configuration.resetStatisticsForPorts", "[[]]", "JSONRPCError", 200,
         "Couldnt reset any of the port statistics"},
        {"diagnostics.startTests", "[7, true]", "JSONRPCError", 200,
         "Type is not convertible to string"},
        {"diagnostics.doEchoTest", "[\"1\", \"H\", {}, 1]", "USERDEFINEDError", 54, nullptr},
        {"diagnostics.doEchoTest", "[\"1\", {}, {}, 1]", "JSONRPCError", 200,
         "Type is not convertible to string"},
        {"diagnostics.doFCPingTest", "[\"1\", \"H\", [{}, \"P\"], 1]", "USERDEFINEDError", 55,
         nullptr},
        {"diagnostics.doFCTraceRoute", "[\"1\", \"H\", [{}, {\"vfID\": \"x\"}], 1]", "JSONRPCError",
         200, "Type is not convertible to int"},
    };
    for (const auto &c : cases) {
        // Names the row in each failure message, since all rows share the same checks.
        SCOPED_TRACE(std::string(c.method) + " " + c.params);
        Outcome outcome = call(c.method, c.params);
        // A reply without an error reads as null here, so its name is the empty text and its code
        // 0, and the checks below fail instead of crashing.
        const Json::Value &error = outcome.reply["error"];
        EXPECT_EQ(c.name, error["name"].asString());
        EXPECT_EQ(c.code, error["code"].asInt());
        if (c.message) {
            EXPECT_EQ(c.message, error["message"].asString());
        }
        EXPECT_FALSE(outcome.reply.isMember("result"));
        // Holds for lists whose first element is good as well: [["W", 7]] must be refused for the
        // 7 before "W" is reset, so no request is half carried out.
        EXPECT_TRUE(outcome.calls.empty());
        EXPECT_TRUE(outcome.warnings.empty());
    }
}

// The accepted counterpart of the "Bad Value." rows: a boolean, 0 or 1, and the texts "true" and
// "false" all reach the entry point.
TEST_F(MethodEdgeTest, ValuesThatSayOnOrOffAreSent)
{
    const struct {
        const char *value;
        bool sent;
    } cases[] = {{"true", true}, {"false", false},   {"1", true},
                 {"0", false},   {"\"true\"", true}, {"\"false\"", false}};
    for (const char *method : {"configuration.setHbaStatus", "configuration.setFCTrunkingState"}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(method) + " " + c.value);
            Outcome outcome = call(method, (std::string("[\"W\", ") + c.value + "]").c_str());
            // Stops the test here if nothing was sent, because the next lines index the first
            // call.
            ASSERT_EQ(1u, outcome.calls.size());
            EXPECT_EQ(c.sent, outcome.calls[0].request["enableState"].asBool());
            // asBool() also converts numbers, so a 1 passed on unchanged would satisfy the check
            // above; this one demands that the method sends a real boolean.
            EXPECT_TRUE(outcome.calls[0].request["enableState"].isBool());
        }
    }
}

// The form of the index text decides which request member carries it: six pairs go out as "mac",
// eight pairs as "wwn", and the empty text as "wwn".
TEST_F(MethodEdgeTest, IndexTextChoosesMacOrWwn)
{
    const struct {
        const char *method;
        const char *index;
        const char *key;
    } cases[] = {{"discovery.getPortByWwn", "AA:BB:CC:DD:EE:FF", "mac"},
                 {"discovery.getPortByWwn", "10:00:00:00:00:00:00:01", "wwn"},
                 {"discovery.getPortByWwn", "", "wwn"},
                 {"discovery.getHbaByWwn", "AA:BB:CC:DD:EE:FF", "mac"}};
    for (const auto &c : cases) {
        Outcome outcome = harness().call(c.method, qvttest::params(c.index));
        ASSERT_EQ(1u, outcome.calls.size());
        EXPECT_EQ(c.index, outcome.calls[0].request[c.key].asString())
            << c.method << " " << c.index;
    }
    // A null parameter reads as the empty text.
    EXPECT_EQ("", call("discovery.getLldp", "[null]").calls.at(0).request["mac"].asString());
}

TEST_F(MethodEdgeTest, EntryPointErrorsAreLiftedOnlyOutOfObjectResults)
{
    // Answers are keyed by entry point name. Both hold an "error" object, which the single method
    // and the collecting methods must treat differently.
    harness().setAnswers(parseJson(R"({"getFcByFcWwn": {"error": {"name": "USERDEFINEDError",
        "code": 52, "message": "Invalid WWN format."}}, "getFcoeByPort": {"error": {"code": 52}}})"));
    Outcome single = call("discovery.getFcByFcWwn", "[\"bad\"]");
    EXPECT_EQ(52, single.reply["error"]["code"].asInt());
    // The error replaces the result; a reply never carries both here.
    EXPECT_FALSE(single.reply.isMember("result"));

    // These methods put the entry point's answer into an array, so its "error" sits one level
    // down, at result[0], and stays there as data while the reply itself counts as a success.
    for (const char *method : {"discovery.getAllFcByPort", "discovery.getAllFcoeByPort"}) {
        Outcome wrapped = call(method, "[\"bad\"]");
        EXPECT_FALSE(wrapped.reply.isMember("error")) << method;
        ASSERT_EQ(1u, wrapped.reply["result"].size()) << method;
        EXPECT_EQ(52, wrapped.reply["result"][0]["error"]["code"].asInt()) << method;
    }
}

TEST_F(MethodEdgeTest, AdapterSummaryDrivesTheCollectingMethods)
{
    // No adapters: a null result, not an empty array.
    Outcome none = call("discovery.getAllHbasByHost", "[]");
    // Checked before the value is read: indexing a non-const Json::Value adds a missing member as
    // null, so isNull() alone would also pass for a reply with no result.
    EXPECT_TRUE(none.reply.isMember("result"));
    EXPECT_TRUE(none.reply["result"].isNull());

    // The first adapter has no ports and the second has the single port "P". The three calls below
    // use an unknown WWN, then ...:01, then ...:02, and so meet the null result, the error and the
    // one-element array in turn.
    harness().setAnswers(parseJson(R"({"getGlobalInfo": {"numOfAdapters": 2, "adapter": [
        {"fc": true, "mac": "", "wwn": "10:00:00:00:00:00:00:01", "numOfPorts": 0},
        {"fc": true, "mac": "", "wwn": "10:00:00:00:00:00:00:02", "numOfPorts": 1,
         "portHasFc": [true], "portWwn": ["P"]}]},
        "getPortByWwn": {"portWwn": "P"}})"));
    // No adapter matches: a null result and no port asked for.
    Outcome unmatched = call("discovery.getAllPortsByHba", "[\"10:00:00:00:00:00:00:09\"]");
    EXPECT_FALSE(unmatched.reply.isMember("error"));
    EXPECT_TRUE(unmatched.reply["result"].isNull());
    // The one call is the adapter summary; the search ends there when no WWN matches.
    EXPECT_EQ(1u, unmatched.calls.size());
    // An adapter without ports fails.
    Outcome empty = call("discovery.getAllPortsByHba", "[\"10:00:00:00:00:00:00:01\"]");
    EXPECT_EQ("JSONRPCError", empty.reply["error"]["name"].asString());
    EXPECT_EQ(200, empty.reply["error"]["code"].asInt());
    EXPECT_EQ("Unable to find any Port attributes", empty.reply["error"]["message"].asString());
    // Its port answers in an array.
    Outcome found = call("discovery.getAllPortsByHba", "[\"10:00:00:00:00:00:00:02\"]");
    ASSERT_EQ(1u, found.reply["result"].size());
    EXPECT_EQ("P", found.reply["result"][0]["portWwn"].asString());
}

TEST_F(MethodEdgeTest, TargetListsQueueOneTestPerTarget)
{
    // An empty or null list queues nothing and answers null.
    for (const char *list : {"[]", "null"}) {
        // The list is pasted in as the third parameter, giving ["1", "H", [], 1] and then ["1",
        // "H", null, 1].
        Outcome outcome = call("diagnostics.doEchoTest",
                               (std::string("[\"1\", \"H\", ") + list + ", 1]").c_str());
        EXPECT_TRUE(outcome.calls.empty()) << list;
        EXPECT_TRUE(outcome.reply.isMember("result"));
        EXPECT_TRUE(outcome.reply["result"].isNull()) << list;
    }
    // The first error the service answers ends the list and is the reply's error.
    harness().setAnswers(parseJson(R"({"postDiagnostics": {"error": {"name": "USERDEFINEDError",
        "code": 1701, "message": "too many"}}})"));
    // Two targets are given, but the answer to the first is already an error, so exactly one call
    // is made and the second target is never sent.
    Outcome refused = call("diagnostics.doFCPingTest", "[\"1\", \"H\", [{}, {}], 1]");
    EXPECT_EQ(1u, refused.calls.size());
    EXPECT_EQ(1701, refused.reply["error"]["code"].asInt());
}

TEST_F(MethodEdgeTest, SingleLunIsSentAsAListOfOne)
{
    Outcome one = call("configuration.clearAdvancedIoProfileOfLun", "[\"W\", \"L\", \"R\", \"N\"]");
    // The plain text "N" is wrapped, so the entry point sees an array in either case.
    EXPECT_EQ(parseJson("[\"N\"]"), one.calls.at(0).request["lunId"]);
    Outcome many = call("configuration.clearAdvancedIoProfileOfLun",
                        "[\"W\", \"L\", \"R\", [\"N1\", \"N2\"]]");
    // A parameter that is already an array goes through unchanged and is not wrapped a second
    // time.
    EXPECT_EQ(parseJson("[\"N1\", \"N2\"]"), many.calls.at(0).request["lunId"]);
}

TEST_F(MethodEdgeTest, RequestIdIsTheEntryPointsNumber)
{
    Outcome first = call("diagnostics.getRequestID", "[]");
    // The extra parameters are ignored: the call still succeeds and takes the next number.
    Outcome second = call("diagnostics.getRequestID", "[1, 2, 3]");
    ASSERT_TRUE(first.reply["result"].isInt());
    // Only the step of one is checked, so the test does not depend on how many ids were handed out
    // before it.
    EXPECT_EQ(first.reply["result"].asInt() + 1, second.reply["result"].asInt());
}

// Entry points that raise agent errors instead of answering them: the
// collecting methods sort or count the failures.
Json::Value raiseAdapterAlias(const Json::Value &)
{
    throw ErrorAdapterAliasSet();
}
// Stands in for the port alias entry point and fails in two ways, chosen by the WWN: "bad" raises
// the bad WWN error, any other raises the alias error. That lets one request fill two groups of
// the collected message.
Json::Value raisePortAliasOrBadWwn(const Json::Value &request)
{
    if (request["wwn"].asString() == "bad")
        throw ErrorBadWwn();
    throw ErrorPortAliasSet();
}
Json::Value raisePort(const Json::Value &)
{
    throw ErrorPort();
}

TEST_F(MethodEdgeTest, RaisedAgentErrorsAreCollected)
{
    // The entry points are global function pointers, so the current ones are kept here and put
    // back at the end; otherwise later tests would call the raising functions.
    JsonReqFP adapterAlias = libSetAdapterAlias, portAlias = libSetPortAlias,
              resetPort = libResetStatisticsForPort;
    libSetAdapterAlias = raiseAdapterAlias;
    libSetPortAlias = raisePortAliasOrBadWwn;
    libResetStatisticsForPort = raisePort;

    Outcome aliases = call("configuration.setAliases", R"([[
        {"type": "Node", "wwn": "A1"}, {"type": "port", "wwn": "P1"},
        {"type": "CNA", "wwn": "A2"}, {"type": "port", "wwn": "bad"}]])");
    EXPECT_EQ(102, aliases.reply["error"]["code"].asInt());
    // Failures are grouped by kind, not listed in request order. The request has A1, P1, A2, bad;
    // "Node" and "CNA" both count as adapters, so A1 and A2 come together, then P1, and the WWN
    // that raised the bad WWN error comes last as Invalid.
    EXPECT_EQ("Adapter:A1,A2;Port:P1;Invalid:bad;", aliases.reply["error"]["message"].asString());

    Outcome resets = call("configuration.resetStatisticsForPorts", "[[\"A\", \"B\"]]");
    // Both ports raised, so none was reset and the reply is an error with the same text that an
    // empty port list gets.
    EXPECT_EQ("Couldnt reset any of the port statistics",
              resets.reply["error"]["message"].asString());

    // The checks above are EXPECT, not ASSERT, so a failure there still reaches these lines. They
    // also come before the empty list below, because the raising functions record no calls.
    libSetAdapterAlias = adapterAlias;
    libSetPortAlias = portAlias;
    libResetStatisticsForPort = resetPort;

    // An empty list calls nothing and answers null.
    Outcome empty = call("configuration.setAliases", "[[]]");
    EXPECT_TRUE(empty.calls.empty());
    EXPECT_TRUE(empty.reply["result"].isNull());
}

TEST_F(MethodEdgeTest, DescribeListsEveryMethodInByteOrder)
{
    Outcome outcome = call("system.describe", "[]");
    const Json::Value &procs = outcome.reply["result"]["procs"];
    // The four groups counted below make 56 + 53 + 2 + 20 = 131, and os.version and the two system
    // methods bring it to 134. A new method changes this total, its group's count and the fixed
    // indexes at the end.
    ASSERT_EQ(134u, procs.size());
    int discovery = 0, configuration = 0, event = 0, diagnostics = 0;
    for (Json::ArrayIndex i = 0; i < procs.size(); ++i) {
        const std::string name = procs[i]["name"].asString();
        if (i > 0) {
            // Strictly less, so a name listed twice fails as well as one out of order.
            EXPECT_LT(procs[i - 1]["name"].asString(), name);
        }
        // rfind with position 0 can match only at the start of the name, so this is a prefix test,
        // and its true or false adds 1 or 0.
        discovery += name.rfind("discovery.", 0) == 0;
        configuration += name.rfind("configuration.", 0) == 0;
        event += name.rfind("event.", 0) == 0;
        diagnostics += name.rfind("diagnostics.", 0) == 0;
    }
    EXPECT_EQ(56, discovery);
    EXPECT_EQ(53, configuration);
    EXPECT_EQ(2, event);
    EXPECT_EQ(20, diagnostics);
    EXPECT_EQ("os.version", procs[131]["name"].asString());
    EXPECT_EQ("system.changePassword", procs[132]["name"].asString());
    // Byte order puts "os." and "system." after the 131 names of the four groups, hence indexes
    // 131 to 133.
    EXPECT_EQ("system.describe", procs[133]["name"].asString());
}

}  // namespace

// A request thread keeps its reader and writer: what one request left in
// them (a parse that threw, a long reply) never shows in the next.
TEST_F(MethodEdgeTest, ThreadKeepsNothingOfOneRequestForTheNext)
{
    harness();
    // Goes to the manager directly with body text, because the checks need the HTTP-style code and
    // the exact bytes of the reply.
    auto process = [](const std::string &body) {
        JsonRpcManager::response r;
        JsonRpcManager::instance().process(body, r);
        return r;
    };
    const std::string version = "{\"method\": \"os.version\", \"id\": 4}";
    const JsonRpcManager::response small = process(version);
    ASSERT_EQ(200, small.code);
    // Parsing the reply and writing it again must give the same bytes, so the baseline is one
    // clean styled document with nothing before or after it.
    EXPECT_EQ(Json::StyledWriter().write(parseJson(small.data)), small.data);

    // Nesting 5000 deep exceeds JsonCpp's default limit, where the reader throws instead of
    // returning false, leaving it in the middle of a parse.
    EXPECT_EQ(500, process(std::string(5000, '[')).code);
    const std::string broken = "{\"method\": \"os.version\",\n \"id\": }";
    Json::Reader fresh;
    Json::Value ignored;
    // A reader that has parsed nothing else supplies the expected error text, so messages left
    // over from the bracket input would show as a difference below.
    ASSERT_FALSE(fresh.parse(broken, ignored));
    const JsonRpcManager::response failed = process(broken);
    EXPECT_EQ(500, failed.code);
    EXPECT_EQ(failed.data, "There was an error parsing the JSON text comprising the Procedure "
                           "Call:\n" +
                               fresh.getFormattedErrorMessages());

    // A reply of more than 4000 bytes comes just before the short one, so any remainder in a
    // reused writer would show up there.
    EXPECT_GT(process("{\"method\": \"system.describe\", \"id\": 5}").data.size(), 4000u);
    // The same body with the same id must give the very bytes of the first reply, after two failed
    // parses and a long answer.
    EXPECT_EQ(small.data, process(version).data);
}

namespace {

// What the lending handler does after it lends its kept value.
enum class AfterLending {
    Answer,
    Throw,
    // Returns normally, but with an "error" member beside the lent list, so the answer fails
    // without an exception.
    LeaveError
};
// Set by the test before each request and read by lendingMethod during it.
AfterLending gAfterLending = AfterLending::Answer;
// Belongs to the thread that runs the handler. The test can inspect it after process() because the
// handler runs on the calling thread.
thread_local Json::Value tKept;

void lendingMethod(const Json::Value &, Json::Value &response)
{
    // Filled on the first call only. A loan that did not come back would leave it null and be
    // hidden by a refill on the next call, so the test checks it after each request.
    if (tKept.isNull()) {
        tKept = Json::Value(Json::arrayValue);
        tKept.append("kept");
        tKept.append(7);
    }
    // From here until the answer is finished, the reply holds the value in "list"; both failing
    // paths below leave the handler during that time.
    JsonRpcManager::lendToReply(tKept, response["list"]);
    if (gAfterLending == AfterLending::Throw)
        throw std::runtime_error("failed after lending");
    if (gAfterLending == AfterLending::LeaveError)
        response["error"] = "left an error";
}

}  // namespace

// A value lent to the reply is written as a copy would be, and is back with
// its keeper after every answer, the failed ones included.
TEST_F(MethodEdgeTest, LentValueIsWrittenAndComesBack)
{
    harness();
    JsonRpcManager::registerMethod("test.lend", lendingMethod);
    auto process = [](const std::string &body) {
        JsonRpcManager::response r;
        JsonRpcManager::instance().process(body, r);
        return r;
    };
    const std::string call = "{\"method\": \"test.lend\", \"id\": 3}";
    // Built with ordinary copies of the same two elements, so equal text shows that lending makes
    // no difference to what is written.
    Json::Value expected;
    expected["id"] = 3;
    expected["version"] = "1.1";
    expected["result"]["list"].append("kept");
    expected["result"]["list"].append(7);
    const std::string written = Json::StyledWriter().write(expected);
    // Answer comes again at the end, so the value is also written correctly after a throw and
    // after a left error.
    for (AfterLending after : {AfterLending::Answer, AfterLending::Throw, AfterLending::LeaveError,
                               AfterLending::Answer}) {
        gAfterLending = after;
        const JsonRpcManager::response r = process(call);
        if (after == AfterLending::Answer)
            EXPECT_EQ(written, r.data);
        else
            EXPECT_TRUE(parseJson(r.data).isMember("error")) << r.data;
        // Size and first element show that the value itself is back, not an empty one; ASSERT
        // guards the index on the next line.
        ASSERT_EQ(2u, tKept.size());
        EXPECT_EQ("kept", tKept[0].asString());
    }
    // Two describe replies in a row must match byte for byte, so answering the first may not use
    // up or change what the second is built from.
    EXPECT_EQ(process("{\"method\": \"system.describe\", \"id\": 5}").data,
              process("{\"method\": \"system.describe\", \"id\": 5}").data);
}
