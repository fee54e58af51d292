// The entry points' front door: a table of request members read into
// checked values, or the error object with the row's log line.
#include <gtest/gtest.h>
#include <json/json.h>

#include "AgtLibEntry.h"
#include "JsonValues.h"
#include "LogCapture.h"

namespace {

// Both texts are well formed: the WWN has 23 characters and the MAC 17, which with the terminator
// fill buffers of 24 and 18 bytes.
const char *const kWwn = "20:00:0A:7E:51:00:01:01";
const char *const kMac = "0A:7E:51:00:02:20";

// Starts from an empty object rather than null, so that a list without members still gives a JSON
// object; a repeated name keeps its last value.
Json::Value object(std::initializer_list<std::pair<const char *, Json::Value>> members)
{
    Json::Value o(Json::objectValue);
    for (const auto &m : members)
        o[m.first] = m.second;
    return o;
}

// An index may be a MAC or a WWN, so the row carries a log format for each. The cases below pin
// the choice: the text of 17 characters is judged as a MAC (code 56), the one of 20 and the empty
// one as WWNs (code 52).
const AgtRequestField kIndex[] = {
    {.member = "indexStr",
     .kind = AgtField::Index,
     .log = "mac %s bad",
     .level = AGT_LOG_ERROR,
     .wwnLog = "wwn %s bad"},
};

TEST(RequestReader, AMalformedMemberGivesItsErrorAndLogsItsRowsLine)
{
    const struct {
        const char *text;
        int code;
        int level;
        std::string line;
    } cases[] = {
        {"0A:7E:51:00:02:2G", 56, AGT_LOG_ERROR, "mac 0A:7E:51:00:02:2G bad"},
        {"20:00:0A:7E:51:00:01", 52, AGT_LOG_ERROR, "wwn 20:00:0A:7E:51:00:01 bad"},
        {"", 52, AGT_LOG_ERROR, "wwn  bad"},
    };
    for (const auto &c : cases) {
        LogCapture log;
        const auto req = agtReadRequest(object({{"indexStr", c.text}}), kIndex);
        ASSERT_FALSE(req.ok()) << c.text;
        EXPECT_EQ(req.error["error"]["code"].asInt(), c.code);
        EXPECT_EQ(req.error["error"]["name"].asString(), "USERDEFINEDError");
        EXPECT_EQ(req.error.size(), 1u);  // the error object alone
        EXPECT_TRUE(log.has(c.level, c.line)) << c.line;
    }
}

TEST(RequestReader, WellFormedMembersAreHandedOutInTableOrder)
{
    const AgtRequestField fields[] = {
        {.member = "indexStr", .kind = AgtField::Index, .log = "m %s", .wwnLog = "w %s"},
        {.member = "alias", .kind = AgtField::Text},
        {.member = "vf", .kind = AgtField::Integer},
        {.member = "mac", .kind = AgtField::Mac, .log = "mac %s"},
    };
    const auto req = agtReadRequest(
        object({{"indexStr", kMac}, {"alias", "a b"}, {"vf", 7}, {"mac", kMac}}), fields);
    ASSERT_TRUE(req.ok());
    EXPECT_TRUE(req[0].isMac());
    EXPECT_EQ(req[1].text, "a b");
    EXPECT_EQ(req[2].number, 7);
    EXPECT_EQ(req[3].text, kMac);

    // Only the buffer for the index's own kind gets text, so both start as empty strings and the
    // untouched one can still be compared.
    char mac[18] = "", wwn[24] = "";
    req[0].copyIndexTo(mac, wwn);
    EXPECT_STREQ(mac, kMac);
    EXPECT_STREQ(wwn, "");
}

TEST(RequestReader, OptionalAndOrElseRowsFollowWhatTheRequestCarries)
{
    // The second row is read only when the row before it is absent from the request, so a WWN wins
    // over a MAC.
    const AgtRequestField fields[] = {
        {.member = "wwn", .kind = AgtField::Wwn, .log = "wwn %s", .optional = true},
        {.member = "mac", .kind = AgtField::Mac, .log = "mac %s", .optional = true, .orElse = true},
    };
    // Neither member: nothing is checked.
    auto req = agtReadRequest(Json::Value(Json::objectValue), fields);
    EXPECT_TRUE(req.ok());
    EXPECT_FALSE(req[0].present);
    EXPECT_FALSE(req[1].present);
    // A WWN: the MAC is not read, even a malformed one.
    req = agtReadRequest(object({{"wwn", kWwn}, {"mac", "bad"}}), fields);
    EXPECT_TRUE(req.ok());
    EXPECT_FALSE(req[1].present);
    // No WWN: the MAC is read and checked.
    req = agtReadRequest(object({{"mac", "bad"}}), fields);
    EXPECT_EQ(req.error["error"]["code"].asInt(), 56);
}

TEST(RequestReader, StopsAtTheFirstMalformedMemberAndThrowsForAWrongType)
{
    // Neither row names a level, so the line expected at AGT_LOG_WARN also pins the level a row
    // gets by default.
    const AgtRequestField fields[] = {
        {.member = "pPortWwn", .kind = AgtField::Wwn, .log = "p %s"},
        {.member = "lPortWwn", .kind = AgtField::Wwn, .log = "l %s"},
    };
    LogCapture log;
    const auto req = agtReadRequest(object({{"pPortWwn", "x"}, {"lPortWwn", "y"}}), fields);
    EXPECT_EQ(req.error["error"]["code"].asInt(), 52);
    EXPECT_TRUE(log.has(AGT_LOG_WARN, "p x"));
    EXPECT_FALSE(log.has(AGT_LOG_WARN, "l y"));  // not reached

    // A number where text belongs is not a malformed value with a code of its own: it throws, so
    // no error object comes back and the caller has to catch it.
    EXPECT_THROW(agtReadRequest(object({{"pPortWwn", 5}}), fields), JsonConversionError);
}

}  // namespace
