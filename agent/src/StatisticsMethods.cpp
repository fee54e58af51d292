// FC, firmware, trunking, Ethernet, FCoE, vHBA and vNIC statistics and the
// IO data gathered at a port, remote port or LUN.

#include "DiscoveryMethods.h"

#include "QvtjRoutines.h"
#include "RpcParams.h"

namespace {

// The alias shortens the build and withFabric calls below and is visible in this source only.
typedef RpcParams P;
}  // namespace

// __func__ is the bare method name, here "getPortStatistics", and build uses it to find the row of
// ConsoleMethods.def that gives the number of positions, their keys and their kinds. Renaming a
// handler therefore needs the same change in its row, letter for letter.
void DiscoveryMethods::getPortStatistics(const Json::Value &request, Json::Value &response)
{
    // build throws before the library is called, on a wrong count (51) or a value that cannot be
    // converted, so the library never gets a half-made request and response keeps what it held.
    response = libGetPortStatistics(P::build(request, __func__));
}

void DiscoveryMethods::getDynamicQosStatistics(const Json::Value &request, Json::Value &response)
{
    response = libGetDynamicQosStatistics(P::build(request, __func__));
}

void DiscoveryMethods::getDynamicPortStatistics(const Json::Value &request, Json::Value &response)
{
    // A null request counts as 0 parameters, so a row with positions refuses it with error 51. A
    // null inside the array does count as a position: it becomes 0 for an Int and "" for a Text.
    response = libGetDynamicPortStatistics(P::build(request, __func__));
}

void DiscoveryMethods::getDynamicRPortStatistics(const Json::Value &request, Json::Value &response)
{
    // withFabric runs on the finished request, so its "vfId" of 0 replaces any value a position
    // may have stored under that key. Calling the library with build's result alone would drop
    // that guarantee.
    response = libGetDynamicRPortStatistics(P::withFabric(P::build(request, __func__)));
}

void DiscoveryMethods::getDynamicVportStatistics(const Json::Value &request, Json::Value &response)
{
    // The handler spells Vport and the library routine VPort; the row is looked up by the
    // handler's spelling, since __func__ names the enclosing method.
    response = libGetDynamicVPortStatistics(P::withFabric(P::build(request, __func__)));
}

void DiscoveryMethods::getDynamicLogicalPortStatistics(const Json::Value &request,
                                                       Json::Value &response)
{
    response = libGetDynamicLogicalPortStatistics(P::withFabric(P::build(request, __func__)));
}

void DiscoveryMethods::getDynamicFcpimStatistics(const Json::Value &request, Json::Value &response)
{
    response = libGetDynamicFcpimStatistics(P::withFabric(P::build(request, __func__)));
}

void DiscoveryMethods::getDynamicFabricStatistics(const Json::Value &request, Json::Value &response)
{
    // The key is given here because this request carries the fabric as "vfID", not the default
    // "vfId". JSON member names are case-sensitive, so with the default the 0 would land in a
    // different member.
    response = libGetDynamicFabricStatistics(P::withFabric(P::build(request, __func__), "vfID"));
}

void DiscoveryMethods::getDynamicPortAuthStatistics(const Json::Value &request,
                                                    Json::Value &response)
{
    // No fabric member is added here, so the request holds only the keys its row names.
    response = libGetDynamicPortAuthStatistics(P::build(request, __func__));
}

void DiscoveryMethods::getDynamicIocStatistics(const Json::Value &request, Json::Value &response)
{
    response = libGetDynamicIocStatistics(P::build(request, __func__));
}

void DiscoveryMethods::resetStatisticsForQos(const Json::Value &request, Json::Value &response)
{
    // A reset takes the same path as a read: its parameters are counted and converted first, so a
    // malformed call throws before anything is reset.
    response = libResetStatisticsForQos(P::build(request, __func__));
}

// Firmware and trunking statistics.

void DiscoveryMethods::getDynamicFirmwareStatistics(const Json::Value &request,
                                                    Json::Value &response)
{
    response = libGetDynamicFirmwareStatistics(P::build(request, __func__));
}

void DiscoveryMethods::getDynamicTrunkingStatistics(const Json::Value &request,
                                                    Json::Value &response)
{
    response = libGetDynamicTrunkingStatistics(P::build(request, __func__));
}

void DiscoveryMethods::resetFirmwareStatistics(const Json::Value &request, Json::Value &response)
{
    // The library's result replaces the whole of response, so members set there earlier do not
    // survive.
    response = libResetFirmwareStatistics(P::build(request, __func__));
}

