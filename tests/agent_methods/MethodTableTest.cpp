// Each console method of ConsoleMethods.def that calls the agent library has
// its case, in registration order. Its row agrees with the method tables on
// the handler and the parameter count; a valid call reaches only entry points
// that the row names, with the exact requests of the method tables; a wrong
// count is refused with error 51 and the warning that names the handler,
// before anything is called.

#include "DiscoveryMethods.h"
#include "MethodHarness.h"
#include "MethodTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <set>
#include <string>
#include <vector>

// A method's registry row with its case.
struct MethodRowCase {
    const DiscoveryMethods::MethodRow *row;
    const MethodCase *test;
};

// Failures name the method, not the row's bytes.
void PrintTo(const MethodRowCase &param, std::ostream *out)
{
    *out << param.row->name;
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

typedef DiscoveryMethods::MethodRow MethodRow;

// The methods that have a case, in registration order.
std::vector<MethodRowCase> rowsWithCases()
{
    std::vector<MethodRowCase> rows;
    for (const MethodRow &row : DiscoveryMethods::methods())
        for (size_t i = 0; i < kMethodCaseCount; ++i)
            if (kMethodCases[i].method == std::string(row.name))
                rows.push_back(MethodRowCase{&row, &kMethodCases[i]});
    return rows;
}

// The row's parameter count; -1 when "params" is not counted.
int countOf(const MethodRow &row)
{
    return row.handler->counted ? static_cast<int>(row.handler->slots.size()) : -1;
}

// The entry points the row's CALLS names.
std::set<std::string> callsOf(const MethodRow &row)
{
    std::set<std::string> names;
    std::string list = row.handler->calls;
    list.erase(std::remove(list.begin(), list.end(), ' '), list.end());
    for (size_t start = 0; start < list.size();) {
        const size_t comma = std::min(list.find(',', start), list.size());
        names.insert(list.substr(start, comma - start));
        start = comma + 1;
    }
    return names;
}

// The entry points the daemon binds.
std::set<std::string> boundEntryPoints()
{
    std::set<std::string> names;
#define QVTJ_ENTRY_POINT(kind, name, pointer) names.insert(#name);
#include "ConsoleMethods.def"
    return names;
}

// A row names only entry points that the daemon binds, and every method that
// calls one has its case; the cases follow the rows' order.
TEST(MethodTable, EveryLibraryMethodHasItsCaseInRegistrationOrder)
{
    const std::set<std::string> bound = boundEntryPoints();
    size_t next = 0;  // the case the next method with a case must have
    for (const MethodRow &row : DiscoveryMethods::methods()) {
        const std::set<std::string> calls = callsOf(row);
        for (const std::string &entry : calls)
            EXPECT_TRUE(bound.count(entry)) << row.name << " calls " << entry << ", not bound";
        if (next < kMethodCaseCount && kMethodCases[next].method == std::string(row.name))
            ++next;
        else
            EXPECT_TRUE(calls.empty()) << row.name << " has no case here";
    }
    const std::string stray = next < kMethodCaseCount ? kMethodCases[next].method : "";
    EXPECT_EQ(kMethodCaseCount, next) << stray << " is no method row or out of order";
}

class MethodTableTest : public ::testing::TestWithParam<MethodRowCase> {
protected:
    void SetUp() override { MethodHarness::instance().setAnswers(parseJson(kSummary)); }
};

std::string countWarning(int expected, int actual, const std::string &handler)
{
    return "No. of Params - Expected : " + std::to_string(expected) +
           ", Actual : " + std::to_string(actual) + ", function : " + handler + " ";
}

void expectCountRefused(const Outcome &outcome, int expected, int actual,
                        const std::string &handler)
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
    const MethodRow &row = *GetParam().row;
    const MethodCase &test = *GetParam().test;
    EXPECT_EQ(expectedHandler(row.name), row.handler->name) << "the row's handler";
    EXPECT_EQ(expectedCount(test), countOf(row)) << "the row's parameter count";
    Outcome outcome = MethodHarness::instance().call(row.name, parseJson(test.params));
    EXPECT_FALSE(outcome.reply.isMember("error")) << outcome.reply.toStyledString();
    EXPECT_TRUE(outcome.warnings.empty());

    const Json::Value expected = parseJson(test.calls);
    ASSERT_EQ(expected.size(), outcome.calls.size()) << outcome.reply.toStyledString();
    const std::set<std::string> calls = callsOf(row);
    for (Json::ArrayIndex i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(expected[i][0].asString(), outcome.calls[i].entry) << "call " << i;
        EXPECT_EQ(expected[i][1], outcome.calls[i].request)
            << "call " << i << ": " << outcome.calls[i].request.toStyledString();
        EXPECT_TRUE(calls.count(outcome.calls[i].entry)) << "not among the row's calls";
    }
}

TEST_P(MethodTableTest, WrongCountIsRefusedBeforeAnyCall)
{
    const MethodRow &row = *GetParam().row;
    const MethodCase &test = *GetParam().test;
    const int count = expectedCount(test);
    MethodHarness &harness = MethodHarness::instance();
    if (count < 0) {
        // Not counted: any params, none included, reach the entry point.
        Outcome outcome = harness.call(row.name, Json::Value(), true);
        EXPECT_TRUE(outcome.warnings.empty());
        ASSERT_FALSE(outcome.calls.empty());
        EXPECT_EQ(parseJson(test.calls)[0][0].asString(), outcome.calls[0].entry);
        return;
    }
    Json::Value more = parseJson(test.params);
    more.append("surplus");
    const std::string handler = expectedHandler(row.name);
    expectCountRefused(harness.call(row.name, more), count, count + 1, handler);
    expectCountRefused(harness.call(row.name, Json::Value(), true), count, 0, handler);
}

std::string caseName(const ::testing::TestParamInfo<MethodRowCase> &info)
{
    std::string name = info.param.row->name;
    std::replace(name.begin(), name.end(), '.', '_');
    return name;
}

INSTANTIATE_TEST_SUITE_P(ConsoleMethods, MethodTableTest, ::testing::ValuesIn(rowsWithCases()),
                         caseName);

}  // namespace
