// Statistics resets, adapter state and mode, server time and virtual ports.

#include "DiscoveryMethods.h"

#include "HbaAgentError.h"
#include "QvtjRoutines.h"
#include "RpcParams.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace {

typedef RpcParams P;
}  // namespace

void DiscoveryMethods::getServerTime(const Json::Value &request, Json::Value &response)
{
    response = libGetServerTime(request);
}

void DiscoveryMethods::createVPort(const Json::Value &request, Json::Value &response)
{
    response = libCreateVport(P::withFabric(P::build(request, __func__)));
}

void DiscoveryMethods::deleteVPort(const Json::Value &request, Json::Value &response)
{
    response = libDeleteVport(P::withFabric(P::build(request, __func__)));
}

void DiscoveryMethods::resetStatisticsForPortAuth(const Json::Value &request, Json::Value &response)
{
    response = libResetStatisticsForPortAuth(P::build(request, __func__));
}

// Resets every listed port and answers the per-port outcomes as an array.
// Every element is converted before the first reset, so a bad element resets
// nothing.
void DiscoveryMethods::resetStatisticsForPorts(const Json::Value &request, Json::Value &response)
{
    const Json::Value list = P::build(request, __func__)["ports"];
    std::vector<std::string> ports;
    for (const Json::Value &port : list)
        ports.push_back(P::toText(port));

    size_t failures = 0;
    Json::Value one;
    for (const std::string &port : ports) {
        one["indexStr"] = port;
        try {
            response.append(libResetStatisticsForPort(one));
        } catch (HbaAgentError &) {
            ++failures;
        }
    }
    if (failures == ports.size())
        throw std::runtime_error("Couldnt reset any of the port statistics");
}

void DiscoveryMethods::resetStatisticsForPort(const Json::Value &request, Json::Value &response)
{
    response = libResetStatisticsForPort(P::build(request, __func__));
}

void DiscoveryMethods::resetStatisticsForLPort(const Json::Value &request, Json::Value &response)
{
    response = libResetStatisticsForLPort(P::withFabric(P::build(request, __func__)));
}

void DiscoveryMethods::resetStatisticsForVPort(const Json::Value &request, Json::Value &response)
{
    response = libResetStatisticsForVPort(P::withFabric(P::build(request, __func__)));
}

void DiscoveryMethods::resetStatisticsForRPort(const Json::Value &request, Json::Value &response)
{
    response = libResetStatisticsForRPort(P::withFabric(P::build(request, __func__)));
}

void DiscoveryMethods::resetStatisticsForFcpim(const Json::Value &request, Json::Value &response)
{
    response = libResetStatisticsForFcpim(P::withFabric(P::build(request, __func__)));
}

// The adapter changes state only for a value that says enable or disable: a
// missing, null or empty value is refused (error 50) instead of disabling it.
void DiscoveryMethods::setHbaStatus(const Json::Value &request, Json::Value &response)
{
    response = libSetAdapterState(P::build(request, __func__));
}

void DiscoveryMethods::setAdapterMode(const Json::Value &request, Json::Value &response)
{
    response = libSetAdapterMode(P::build(request, __func__));
}

void DiscoveryMethods::resetStatisticsForIoc(const Json::Value &request, Json::Value &response)
{
    response = libResetStatisticsForIoc(P::build(request, __func__));
}

void DiscoveryMethods::resetStatisticsForFabric(const Json::Value &request, Json::Value &response)
{
    response = libResetStatisticsForFabric(P::withFabric(P::build(request, __func__)));
}
