/*
 * Keeps the latest adapter events in a fixed ring in memory, logs them and hands them out as JSON.
 * An event's text enters at agentHandleEvent; processEvent turns it into a fixed-width record,
 * updateEventBuffer numbers and stores it, and updateEventLogs writes the log lines. The two
 * adapter_getEvents readers walk the same ring from a sequence id or from a time. initEventBuffer
 * has to run first, since without a ring events are refused and the readers return null. Storing
 * and reading hold agtEvtBufferMutex; the log lines are written after it is released.
 */
#include "AgentEventManager.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>

#include "FixedText.h"

// Guards the ring's slots and counters. getJsonFormatedEvent does not lock, so its caller must
// hold this.
RecursiveMutex agtEvtBufferMutex;

AgentEventManager *AgentEventManager::s_evtMgrInstance = nullptr;
log4cxx::LoggerPtr AgentEventManager::logger = log4cxx::Logger::getLogger("AgentEventManager");
log4cxx::LoggerPtr AgentEventManager::loggerEVT = log4cxx::Logger::getLogger("EvtLogger");
log4cxx::LoggerPtr AgentEventManager::loggerSyslog = log4cxx::Logger::getLogger("SyslogEvtLogger");

namespace {

const uint32_t kMaxEvents = 2000;

// Copies a string member into a fixed field, cut to the field's width.
template <size_t N>
void copyField(char (&field)[N], const Json::Value &event, const char *key)
{
    // A missing or non-text member leaves the field as it was, which is all zeros in the record
    // processEvent builds. A text of N or more characters fills the field and leaves no
    // terminator.
    const Json::Value &v = event[key];
    if (!v.isString())
        return;
    std::string text = v.asString();
    memset(field, 0, N);
    memcpy(field, text.data(), text.size() < N ? text.size() : N);
}

// A numeric member as a 32-bit unsigned, 0 when absent, not a number or
// beyond 64 bits.
uint32_t numberField(const Json::Value &event, const char *key)
{
    const Json::Value &v = event[key];
    // These tests accept only values that fit 32 bits, and negative ones wrap: -1 becomes
    // 4294967295. Larger integers go on to the isDouble branch, where 4294967297 ends as 1.
    if (v.isUInt() || v.isInt())
        return static_cast<uint32_t>(v.asLargestInt());
    if (v.isBool())
        return v.asBool() ? 1 : 0;
    if (v.isDouble()) {
        // Outside the 64-bit range (or not a number) the conversion is undefined.
        const double d = v.asDouble();
        // The upper bound is 2^63, one more than the largest int64_t, so it is excluded. NaN fails
        // both comparisons and gives 0. A fraction is dropped: 2.9 gives 2.
        if (d >= -9223372036854775808.0 && d < 9223372036854775808.0)
            return static_cast<uint32_t>(static_cast<int64_t>(d));
    }
    return 0;
}

int32_t timeField(const Json::Value &event)
{
    // The time may come as text or as a whole number. Text that does not start with a number gives
    // 0, which adapter_getEvents_timeStamp takes as the mark of an unused slot.
    const Json::Value &v = event["eventTime"];
    if (v.isString())
        return static_cast<int32_t>(atol(v.asCString()));
    if (v.isIntegral())
        return static_cast<int32_t>(v.asLargestInt());
    return 0;
}

log4cxx::LevelPtr levelForSeverity(uint32_t severity)
{
    // Any severity other than 1, 2 or 3 logs as info, including the 0 that numberField gives for a
    // missing member.
    if (severity == 1 || severity == 2)
        return log4cxx::Level::getError();
    if (severity == 3)
        return log4cxx::Level::getWarn();
    return log4cxx::Level::getInfo();
}

}  // namespace

AgentEventManager *AgentEventManager::instance()
{
    // No lock guards this test, so the first call must be over before a second thread can call in.
    if (s_evtMgrInstance == nullptr)
        s_evtMgrInstance = new AgentEventManager();
    return s_evtMgrInstance;
}

