// The library's log helper: silent without a callback, forwarding with one.
#include "AgtLibLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks what reaches a registered log callback and what is held back before it. The record
// callback copies each message into a global list, which the tests inspect after using the logging
// macros. A second callback can switch levels off, and both are process-wide, so the fixture
// empties the list before each test and unregisters both callbacks afterwards.
struct Line {
    int level;
    std::string file;
    int line;
    std::string text;
};

std::vector<Line> gLines;

void record(int level, const char *file, int line, const char *msg)
{
    gLines.push_back({level, file, line, msg});
}

// TearDown also runs after a failed ASSERT, so an aborted test cannot leave its callbacks to the
// next one.
class AgtLibLog : public ::testing::Test {
protected:
    void SetUp() override { gLines.clear(); }
    void TearDown() override
    {
        registerLogMsgCb(nullptr);
        registerLogLevelCb(nullptr);
    }
};

// A level query that switches debug and trace off.
int infoAndAbove(int level)
{
    // Relies on the level numbers rising with severity.
    return level >= AGT_LOG_INFO;
}

TEST_F(AgtLibLog, SilentWithoutCallback)
{
    registerLogMsgCb(nullptr);
    EXPECT_EQ(agtGetLogMsgCb(), nullptr);
    EXPECT_FALSE(agtLogOn(AGT_LOG_ERROR));
    AGT_LOG(AGT_LOG_ERROR, "dropped %d", 1);
    EXPECT_TRUE(gLines.empty());
}

TEST_F(AgtLibLog, ForwardsLevelUnitLineAndText)
{
    registerLogMsgCb(record);
    // Must stay directly above the logging call, because it computes that line's number.
    int line = __LINE__ + 1;
    AGT_LOG(AGT_LOG_INFO, "Waiting for lock %s...", "agtRescanAdapters");
    ASSERT_EQ(gLines.size(), 1u);
    EXPECT_EQ(gLines[0].level, 2);
    // The unit is reported as a bare file name, without a directory.
    EXPECT_EQ(gLines[0].file, "AgtLibLogTest.cpp");
    EXPECT_EQ(gLines[0].line, line);
    EXPECT_EQ(gLines[0].text, "Waiting for lock agtRescanAdapters...");

    registerLogMsgCb(nullptr);
    AGT_LOG(AGT_LOG_INFO, "after switching off");
    EXPECT_EQ(gLines.size(), 1u);
}

TEST_F(AgtLibLog, LongTextsAreCutAndTerminated)
{
    registerLogMsgCb(record);
    std::string longText(1000, 'x');
    AGT_LOG(AGT_LOG_DEBUG, "%s", longText.c_str());
    AGT_LOG_LONG(AGT_LOG_DEBUG, "%s", longText.c_str());
    ASSERT_EQ(gLines.size(), 2u);
    // The limits are 255 characters for the normal macro and 511 for the long one.
    EXPECT_EQ(gLines[0].text, std::string(255, 'x'));
    EXPECT_EQ(gLines[1].text, std::string(511, 'x'));
}

TEST_F(AgtLibLog, LevelsThatAreOffAreNotFormattedAndTheOthersAreAsBefore)
{
    registerLogMsgCb(record);
    registerLogLevelCb(infoAndAbove);
    struct Case {
        int level;
        bool logged;
    } cases[] = {{AGT_LOG_TRACE, false},
                 {AGT_LOG_DEBUG, false},
                 {AGT_LOG_INFO, true},
                 {AGT_LOG_WARN, true},
                 {AGT_LOG_ERROR, true}};
    for (const Case &c : cases) {
        gLines.clear();
        EXPECT_EQ(agtLogOn(c.level), c.logged) << c.level;
        AGT_LOG(c.level, "value %d of %s", 42, "port");
        // The text is 305 characters long, beyond the normal macro's limit, so it arrives whole
        // only through the long one.
        AGT_LOG_LONG(c.level, "long %s", std::string(300, 'y').c_str());
        if (!c.logged) {
            EXPECT_TRUE(gLines.empty()) << c.level;
            continue;
        }
        ASSERT_EQ(gLines.size(), 2u) << c.level;
        EXPECT_EQ(gLines[0].level, c.level);
        EXPECT_EQ(gLines[0].text, "value 42 of port");
        EXPECT_EQ(gLines[1].text, "long " + std::string(300, 'y'));
    }

    // Without a query every level is formatted, as before.
    registerLogLevelCb(nullptr);
    // Drops what the last loop pass recorded, so that the count below covers one call.
    gLines.clear();
    EXPECT_TRUE(agtLogOn(AGT_LOG_DEBUG));
    AGT_LOG(AGT_LOG_DEBUG, "debug %s", "again");
    ASSERT_EQ(gLines.size(), 1u);
    EXPECT_EQ(gLines[0].text, "debug again");
}

}  // namespace
