// Port, adapter, PCI-function, Ethernet, FCoE, LLDP and CEE data methods.

#include "DiscoveryMethods.h"

#include "QvtjRoutines.h"
#include "RpcParams.h"

namespace {
typedef RpcParams P;
}  // namespace

// __func__ is the bare method name, here "getBootOverSanByPort", and build finds the handler's row
// by it, so a method that uses it and its row must be renamed together. A wrong parameter count
// throws before the library is called and leaves response as it was.
void DiscoveryMethods::getBootOverSanByPort(const Json::Value &request, Json::Value &response)
{
    response = libGetBootOverSanByPort(P::build(request, __func__));
}

void DiscoveryMethods::getAdvPortDataByPort(const Json::Value &request, Json::Value &response)
{
    response = libGetAdvPortDataByPort(P::build(request, __func__));
}

void DiscoveryMethods::getAdvAdapterData(const Json::Value &request, Json::Value &response)
{
    response = libGetAdvAdapterData(P::build(request, __func__));
}

void DiscoveryMethods::getAllPCIFunctions(const Json::Value &request, Json::Value &response)
{
    response = libGetAdapterPciFnData(P::build(request, __func__));
}

void DiscoveryMethods::getFcoeByPort(const Json::Value &request, Json::Value &response)
{
    response = libGetFcoeByPort(P::build(request, __func__));
}

// Makes the same library call as getFcoeByPort but appends the result, so a null response becomes
// the one-element array [result] instead of the bare result.
void DiscoveryMethods::getAllFcoeByPort(const Json::Value &request, Json::Value &response)
{
    response.append(libGetFcoeByPort(P::build(request, __func__)));
}

// Shares libGetEthPortByEthMac with getCompleteEthByEthMac; the requests can differ only through
// the row that each method's name selects.
void DiscoveryMethods::getCompleteEthByPort(const Json::Value &request, Json::Value &response)
{
    response = libGetEthPortByEthMac(P::build(request, __func__));
}

void DiscoveryMethods::getCompleteEthByEthMac(const Json::Value &request, Json::Value &response)
{
    response = libGetEthPortByEthMac(P::build(request, __func__));
}

void DiscoveryMethods::getAllEthByPort(const Json::Value &request, Json::Value &response)
{
    response = libGetAllEthPortByEthMac(P::build(request, __func__));
}

void DiscoveryMethods::getLldp(const Json::Value &request, Json::Value &response)
{
    response = libGetLldp(P::build(request, __func__));
}

void DiscoveryMethods::getCee(const Json::Value &request, Json::Value &response)
{
    response = libGetCee(P::build(request, __func__));
}

void DiscoveryMethods::getDriverUpdateStatusLog(const Json::Value &request, Json::Value &response)
{
    // The request goes on as it came: no row lookup, no count check and no conversion to named
    // members.
    response = libGetDriverUpdateStatus(request);
}