bool AgentEventManager::initEventBuffer()
{
    // The buffer type already contains one slot, so only kMaxEvents - 1 more are added.
    size_t size = sizeof(_adapterEventBuffer) + (kMaxEvents - 1) * sizeof(_adapterEventInfo);
    void *block = calloc(1, size);
    if (block == nullptr) {
        printf("Unable to allocate memory for event buffer\n");
        return false;
    }
    // The blocks are swapped under the lock so that no reader is inside the old ring when it is
    // freed. A repeated call discards the stored events.
    ScopedLock lock(agtEvtBufferMutex);
    free(agentEventBuffer);
    agentEventBuffer = static_cast<_adapterEventBuffer *>(block);
    agentEventBuffer->maxEvents = kMaxEvents;
    // Numbering starts at 1 because calloc leaves every slot with id 0; an unused slot can then
    // never pass for a stored event.
    agentEventBuffer->nextseqIndex = 1;
    return true;
}

bool AgentEventManager::processEvent(const std::string &eventText)
{
    try {
        if (agentEventBuffer == nullptr) {
            LOG4CXX_ERROR(logger, "Agent event buffer is not available. Return error");
            return false;
        }
        Json::Value event;
        Json::Reader reader;
        if (!reader.parse(eventText, event) || !event.isObject()) {
            LOG4CXX_ERROR(logger, "Unable to parse json string to object. Return error");
            return false;
        }
        _adapterEventInfo record;
        memset(&record, 0, sizeof(record));
        record.eventCategory = numberField(event, "eventCategory");
        record.eventId = numberField(event, "eventId");
        record.eventSeverity = numberField(event, "eventSeverity");
        record.eventTime = timeField(event);
        copyField(record.portWWN, event, "portIndexString");
        copyField(record.basePortWWN, event, "basePortWWN");
        copyField(record.adapterSerialNum, event, "adapterSerialNum");
        copyField(record.eventMsg, event, "eventMsg");
        copyField(record.eventData, event, "eventData");
        // Storing comes before logging because updateEventBuffer writes the sequence id into the
        // record and both log lines print it. If storing fails, the event is still logged, with id
        // 0.
        if (!updateEventBuffer(&record))
            LOG4CXX_ERROR(logger, "updateEventBuffer returned error. Return error");
        return updateEventLogs(record);
    } catch (const std::exception &e) {
        // The library's event thread must never see an exception.
        LOG4CXX_ERROR(logger, "Unable to store event: " << e.what());
        return false;
    } catch (...) {
        return false;
    }
}

bool AgentEventManager::updateEventBuffer(_adapterEventInfo *evt)
{
    if (agentEventBuffer == nullptr) {
        LOG4CXX_INFO(logger, "The agentEventBuffer is not available. Return false");
        return false;
    }
    ScopedLock lock(agtEvtBufferMutex);
    _adapterEventBuffer *ring = agentEventBuffer;
    // The id is set before the copy so that the slot and the caller's record agree. Event 1 goes
    // to slot 0 and event 2000 to slot 1999; event 2001 then overwrites event 1 in slot 0.
    evt->seqId = ring->nextseqIndex;
    ring->adapterEventList[ring->writeIndex] = *evt;
    ring->nextseqIndex++;
    ring->writeIndex++;
    if (ring->writeIndex >= ring->maxEvents) {
        ring->writeIndex = 0;
        LOG4CXX_TRACE(logger, "writeIndex reset to 0 after reaching maxEvent");
    }
    return true;
}

