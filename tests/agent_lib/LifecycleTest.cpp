// Start and stop entry points and the callback registrations.
#include <gtest/gtest.h>

#include "AgtLibEvent.h"
#include "AgtLibInit.h"
#include "LogCapture.h"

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

}  // namespace
