// JSON entry points of the Ethernet side of converged and NIC ports: vNICs
// and their counters, the Ethernet port data and settings, the Ethernet port
// and IOC Ethernet counters, and the class and state of PCI functions.
//
// Each takes one request object and returns its result, or the error object
// {"error": {"name", "code", "message"}} alone. Nothing throws out of them: a
// request member of the wrong JSON type answers ErrorBadValue (50). A "mac"
// that validateMAC refuses answers ErrorBadMac (56) before any adapter call;
// a lower-case MAC passes the check but names nothing.
#ifndef AGENT_LIB_CNAETHPORT_H
#define AGENT_LIB_CNAETHPORT_H

#include <json/json.h>

#include "AgtLibExport.h"

AGT_JSON_ENTRY_POINTS_BEGIN
// {"mac", "minBandwidth", "maxBandwidth" (Mbps)} -> {"status": 0};
// ErrorCreatevNIC (2703) with the failure in brackets; ErrorBadValue when a
// bandwidth does not fit the driver's 16 bits.
Json::Value createvNIC(const Json::Value &request);
// {"mac", "pciFunctionIndices": [PCI function strings]} -> {"status": 0};
// deletes in order and stops at the first bad entry or failure with
// ErrorDeletevNICs (2704). What was deleted stays deleted.
Json::Value deletevNICs(const Json::Value &request);
// {"mac", "vNICs": [{"pcifnNumber", "minBandwidth", "maxBandwidth"}]} ->
// {"status": 0}; stops at the first failure: ErrorBadJsonObject (55),
// ErrorBadValue (50) or ErrorModifyvNIC (2705). Bandwidths are checked for
// every element before any change.
Json::Value modifyvNIC(const Json::Value &request);

// {"mac"} -> the IOC rows, then the vNIC rows; ErrorFetchvNICStats (2701).
Json::Value getDynamicvNICStatistics(const Json::Value &request);
// {"mac"} -> the six graph rows; ErrorFetchvNICStats (2701).
Json::Value getDynamicvNICStatisticsForGraph(const Json::Value &request);
// {"mac"} -> {"status": 0}; ErrorResetvNICStats (2702) with the failure in
// brackets.
Json::Value resetvNICStatistics(const Json::Value &request);

// {"mac": Ethernet MAC} -> {"ethData": {...}}; ErrorFetchEthPort (2203).
// A failed vNIC or PXE read only leaves out its keys.
Json::Value getEthPortByEthMac(const Json::Value &request);
// {"mac": any MAC of the port} -> one getEthPortByEthMac result per Ethernet
// function of the port, or null when the port has none.
Json::Value getAllEthPortByEthMac(const Json::Value &request);
// {"mac", "ethPort": {"ethLogLevel", "pxeData": {"pxeBootEnabled",
// "vlanId"}}, "propArray": [names to apply]} -> {"status": 0};
// ErrorBadJsonObject (55), ErrorBadValue (50) for a VLAN id outside
// 0..65535, ErrorSetEthPort (2202) with the failed steps in brackets.
Json::Value setEthPort(const Json::Value &request);

// {"mac"} -> counter rows / {"status": 0}.
Json::Value getDynamicEthernetPortStatistics(const Json::Value &request);
Json::Value resetEthernetPortStatistics(const Json::Value &request);
Json::Value getDynamicIOCEthernetStatistics(const Json::Value &request);
Json::Value resetIOCEthernetStatistics(const Json::Value &request);

// {"indexStr", "pciFnNumber", "type"} -> {"status": 0}; ErrorBadValue (50)
// for a missing member or a type that names no class, ErrorBadMac,
// ErrorBadWwn, ErrorModifyvNIC (2705).
Json::Value setPciFnType(const Json::Value &request);
// {"pciFunctions": [{"pciFunction", "pciFunctionEnable"}]} -> {"status": 0};
// ErrorBadJsonArray (54), ErrorBadValue (50), ErrorModifyvNIC (2705). Stops
// at the first failure; what changed stays changed.
Json::Value setPciFnStatus(const Json::Value &request);
AGT_JSON_ENTRY_POINTS_END

#endif