bool AgentEventManager::updateEventLogs(_adapterEventInfo evt)
{
    try {
        time_t when = evt.eventTime;
        char timeText[100] = "";
        char ctimeBuffer[128];
        // ctime_r ends its text with a newline, which would break the log line in two, so it is
        // cut off. If the conversion fails, the time stays empty.
        if (ctime_r(&when, ctimeBuffer) != nullptr) {
            snprintf(timeText, sizeof(timeText), "%.99s", ctimeBuffer);
            timeText[strcspn(timeText, "\n")] = '\0';
        }
        // The fields may be full and without a terminator, so they become strings before a %s
        // reads them.
        std::string port = agtFieldText(evt.portWWN);
        std::string basePort = agtFieldText(evt.basePortWWN);
        std::string serial = agtFieldText(evt.adapterSerialNum);
        std::string message = agtFieldText(evt.eventMsg);

        // The event's texts are arguments, never part of a format.
        char logLine[1024];
        snprintf(logLine, sizeof(logLine),
                 "SeqId: %u; Category: %u; EventId: %u; EventSeverity: %u; eventTime: %s; "
                 "PortWwn/Mac: %s; BasePortWwn/Mac: %s; AdapterSNo: %s; eventMsg: %s;",
                 evt.seqId, evt.eventCategory, evt.eventId, evt.eventSeverity, timeText,
                 port.c_str(), basePort.c_str(), serial.c_str(), message.c_str());
        char syslogLine[1024];
        snprintf(syslogLine, sizeof(syslogLine), "hba: %s, [%u-%u], %u, %u, %s, %s, %s, %s ",
                 timeText, evt.eventCategory, evt.eventId, evt.seqId, evt.eventSeverity,
                 serial.c_str(), basePort.c_str(), port.c_str(), message.c_str());

        log4cxx::LevelPtr level = levelForSeverity(evt.eventSeverity);
        if (loggerEVT->isEnabledFor(level))
            loggerEVT->log(level, std::string(logLine));
        if (isSyslogOpen && loggerSyslog->isEnabledFor(level))
            loggerSyslog->log(level, std::string(syslogLine));
    } catch (const std::exception &e) {
        // A failure to log is reported and then swallowed; the event still counts as handled.
        char text[128];
        snprintf(text, sizeof(text), "Unable to send event to Syslog host. Exception=%s", e.what());
        LOG4CXX_ERROR(logger, std::string(text));
    }
    return true;
}

Json::Value AgentEventManager::getJsonFormatedEvent(int loc)
{
    // loc is used as it is, so it must be below maxEvents.
    const _adapterEventInfo &e = agentEventBuffer->adapterEventList[loc];
    Json::Value event;
    event["seqId"] = e.seqId;
    event["eventCategory"] = e.eventCategory;
    event["eventID"] = e.eventId;
    event["eventSeverity"] = e.eventSeverity;
    char timeText[32];
    snprintf(timeText, sizeof(timeText), "%ld", static_cast<long>(e.eventTime));
    event["eventTime"] = timeText;
    event["nodeWwn"] = agtFieldText(e.nodeWWN);
    event["portWwn"] = agtFieldText(e.portWWN);
    event["basePortWwn"] = agtFieldText(e.basePortWWN);
    event["adapterSerialNum"] = agtFieldText(e.adapterSerialNum);
    event["eventData"] = agtFieldText(e.eventData);
    // The field is 256 wide and may be full, but the client gets at most 255 characters.
    event["eventMsg"] = agtFieldText(e.eventMsg).substr(0, 255);
    return event;
}

Json::Value AgentEventManager::adapter_getEvents(uint32_t seqId)
{
    Json::Value events;
    LOG4CXX_TRACE(logger, "hba_getEvents invoked. seqId = " << seqId);
    if (agentEventBuffer == nullptr) {
        LOG4CXX_TRACE(logger, "Returned error since agentEventBuffer is NULL");
        return events;
    }
    ScopedLock lock(agtEvtBufferMutex);
    _adapterEventBuffer *ring = agentEventBuffer;
    // nextseqIndex is the id the next event will get, so a reader asking for it is up to date and
    // gets null. On an empty ring a request for 0 passes this test and ends at the search below,
    // which finds nothing.
    if (seqId >= ring->nextseqIndex) {
        LOG4CXX_TRACE(logger, "Returned error since  nextseqIndex = "
                                  << ring->nextseqIndex << ", is lessthan seqId = " << seqId);
        return events;
    }
    if (seqId == 0) {
        LOG4CXX_TRACE(logger, "Setting seqId to 1 from 0 ");
        seqId = 1;
    }
    // A reader behind the ring (its next event was overwritten) gets what is
    // still stored, from the oldest: the ids show the gap, and the reader is
    // never stuck on an id that no longer exists.
    const uint32_t oldest =
        ring->nextseqIndex > ring->maxEvents ? ring->nextseqIndex - ring->maxEvents : 1;
    // With nextseqIndex 2501 and 2000 slots the ring holds ids 501 to 2500, so a request for 100
    // starts at 501.
    if (seqId < oldest) {
        LOG4CXX_TRACE(logger, "Sequence " << seqId << " was overwritten; starting from the oldest "
                                          << oldest);
        seqId = oldest;
    }
    uint32_t i = 0;
    while (i < ring->maxEvents && ring->adapterEventList[i].seqId != seqId)
        i++;
    if (i == ring->maxEvents) {
        LOG4CXX_TRACE(logger, "Couldnt find the sequence in the event buffer.");
        return events;
    }
    LOG4CXX_TRACE(logger, "Found the starting seq in eventBuffer at index i=" << i);
    uint32_t j;
    uint32_t count;
    // In a full ring the write index is the slot of the oldest event, and the loop below would
    // stop there at once, so that event is added first. With nextseqIndex 2501, id 501 is in slot
    // 500, which is also writeIndex: slot 500 is added here, then 501 to 1999 and 0 to 499 follow.
    if (i == ring->writeIndex) {
        LOG4CXX_TRACE(logger, "Inside if (i == agentEventBuffer->writeIndex)");
        events.append(getJsonFormatedEvent(static_cast<int>(i)));
        j = (i + 1 == ring->maxEvents) ? 0 : i + 1;
        count = 1;
    } else {
        LOG4CXX_TRACE(logger, "Inside else of if (i == agentEventBuffer->writeIndex)");
        j = i;
        count = 0;
    }
    uint32_t start = j;
    // Runs up to the newest event, across the wrap if needed. With writeIndex 500, id 2400 is in
    // slot 399, so slots 399 to 499 give 101 events.
    while (j != ring->writeIndex) {
        events.append(getJsonFormatedEvent(static_cast<int>(j)));
        j = (j + 1 == ring->maxEvents) ? 0 : j + 1;
        count++;
    }
    LOG4CXX_TRACE(logger, "Start loc = " << start << " number of Event copied = " << count);
    return events;
}

