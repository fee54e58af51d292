// The console methods that the daemon answers from its own services instead
// of the agent library: the event log readers, the agent password change with
// proof of the old password, and the syslog targets.
#include "AgentEventManager.h"
#include "AgentLoggerManager.h"
#include "CredentialManager.h"
#include "DiscoveryMethods.h"
#include "HbaAgentError.h"
#include "RpcParams.h"

void DiscoveryMethods::getEventLog(const Json::Value &request, Json::Value &response)
{
    RpcParams::checkCount(request, 1, __func__);
    unsigned seqId = RpcParams::toUInt(RpcParams::element(request, 0));
    response = AgentEventManager::instance()->adapter_getEvents(seqId);
}

void DiscoveryMethods::getEventLogByTimestamp(const Json::Value &request, Json::Value &response)
{
    RpcParams::checkCount(request, 1, __func__);
    unsigned timeStamp = RpcParams::toUInt(RpcParams::element(request, 0));
    response = AgentEventManager::instance()->adapter_getEvents_timeStamp(timeStamp);
}

void DiscoveryMethods::changeAgentPassword(const Json::Value &request, Json::Value &)
{
    RpcParams::checkCount(request, 3, __func__);
    std::string user = RpcParams::toText(RpcParams::element(request, 0));
    std::string oldPassword = RpcParams::toText(RpcParams::element(request, 1));
    std::string newPassword = CredentialManager::requirePassword(RpcParams::element(request, 2));
    if (!CredentialManager(kAgentPasswordFile).authenticate(user, oldPassword))
        throw ErrorAgentAuth();
    CredentialManager::storePassword(user, newPassword, nullptr);
}

void DiscoveryMethods::getSyslogHostNames(const Json::Value &request, Json::Value &response)
{
    RpcParams::checkCount(request, 0, __func__);
    response = AgentLoggerManager::getSyslogHostNames();
}

void DiscoveryMethods::setSyslogHostNames(const Json::Value &request, Json::Value &response)
{
    RpcParams::checkCount(request, 1, __func__);
    Json::Value named;
    named["hostNames"] = RpcParams::requireArray(RpcParams::element(request, 0));
    response = AgentLoggerManager::setSyslogHostNames(named);
}
