// The console's event reader over the ring of the last 2000 events: from a
// sequence id to the newest, and from the oldest still stored when that id
// was overwritten already.
#include <gtest/gtest.h>

#include <cstring>

#include "AgentEventManager.h"

namespace {

// Stores count events in a fresh ring.
void storeEvents(uint32_t count)
{
    AgentEventManager *events = AgentEventManager::instance();
    ASSERT_TRUE(events->initEventBuffer());
    for (uint32_t i = 0; i < count; i++) {
        _adapterEventInfo record;
        memset(&record, 0, sizeof(record));
        record.eventId = i;
        ASSERT_TRUE(events->updateEventBuffer(&record));
    }
}

TEST(EventRing, AReaderGetsTheStoredEventsFromItsIdOrFromTheOldest)
{
    struct Case {
        uint32_t stored;
        uint32_t asked;
        uint32_t first;  // id of the first event answered; 0 for null
        uint32_t count;
    } cases[] = {
        {0, 0, 0, 0},           {0, 1, 0, 0},           {10, 0, 1, 10},
        {10, 10, 10, 1},        {10, 11, 0, 0},         {2000, 1, 1, 2000},
        {2001, 1, 2, 2000},  // overwritten: the oldest stored on
        {2001, 2001, 2001, 1},  {2500, 0, 501, 2000},   {2500, 1, 501, 2000},
        {2500, 500, 501, 2000}, {2500, 501, 501, 2000}, {2500, 502, 502, 1999},
        {2500, 2500, 2500, 1},  {2500, 2501, 0, 0},     {2500, 4000, 0, 0},
    };
    uint32_t stored = UINT32_MAX;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.stored) + " stored, id " + std::to_string(c.asked));
        if (c.stored != stored)
            storeEvents(stored = c.stored);
        Json::Value answer = AgentEventManager::instance()->adapter_getEvents(c.asked);
        if (c.first == 0) {
            EXPECT_TRUE(answer.isNull()) << answer.size();
            continue;
        }
        ASSERT_TRUE(answer.isArray());
        ASSERT_EQ(answer.size(), c.count);
        for (Json::ArrayIndex i = 0; i < answer.size(); i++) {
            ASSERT_EQ(answer[i]["seqId"].asUInt(), c.first + i) << i;
            ASSERT_EQ(answer[i]["eventID"].asUInt(), c.first + i - 1) << i;
        }
    }
}

}  // namespace
