// The library's log helper: silent without a callback, forwarding with one.
#include "AgtLibLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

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

class AgtLibLog : public ::testing::Test {
protected:
    void SetUp() override { gLines.clear(); }
    void TearDown() override { registerLogMsgCb(nullptr); }
};

TEST_F(AgtLibLog, SilentWithoutCallback)
{
    registerLogMsgCb(nullptr);
    EXPECT_EQ(agtGetLogMsgCb(), nullptr);
    AGT_LOG(AGT_LOG_ERROR, "dropped %d", 1);
    EXPECT_TRUE(gLines.empty());
}

TEST_F(AgtLibLog, ForwardsLevelUnitLineAndText)
{
    registerLogMsgCb(record);
    int line = __LINE__ + 1;
    AGT_LOG(AGT_LOG_INFO, "Waiting for lock %s...", "agtRescanAdapters");
    ASSERT_EQ(gLines.size(), 1u);
    EXPECT_EQ(gLines[0].level, 2);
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
    EXPECT_EQ(gLines[0].text, std::string(255, 'x'));
    EXPECT_EQ(gLines[1].text, std::string(511, 'x'));
}

}  // namespace
