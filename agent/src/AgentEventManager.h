// The adapter event ring: the last 2000 events the agent library reported,
// each with a rising sequence id, written as one line to the event log
// ("EvtLogger") and one to the syslog event log ("SyslogEvtLogger"), and
// read back by the console from a sequence id or from a point in time.
#ifndef AGENT_SRC_AGENTEVENTMANAGER_H
#define AGENT_SRC_AGENTEVENTMANAGER_H

#include <cstdint>
#include <string>

#include <json/json.h>
#include <log4cxx/logger.h>

#include "Mutex.h"

typedef char wwn_str_t[24];

// One stored event. Text fields hold at most their width; a text of exactly
// the width has no terminator, so readers take at most the width.
struct _adapterEventInfo {
    uint32_t seqId;
    uint32_t eventCategory;
    uint32_t eventId;
    uint32_t eventSeverity;
    int32_t eventTime;
    wwn_str_t nodeWWN;
    wwn_str_t portWWN;
    wwn_str_t basePortWWN;
    char adapterSerialNum[16];
    char eventMsg[256];
    char eventData[64];
};

// The ring, allocated as one zero-filled block.
struct _adapterEventBuffer {
    uint32_t maxEvents;
    uint32_t writeIndex;
    uint32_t nextseqIndex;
    _adapterEventInfo adapterEventList[1];  // maxEvents slots
};

extern RecursiveMutex agtEvtBufferMutex;

class AgentEventManager {
public:
    // The one manager, created on the first call (start-up, main thread).
    static AgentEventManager *instance();

    // Allocates the 2000-slot ring. False (after a line on standard output)
    // when it cannot be allocated; events are then dropped.
    bool initEventBuffer();

    // Stores and logs one event given as the library's JSON text. False when
    // there is no ring or the text is not a JSON object. Never throws.
    bool processEvent(const std::string &eventText);

    // Stores a copy of evt in the next slot and writes its sequence id into
    // evt->seqId. False when there is no ring.
    bool updateEventBuffer(_adapterEventInfo *evt);

    // Writes the event-log and syslog lines of one record. Always true.
    bool updateEventLogs(_adapterEventInfo evt);

    // Events from sequence id seqId (0 counts as 1) to the newest, oldest
    // first; from the oldest stored when seqId was overwritten already; null
    // when seqId is beyond the newest.
    Json::Value adapter_getEvents(uint32_t seqId);

    // Events from the first whose time is at least timeStamp to the newest;
    // null when none qualifies.
    Json::Value adapter_getEvents_timeStamp(uint32_t timeStamp);

    // The console's event object for slot loc.
    Json::Value getJsonFormatedEvent(int loc);

private:
    AgentEventManager() = default;

    _adapterEventBuffer *agentEventBuffer = nullptr;
    bool isSyslogOpen = true;

    static AgentEventManager *s_evtMgrInstance;
    static log4cxx::LoggerPtr logger;
    static log4cxx::LoggerPtr loggerEVT;
    static log4cxx::LoggerPtr loggerSyslog;
};

// The event callback handed to the library: copies the text and stores it.
void agentHandleEvent(const char *eventDetails);

#endif
