#include "MethodRegistration.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include <log4cxx/helpers/transcoder.h>
#include <log4cxx/logger.h>
#include <log4cxx/spi/loggingevent.h>

#include "AgentEventManager.h"
#include "CredentialManager.h"
#include "DiscoveryMethods.h"
#include "JsonRpcManager.h"
#include "LineCombiner.h"
#include "QvtjRoutines.h"

namespace {

log4cxx::LoggerPtr qvtjLogger = log4cxx::Logger::getLogger("Qvtj");

// The level of a library level number; the levels are looked up once.
const log4cxx::LevelPtr &levelFor(int level)
{
    static const log4cxx::LevelPtr levels[] = {
        log4cxx::Level::getTrace(), log4cxx::Level::getDebug(), log4cxx::Level::getInfo(),
        log4cxx::Level::getWarn(),  log4cxx::Level::getError(), log4cxx::Level::getFatal(),
    };
    return level >= 1 && level <= 5 ? levels[level] : levels[0];
}

// The library's lines reach the appenders through one writer at a time: a
// request thread that finds the appenders busy leaves its line to the thread
// writing (see LineCombiner.h) instead of sleeping on the appenders' locks.
// Each line is made in its own thread, so its time, thread name and context
// are those of the call. Never destroyed: library threads may log until exit.
LineCombiner<log4cxx::spi::LoggingEventPtr> &libraryLines()
{
    static auto *lines =
        new LineCombiner<log4cxx::spi::LoggingEventPtr>([](log4cxx::spi::LoggingEventPtr &event) {
            try {
                log4cxx::helpers::Pool pool;
                qvtjLogger->callAppenders(event, pool);
            } catch (...) {
                // An appender that fails loses its line, as forcedLog would.
            }
        });
    return *lines;
}

}  // namespace

void logMsg(int level, const char *file, int line, const char *msg)
{
    try {
        const log4cxx::LevelPtr &logLevel = levelFor(level);
        if (!qvtjLogger->isEnabledFor(logLevel))
            return;
        char prefix[32];
        int n = snprintf(prefix, sizeof(prefix), "%s:%d ", file != nullptr ? file : "", line);
        n = n < 0 ? 0 : n < static_cast<int>(sizeof(prefix)) ? n : sizeof(prefix) - 1;
        std::string text;
        text.reserve(static_cast<size_t>(n) + (msg != nullptr ? strlen(msg) : 0));
        text.append(prefix, static_cast<size_t>(n));
        if (msg != nullptr)
            text += msg;
        // The level was asked just now: the line goes to the appenders as
        // forcedLog would send it.
        LOG4CXX_DECODE_CHAR(message, text);
        auto event = std::make_shared<log4cxx::spi::LoggingEvent>(
            qvtjLogger->getName(), logLevel, message,
            log4cxx::spi::LocationInfo::getLocationUnavailable());
        event->getMDCCopy();  // the calling thread's context, whoever writes the line
        libraryLines().submit(std::move(event));
    } catch (...) {
        // The library's threads must never see an exception from logging.
    }
}

int logLevelOn(int level)
{
    try {
        return qvtjLogger->isEnabledFor(levelFor(level)) ? 1 : 0;
    } catch (...) {
        return 1;  // when in doubt the line is made, and logMsg decides
    }
}

void MethodRegistration::registerMethods()
{
    DiscoveryMethods::registerMethods(JsonRpcManager::instance());
    JsonRpcManager::registerMethod("os.version", VersionMethod::execute);
    JsonRpcManager::registerMethod("system.describe", SystemDescription::execute);
    JsonRpcManager::registerMethod("system.changePassword", CredentialManager::changePassword);

    AgentEventManager::instance()->initEventBuffer();

    libRegisterLogLevelCb(logLevelOn);
    libRegisterLogMsgCb(logMsg);
    Json::Value init;
    init["appId"] = 1;
    libInitHbaLib(init);
    libInitAgentPart(Json::Value());
    libRegisterEventProcessingCb(agentHandleEvent);
    Json::Value events;
    events["dropOldEvents"] = false;
    libRegisterForEvents(events);
    libUpdateStopAgentServerFn(agentStopServer);
}
