// Start and stop entry points and the callback registrations.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "AgtLibEvent.h"
#include "AgtLibInit.h"
#include "LogCapture.h"
#include "qvtl_discovery.h"

namespace {

void noEvent(const char *) {}
int stopCalls = 0;
void stopServer()
{
    ++stopCalls;
}

TEST(Lifecycle, InitWithoutAppIdIsLoggedAndStillStarts)
{
    LogCapture log;
    Json::Value r = init_hba_lib(Json::Value(Json::objectValue));
    EXPECT_EQ(r["result"].asInt(), 0);
    EXPECT_TRUE(log.has(4, "Application have not passed appId. Continue ???"));
    EXPECT_TRUE(log.has(0, "Agent INIT is success."));
    EXPECT_EQ(agtGetAppId(), 0);

    init_hba_lib([] {
        Json::Value q;
        q["appId"] = 1;
        return q;
    }());
    EXPECT_EQ(agtGetAppId(), 1);
    EXPECT_EQ(init_for_agent(Json::Value())["result"].asInt(), 0);
    free_hba_lib();
}

// The ids of the application enum start as themselves; any other id is no
// application and starts as the default one (0), with a warning.
TEST(Lifecycle, AppIdOutsideTheApplicationsStartsTheDefaultApplication)
{
    const struct {
        Json::Value appId;
        int started;
    } cases[] = {{0, 0},  {1, 1},       {4, 4},       {7, 7},       {8, 0},
                 {-1, 0}, {1000000, 0}, {INT_MAX, 0}, {INT_MIN, 0}, {3.9, 3}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.appId.toStyledString());
        LogCapture log;
        Json::Value q;
        q["appId"] = c.appId;
        EXPECT_EQ(init_hba_lib(q)["result"].asInt(), 0);
        EXPECT_EQ(agtGetAppId(), c.started);
        EXPECT_EQ(static_cast<int>(qvtl_get_app_id()), c.started);
        const bool named = c.appId.asInt() == c.started;
        EXPECT_EQ(log.has(3, "appId " + std::to_string(c.appId.asInt()) +
                                 " names no application; using 0"),
                  !named);
        free_hba_lib();
    }
}

TEST(Lifecycle, WrongMemberTypeAnswersBadValue)
{
    Json::Value q;
    q["appId"] = "not a number";
    Json::Value r = init_hba_lib(q);
    EXPECT_EQ(r["error"]["code"].asInt(), 50);
    EXPECT_EQ(r["error"]["name"].asString(), "USERDEFINEDError");
    EXPECT_EQ(r["error"]["message"].asString(), "Bad Value.");
}

TEST(Lifecycle, EventRegistrationOnceThenNull)
{
    EXPECT_EQ(register_for_events(Json::Value(Json::objectValue))["result"].asInt(), 0);
    Json::Value first = unregister_for_events(Json::Value());
    EXPECT_EQ(first["status"].asInt(), 0);
    EXPECT_TRUE(unregister_for_events(Json::Value()).isNull());

    Json::Value drop;
    drop["dropOldEvents"] = true;
    EXPECT_EQ(register_for_events(drop)["result"].asInt(), 0);
    EXPECT_EQ(free_hba_lib(), 0);  // unregisters as well
    EXPECT_TRUE(unregister_for_events(Json::Value()).isNull());
}

TEST(Lifecycle, CallbacksAreStoredAndReplaced)
{
    registerEventProcessingCb(&noEvent);
    EXPECT_EQ(agtGetEventProcessingCb(), &noEvent);
    registerEventProcessingCb(nullptr);
    EXPECT_EQ(agtGetEventProcessingCb(), nullptr);

    updateStopAgentServerFn(&stopServer);
    EXPECT_EQ(agtGetStopAgentServer(), &stopServer);
    updateStopAgentServerFn(nullptr);
    EXPECT_EQ(stopCalls, 0);
}

// What the start and end calls answered when the log callback made them
// inside init_hba_lib, on its thread.
struct NestedAnswers {
    bool made = false;
    int freed = 0;
    Json::Value started, registered, unregistered;
};
NestedAnswers nested;

void callInsideTheStart(int, const char *, int, const char *text)
{
    if (nested.made || std::string(text) != "Waiting for lock agtRescanAdapters...")
        return;
    nested.made = true;
    nested.freed = free_hba_lib();
    nested.started = init_hba_lib(Json::Value(Json::objectValue));
    nested.registered = register_for_events(Json::Value(Json::objectValue));
    nested.unregistered = unregister_for_events(Json::Value());
}

// A start or end call made inside another one on the same thread (here by
// the log callback) could only wait for itself: it is refused with its
// reason, and the outer call goes on.
TEST(Lifecycle, CallInsideACallOnTheSameThreadIsRefused)
{
    registerLogMsgCb(callInsideTheStart);
    Json::Value r = init_hba_lib(Json::Value(Json::objectValue));
    registerLogMsgCb(nullptr);
    EXPECT_EQ(r["result"].asInt(), 0);
    ASSERT_TRUE(nested.made);
    EXPECT_EQ(nested.freed, -1);
    const struct {
        const char *call;
        const Json::Value &answer;
    } refused[] = {{"init_hba_lib", nested.started},
                   {"register_for_events", nested.registered},
                   {"unregister_for_events", nested.unregistered}};
    for (const auto &c : refused) {
        SCOPED_TRACE(c.call);
        EXPECT_EQ(c.answer["error"]["code"].asInt(), 1);
        EXPECT_EQ(c.answer["error"]["message"].asString(),
                  std::string(c.call) +
                      " refused: called inside a call of the library on the same thread");
    }
    EXPECT_EQ(free_hba_lib(), 0);
}

}  // namespace
