/*
 * Ties the RPC method table, the event buffer and the agent library together at start, and carries
 * the library's log lines into log4cxx. registerMethods calls the library through the lib*
 * function pointers, so setupDLLEntryPoints has to run first or those calls only reach stubs. From
 * then on the library calls back through logLevelOn and logMsg, which share one logger and one
 * level mapping.
 */
#include "MethodRegistration.h"

#include <cstdio>
#include <cstring>
#include <string>

#include <log4cxx/logger.h>

#include "AgentEventManager.h"
#include "CredentialManager.h"
#include "DiscoveryMethods.h"
#include "JsonRpcManager.h"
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
    // The level is the index: 3 gives WARN, while 0, 6 or -1 gives TRACE instead of reading
    // outside the table.
    return level >= 1 && level <= 5 ? levels[level] : levels[0];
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
        // snprintf returns the length it wanted to write: for a 40-character prefix n is 40 and
        // becomes 31, so the append below stays inside the buffer. A negative result counts as no
        // prefix.
        n = n < 0 ? 0 : n < static_cast<int>(sizeof(prefix)) ? n : sizeof(prefix) - 1;
        std::string text;
        text.reserve(static_cast<size_t>(n) + (msg != nullptr ? strlen(msg) : 0));
        text.append(prefix, static_cast<size_t>(n));
        if (msg != nullptr)
            text += msg;
        // The level was asked just now: the line goes straight to the appenders.
        qvtjLogger->forcedLog(logLevel, text, log4cxx::spi::LocationInfo::getLocationUnavailable());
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

    // Both log callbacks go in before the library is initialised, so lines it logs while
    // initialising can already reach the logger.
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
