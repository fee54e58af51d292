// IOC statistics entry points over the simulated adapters: lookups, the
// driver's counters as a dynamic-statistics array, reset, and the error
// objects of each failure.
#include <gtest/gtest.h>

#include <string>

#include "../agent_lib/SimFixture.h"
#include "AgtLibIoc.h"
#include "HbaIoc.h"
#include "qvt_ioc_records.h"

namespace {

// Port WWNs of the lab topology: an FC function behind a bsg node and an
// FCoE function behind the FC driver's character device.
const char *const kBsgPort = "20:00:0A:7E:51:00:01:00";
const char *const kChrPort = "20:00:0A:7E:51:00:02:01";
const char *const kEthMac = "0A:7E:51:00:02:20";

// Both helpers take a Json::Value rather than a string, so a test can also send a null or a number
// as the pwwn.
class IocStats : public AgentSim {
protected:
    Json::Value read(const Json::Value &pwwn)
    {
        return getDynamicIocStatistics(request("pwwn", pwwn));
    }
    Json::Value reset(const Json::Value &pwwn)
    {
        return resetStatisticsForIoc(request("pwwn", pwwn));
    }
};

// The ASSERT lines end this helper, not the test that called it, so a loop over cases goes on
// after a failure. They come first because the field checks need an object that has an error
// member. A null message leaves the text unchecked.
void expectError(const Json::Value &result, int code, const char *message = nullptr)
{
    ASSERT_TRUE(result.isObject()) << text(result);
    ASSERT_TRUE(result.isMember("error")) << text(result);
    EXPECT_EQ(result["error"]["name"].asString(), "USERDEFINEDError");
    EXPECT_EQ(result["error"]["code"].asInt(), code);
    if (message) {
        EXPECT_EQ(result["error"]["message"].asString(), message);
    }
}

TEST_F(IocStats, RequestsThatFailAnswerTheirErrorObjects)
{
    struct Case {
        const char *what;
        Json::Value pwwn;
        int read_code;
        int reset_code;
    };
    // A missing or malformed WWN gives 52 from both calls. A well-formed WWN that matches nothing
    // gives the operation's own code, 1801 for the read and 1802 for the reset. The number 5
    // exercises the type check, which answers 50.
    const Case cases[] = {
        {"no pwwn", Json::Value(), 52, 52},
        {"too short", "20:00:0A:7E:51:00:01", 52, 52},
        {"not hexadecimal", "20:00:0A:7E:51:00:01:ZZ", 52, 52},
        {"names no IOC", "20:00:00:00:00:00:00:99", 1801, 1802},
        {"not a text", 5, 50, 50},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        expectError(read(c.pwwn), c.read_code);
        expectError(reset(c.pwwn), c.reset_code);
    }
    expectError(read("20:00:0A:7E:51:00"), 52, "Invalid WWN format.");
    expectError(read("20:00:00:00:00:00:00:99"), 1801, "Unable to fetch Ioc Statistics.");
    expectError(reset("20:00:00:00:00:00:00:99"), 1802, "Unable to reset Ioc Statistics.");
}

TEST_F(IocStats, CountersAdvanceBetweenReadsAndResetClearsThem)
{
    for (const char *pwwn : {kBsgPort, kChrPort}) {
        SCOPED_TRACE(pwwn);
        const Json::Value first = read(pwwn);
        ASSERT_TRUE(first.isArray()) << text(first);
        ASSERT_EQ(first.size(), 11u);
        for (Json::ArrayIndex i = 0; i < 11; ++i) {
            EXPECT_EQ(first[i]["id"].asInt(), 1201 + static_cast<int>(i));
            EXPECT_TRUE(first[i]["value"].isString());
        }
        EXPECT_EQ(first[0]["name"].asString(), "Mailbox interrupts");
        EXPECT_EQ(first[10]["name"].asString(), "Enable replies");

        const Json::Value second = read(pwwn);
        ASSERT_EQ(second.size(), 11u);
        // The values are decimal text and must be converted before comparing: as strings, "10"
        // would sort below "9".
        EXPECT_GT(std::stoull(second[0]["value"].asString()),
                  std::stoull(first[0]["value"].asString()));

        const Json::Value done = reset(pwwn);
        EXPECT_EQ(done, request("status", 0)) << text(done);
        const Json::Value after = read(pwwn);
        ASSERT_EQ(after.size(), 11u);
        // The counter need not read zero here, because it advances between reads. Falling below
        // the first reading is what shows that the reset took effect.
        EXPECT_LT(std::stoull(after[0]["value"].asString()),
                  std::stoull(first[0]["value"].asString()));
    }
}

TEST_F(IocStats, DriverRefusalsBecomeFetchAndResetErrors)
{
    ASSERT_TRUE(qvtsim::force_status(root->root(), QVT_IOCMD_IOC_GET_STATS, 1));
    ASSERT_TRUE(qvtsim::force_status(root->root(), QVT_IOCMD_IOC_RESET_STATS, 1));
    expectError(read(kChrPort), 1801);
    expectError(reset(kChrPort), 1802);

    Json::Value out;
    // Called directly, the data layer hands back the forced status 1, which the entry point above
    // turned into 1801. The forced status still holds for this second read.
    EXPECT_EQ(hba_getIocStatistics(kChrPort, out), 1);
    EXPECT_TRUE(out.isNull());  // nothing appended on failure
}

TEST_F(IocStats, EthernetFunctionByMac)
{
    Json::Value out;
    ASSERT_EQ(cna_getEthIocStatistics(kEthMac, out), 0);
    ASSERT_EQ(out.size(), 11u);
    // Element 10 carries 1201 + 10, the same numbering as on the FC path.
    EXPECT_EQ(out[10]["id"].asInt(), 1211);

    Json::Value none;
    // An address that matches no function gives -4, distinct from the driver status 1 of the
    // refusal test.
    EXPECT_EQ(cna_getEthIocStatistics("0A:7E:51:00:00:00", none), -4);
    EXPECT_EQ(hba_resetStatisticsForIoc("20:00:00:00:00:00:00:99"), -4);
    EXPECT_TRUE(none.isNull());
}

}  // namespace
