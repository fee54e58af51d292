// One row per console method: a valid call reaches the entry points with the
// exact requests of the method tables; a wrong count is refused with error 51
// and the warning that names the handler, before anything is called.

#include "MethodHarness.h"
#include "MethodTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

// Failures name the method, not the row's bytes.
void PrintTo(const MethodCase &row, std::ostream *out)
{
    *out << row.method;
}

namespace {

// An adapter summary that takes every branch of the per-adapter and per-port
// choices of discovery.getAllHbasByHost and discovery.getAllPortsByHba.
const char *kSummary = R"({"getGlobalInfo": {"numOfAdapters": 3, "adapter": [
  {"cna": true, "fc": true, "fcoe": true, "ethPort": true,
   "mac": "AA:BB:CC:DD:EE:00", "wwn": "W0", "numOfPorts": 4,
   "portHasFc":   [true,  false, false, false],
   "portHasEth":  [true,  true,  false, false],
   "portHasFcoe": [false, true,  true,  false],
   "portWwn": ["P0", "", "", ""], "portMac": ["", "M1", "", ""], "fcoeMac": ["", "", "F2", ""]},
  {"cna": false, "fc": false, "fcoe": false, "ethPort": true,
   "mac": "AA:BB:CC:DD:EE:01", "wwn": "W1", "numOfPorts": 0},
  {"cna": false, "fc": true, "fcoe": false, "ethPort": false,
   "mac": "", "wwn": "W2", "numOfPorts": 0}]}})";

class MethodTableTest : public ::testing::TestWithParam<MethodCase> {
protected:
    void SetUp() override { MethodHarness::instance().setAnswers(parseJson(kSummary)); }
};

std::string countWarning(int expected, int actual, const std::string &handler)
{
    return "No. of Params - Expected : " + std::to_string(expected) +
           ", Actual : " + std::to_string(actual) + ", function : " + handler + " ";
}

void expectCountRefused(const Outcome &outcome, int expected, int actual, const char *handler)
{
    const Json::Value &error = outcome.reply["error"];
    EXPECT_EQ("USERDEFINEDError", error["name"].asString());
    EXPECT_EQ(51, error["code"].asInt());
    EXPECT_EQ("Mismatch in number of parameters.", error["message"].asString());
    EXPECT_FALSE(outcome.reply.isMember("result"));
    EXPECT_TRUE(outcome.calls.empty());
    ASSERT_EQ(1u, outcome.warnings.size());
    EXPECT_EQ(countWarning(expected, actual, handler), outcome.warnings[0]);
}

TEST_P(MethodTableTest, ValidCallSendsTheNamedRequests)
{
    const MethodCase &row = GetParam();
    Outcome outcome = MethodHarness::instance().call(row.method, parseJson(row.params));
    EXPECT_FALSE(outcome.reply.isMember("error")) << outcome.reply.toStyledString();
    EXPECT_TRUE(outcome.warnings.empty());

    const Json::Value expected = parseJson(row.calls);
    ASSERT_EQ(expected.size(), outcome.calls.size()) << outcome.reply.toStyledString();
    for (Json::ArrayIndex i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(expected[i][0].asString(), outcome.calls[i].entry) << "call " << i;
        EXPECT_EQ(expected[i][1], outcome.calls[i].request)
            << "call " << i << ": " << outcome.calls[i].request.toStyledString();
    }
}

TEST_P(MethodTableTest, WrongCountIsRefusedBeforeAnyCall)
{
    const MethodCase &row = GetParam();
    MethodHarness &harness = MethodHarness::instance();
    if (row.count < 0) {
        // Not counted: any params, none included, reach the entry point.
        Outcome outcome = harness.call(row.method, Json::Value(), true);
        EXPECT_TRUE(outcome.warnings.empty());
        ASSERT_FALSE(outcome.calls.empty());
        EXPECT_EQ(parseJson(row.calls)[0][0].asString(), outcome.calls[0].entry);
        return;
    }
    Json::Value more = parseJson(row.params);
    more.append("surplus");
    expectCountRefused(harness.call(row.method, more), row.count, row.count + 1, row.handler);
    expectCountRefused(harness.call(row.method, Json::Value(), true), row.count, 0, row.handler);
}

std::string caseName(const ::testing::TestParamInfo<MethodCase> &info)
{
    std::string name = info.param.method;
    std::replace(name.begin(), name.end(), '.', '_');
    return name;
}

INSTANTIATE_TEST_SUITE_P(ConsoleMethods, MethodTableTest,
                         ::testing::ValuesIn(kMethodCases, kMethodCases + kMethodCaseCount),
                         caseName);

}  // namespace
