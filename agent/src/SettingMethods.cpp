// vNIC, PCI-function, Ethernet, FCoE and trunking settings, and the FCP-IM
// module statistics.

#include "DiscoveryMethods.h"

#include "QvtjRoutines.h"
#include "RpcParams.h"

namespace {
typedef RpcParams P;
}  // namespace

void DiscoveryMethods::createVnic(const Json::Value &request, Json::Value &response)
{
    response = libCreatevNIC(P::build(request, __func__));
}

void DiscoveryMethods::deleteVnics(const Json::Value &request, Json::Value &response)
{
    response = libDeletevNICs(P::build(request, __func__));
}

void DiscoveryMethods::modifyVnic(const Json::Value &request, Json::Value &response)
{
    response = libModifyvNIC(P::build(request, __func__));
}

void DiscoveryMethods::setPciFnType(const Json::Value &request, Json::Value &response)
{
    response = libSetPciFnType(P::build(request, __func__));
}

void DiscoveryMethods::setPciFnStatus(const Json::Value &request, Json::Value &response)
{
    response = libSetPciFnStatus(P::build(request, __func__));
}

void DiscoveryMethods::setEthPort(const Json::Value &request, Json::Value &response)
{
    response = libSetEthPort(P::build(request, __func__));
}

void DiscoveryMethods::getDynamicFcpimModStatistics(const Json::Value &request,
                                                    Json::Value &response)
{
    response = libGetDynamicFcpimModStatistics(P::build(request, __func__));
}

void DiscoveryMethods::resetStatisticsForFcpimMod(const Json::Value &request, Json::Value &response)
{
    response = libResetStatisticsForFcpimMod(P::build(request, __func__));
}

void DiscoveryMethods::setFcoePort(const Json::Value &request, Json::Value &response)
{
    response = libSetFcoeByPort(P::build(request, __func__));
}

// Trunking changes only for a value that says on or off: a missing, null or
// empty value is refused (error 50) instead of switching trunking off.
void DiscoveryMethods::setFCTrunkingState(const Json::Value &request, Json::Value &response)
{
    response = libSetFcTrunkingState(P::build(request, __func__));
}