void DiscoveryMethods::resetTrunkingStatistics(const Json::Value &request, Json::Value &response)
{
    response = libResetTrunkingStatistics(P::build(request, __func__));
}

// Ethernet, FCoE, LLDP, vHBA and vNIC statistics.

void DiscoveryMethods::getDynamicFcoeStatistics(const Json::Value &request, Json::Value &response)
{
    response = libGetDynamicFcoeStatistics(P::build(request, __func__));
}

void DiscoveryMethods::getDynamicEthernetPortStatistics(const Json::Value &request,
                                                        Json::Value &response)
{
    response = libGetDynamicEthernetPortStatistics(P::build(request, __func__));
}

void DiscoveryMethods::getDynamicIOCEthernetStatistics(const Json::Value &request,
                                                       Json::Value &response)
{
    response = libGetDynamicIOCEthernetStatistics(P::build(request, __func__));
}

void DiscoveryMethods::getDynamicLldpStatistics(const Json::Value &request, Json::Value &response)
{
    response = libGetDynamicLldpStatistics(P::build(request, __func__));
}

void DiscoveryMethods::resetLldpStatistics(const Json::Value &request, Json::Value &response)
{
    response = libResetLldpStatistics(P::build(request, __func__));
}

void DiscoveryMethods::resetEthernetPortStatistics(const Json::Value &request,
                                                   Json::Value &response)
{
    // Surplus parameters are refused too, not ignored: three values for a row of two positions
    // give error 51, and no reset is requested.
    response = libResetEthernetPortStatistics(P::build(request, __func__));
}

void DiscoveryMethods::resetIOCEthernetStatistics(const Json::Value &request, Json::Value &response)
{
    response = libResetIOCEthernetStatistics(P::build(request, __func__));
}

void DiscoveryMethods::resetFcoeStatistics(const Json::Value &request, Json::Value &response)
{
    response = libResetFcoeStatistics(P::build(request, __func__));
}

void DiscoveryMethods::getDynamicvHBAStatistics(const Json::Value &request, Json::Value &response)
{
    response = libGetDynamicvHBAStatistics(P::build(request, __func__));
}

void DiscoveryMethods::resetvHBAStatistics(const Json::Value &request, Json::Value &response)
{
    response = libResetvHBAStatistics(P::build(request, __func__));
}

void DiscoveryMethods::getDynamicvNICStatistics(const Json::Value &request, Json::Value &response)
{
    response = libGetDynamicvNICStatistics(P::build(request, __func__));
}

void DiscoveryMethods::getDynamicvNICStatisticsForGraph(const Json::Value &request,
                                                        Json::Value &response)
{
    // This handler has its own name and so its own row; changing the positions of
    // getDynamicvNICStatistics does not change what is accepted here.
    response = libGetDynamicvNICStatisticsForGraph(P::build(request, __func__));
}

void DiscoveryMethods::resetvNICStatistics(const Json::Value &request, Json::Value &response)
{
    response = libResetvNICStatistics(P::build(request, __func__));
}

// IO data at the four levels; the remote-port level answers for the FCP-IM
// IO statistics too.

void DiscoveryMethods::getDynamicFcpimIOPStatistics(const Json::Value &request,
                                                    Json::Value &response)
{
    // The row is found under IOP, as the handler spells it, though the library routine has Iop.
    response = libGetDynamicFcpimIopStatistics(P::withFabric(P::build(request, __func__)));
}

void DiscoveryMethods::getDynamicAdvancedIoDataAtPPort(const Json::Value &request,
                                                       Json::Value &response)
{
    response = libGetDynamicAdvancedIoDataAtPPort(P::withFabric(P::build(request, __func__)));
}

void DiscoveryMethods::getDynamicAdvancedIoDataAtLPort(const Json::Value &request,
                                                       Json::Value &response)
{
    response = libGetDynamicAdvancedIoDataAtLPort(P::withFabric(P::build(request, __func__)));
}

void DiscoveryMethods::getDynamicAdvancedIoDataAtRPort(const Json::Value &request,
                                                       Json::Value &response)
{
    response = libGetDynamicAdvancedIoDataAtRPort(P::withFabric(P::build(request, __func__)));
}

void DiscoveryMethods::getDynamicAdvancedIoDataAtLun(const Json::Value &request,
                                                     Json::Value &response)
{
    // withFabric takes its argument by value and works on the object build returned, so the
    // caller's positional parameters stay as they were.
    response = libGetDynamicAdvancedIoDataAtLun(P::withFabric(P::build(request, __func__)));
}