Json::Value AgentEventManager::adapter_getEvents_timeStamp(uint32_t timeStamp)
{
    Json::Value events;
    if (agentEventBuffer == nullptr) {
        LOG4CXX_TRACE(logger, "Returned error since agentEventBuffer");
        return events;
    }
    ScopedLock lock(agtEvtBufferMutex);
    _adapterEventBuffer *ring = agentEventBuffer;
    const uint32_t max = ring->maxEvents;
    // Times are stored signed but compared as unsigned, to match the type of timeStamp.
    auto timeAt = [ring](uint32_t slot) {
        return static_cast<uint32_t>(ring->adapterEventList[slot].eventTime);
    };

    // A time in the write slot means the ring has wrapped and that slot holds the oldest event.
    // Otherwise the oldest is in slot 0.
    uint32_t current = timeAt(ring->writeIndex) != 0 ? ring->writeIndex : 0;
    uint32_t prev = current;
    bool hit = false;
    for (uint32_t probe = 0; probe < max / 100 + 1; probe++) {
        prev = current;
        current = (current + 100) % max;
        if (timeAt(prev) >= timeStamp || timeAt(current) >= timeStamp || timeAt(current) == 0) {
            hit = true;
            break;
        }
    }
    if (!hit) {
        LOG4CXX_TRACE(logger, "Returned error didnt find range where "
                                  << static_cast<int>(timeStamp) << " falls in event buffer.");
        return events;
    }

    bool found = false;
    uint32_t start = prev;
    // Goes slot by slot from prev, across the wrap, to the first time that is not below timeStamp.
    // n limits it to one full turn, and an unused slot ends it sooner.
    for (uint32_t n = 0, slot = prev; n < max; n++, slot = (slot + 1) % max) {
        if (timeAt(slot) == 0)
            break;
        if (timeAt(slot) >= timeStamp) {
            start = slot;
            found = true;
            break;
        }
    }
    if (!found) {
        LOG4CXX_TRACE(logger, "Returned error. No events after the time stamp "
                                  << static_cast<int>(timeStamp) << ".");
        return events;
    }

    uint32_t slot = start;
    uint32_t copied = 0;
    // The body runs before the test because start may be the write slot itself. In a full ring
    // with both at 500, all 2000 events are copied, where a test up front would copy none.
    do {
        events.append(getJsonFormatedEvent(static_cast<int>(slot)));
        slot = (slot + 1) % max;
        copied++;
    } while (slot != ring->writeIndex && copied < max);
    LOG4CXX_TRACE(logger, "Copy events startLoc = " << start << "  endLoc loc=" << slot);
    return events;
}

void agentHandleEvent(const char *eventDetails)
{
    // A std::string cannot be built from a null pointer. The callback returns nothing, so the
    // result of processEvent is dropped.
    if (eventDetails == nullptr)
        return;
    std::string text(eventDetails);
    AgentEventManager::instance()->processEvent(text);
}
