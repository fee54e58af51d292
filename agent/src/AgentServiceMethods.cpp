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
    const unsigned seqId = RpcParams::build(request, __func__)["seqId"].asUInt();
    response = AgentEventManager::instance()->adapter_getEvents(seqId);
}

void DiscoveryMethods::getEventLogByTimestamp(const Json::Value &request, Json::Value &response)
{
    const unsigned timeStamp = RpcParams::build(request, __func__)["timeStamp"].asUInt();
    response = AgentEventManager::instance()->adapter_getEvents_timeStamp(timeStamp);
}

void DiscoveryMethods::changeAgentPassword(const Json::Value &request, Json::Value &)
{
    const Json::Value named = RpcParams::build(request, __func__);
    const std::string user = named["user"].asString();
    const std::string oldPassword = named["oldPassword"].asString();
    const std::string newPassword =
        CredentialManager::requirePassword(RpcParams::element(request, 2));
    if (!CredentialManager(kAgentPasswordFile).authenticate(user, oldPassword))
        throw ErrorAgentAuth();
    CredentialManager::storePassword(user, newPassword, nullptr);
}

void DiscoveryMethods::getSyslogHostNames(const Json::Value &request, Json::Value &response)
{
    RpcParams::checkCount(request, __func__);
    response = AgentLoggerManager::getSyslogHostNames();
}

void DiscoveryMethods::setSyslogHostNames(const Json::Value &request, Json::Value &response)
{
    response = AgentLoggerManager::setSyslogHostNames(RpcParams::build(request, __func__));
}
