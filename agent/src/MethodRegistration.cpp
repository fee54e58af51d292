#include "MethodRegistration.h"

#include <cstdio>
#include <string>

#include <log4cxx/logger.h>

#include "AgentEventManager.h"
#include "CredentialManager.h"
#include "DiscoveryMethods.h"
#include "JsonRpcManager.h"
#include "QvtjRoutines.h"

namespace {

log4cxx::LoggerPtr qvtjLogger = log4cxx::Logger::getLogger("Qvtj");

log4cxx::LevelPtr levelFor(int level)
{
    switch (level) {
    case 1:
        return log4cxx::Level::getDebug();
    case 2:
        return log4cxx::Level::getInfo();
    case 3:
        return log4cxx::Level::getWarn();
    case 4:
        return log4cxx::Level::getError();
    case 5:
        return log4cxx::Level::getFatal();
    default:
        return log4cxx::Level::getTrace();
    }
}

}  // namespace

void logMsg(int level, const char *file, int line, const char *msg)
{
    try {
        log4cxx::LevelPtr logLevel = levelFor(level);
        if (!qvtjLogger->isEnabledFor(logLevel))
            return;
        char prefix[32];
        snprintf(prefix, sizeof(prefix), "%s:%d ", file != nullptr ? file : "", line);
        std::string text(prefix);
        if (msg != nullptr)
            text += msg;
        qvtjLogger->log(logLevel, text);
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
