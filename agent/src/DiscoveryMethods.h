#ifndef DISCOVERY_METHODS_H
#define DISCOVERY_METHODS_H

// The console's JSON-RPC methods ("discovery.", "configuration.", "event.",
// "diagnostics."). Every handler takes the call's "params" as `request` and
// fills the reply's "result" in `response`; failures are thrown (agent errors,
// conversion errors) or come back from the agent library inside the result.
// Handlers keep no state and run concurrently on the connection threads.
// A method's name is written only in the registration table; a handler names
// itself in its parameter-count warning with __func__, so no name is retyped.

#include <json/json.h>
#include <log4cxx/logger.h>

class JsonRpcManager;

class DiscoveryMethods {
public:
    // The "DiscoveryMethods" logger: the registration trace lines and the
    // parameter-count warning.
    static log4cxx::LoggerPtr logger;

    // Registers the 131 methods with the dispatcher in the console's order.
    static void registerMethods(JsonRpcManager &manager);

    // Host, adapters, ports, remote ports, LUNs, virtual ports, aliases and
    // port settings.
    static void getHost(const Json::Value &request, Json::Value &response);
    static void getHbaByWwn(const Json::Value &request, Json::Value &response);
    static void getAllHbasByHost(const Json::Value &request, Json::Value &response);
    static void getAllPortsByHba(const Json::Value &request, Json::Value &response);
    static void getPortByWwn(const Json::Value &request, Json::Value &response);
    static void getFcByFcWwn(const Json::Value &request, Json::Value &response);
    static void getAllFcByPort(const Json::Value &request, Json::Value &response);
    static void getPortAuthentication(const Json::Value &request, Json::Value &response);
    static void getAllRemotePorts(const Json::Value &request, Json::Value &response);
    static void getCompleteRemotePort(const Json::Value &request, Json::Value &response);
    static void getAllLunsByRemotePort(const Json::Value &request, Json::Value &response);
    static void getAllVPorts(const Json::Value &request, Json::Value &response);
    static void getVPort(const Json::Value &request, Json::Value &response);
    static void setAlias(const Json::Value &request, Json::Value &response);
    static void setAliases(const Json::Value &request, Json::Value &response);
    static void setPortByWwn(const Json::Value &request, Json::Value &response);
    static void setPortAuthentication(const Json::Value &request, Json::Value &response);
    static void setFcByFcWwn(const Json::Value &request, Json::Value &response);
    static void setFcoeByFcoeMac(const Json::Value &request, Json::Value &response);
    static void resetPortAuthentication(const Json::Value &request, Json::Value &response);

    // FC statistics.
    static void getPortStatistics(const Json::Value &request, Json::Value &response);
    static void getDynamicQosStatistics(const Json::Value &request, Json::Value &response);
    static void getDynamicPortStatistics(const Json::Value &request, Json::Value &response);
    static void getDynamicRPortStatistics(const Json::Value &request, Json::Value &response);
    static void getDynamicVportStatistics(const Json::Value &request, Json::Value &response);
    static void getDynamicLogicalPortStatistics(const Json::Value &request, Json::Value &response);
    static void getDynamicFcpimStatistics(const Json::Value &request, Json::Value &response);
    static void getDynamicFabricStatistics(const Json::Value &request, Json::Value &response);
    static void getDynamicPortAuthStatistics(const Json::Value &request, Json::Value &response);
    static void getDynamicIocStatistics(const Json::Value &request, Json::Value &response);
    static void resetStatisticsForQos(const Json::Value &request, Json::Value &response);

    // Diagnostics and optics.
    static void getOpticsPOM(const Json::Value &request, Json::Value &response);
    static void getOpticsSFP(const Json::Value &request, Json::Value &response);
    static void getRequestID(const Json::Value &request, Json::Value &response);
    static void startTests(const Json::Value &request, Json::Value &response);
    static void cancelTests(const Json::Value &request, Json::Value &response);
    static void getDiagnosticsResults(const Json::Value &request, Json::Value &response);
    static void doQuickTest(const Json::Value &request, Json::Value &response);
    static void doPOSTest(const Json::Value &request, Json::Value &response);
    static void doEchoTest(const Json::Value &request, Json::Value &response);
    static void doMemoryTest(const Json::Value &request, Json::Value &response);
    static void doPCILoopbackTest(const Json::Value &request, Json::Value &response);
    static void doLoopbackTest(const Json::Value &request, Json::Value &response);
    static void doLEDTest(const Json::Value &request, Json::Value &response);
    static void doFCPingTest(const Json::Value &request, Json::Value &response);
    static void doFCTraceRoute(const Json::Value &request, Json::Value &response);
    static void doEthLoopbackTest(const Json::Value &request, Json::Value &response);
    static void doQueueTest(const Json::Value &request, Json::Value &response);
    static void dPortEnable(const Json::Value &request, Json::Value &response);
    static void doDportTest(const Json::Value &request, Json::Value &response);
    static void getDPortTestResult(const Json::Value &request, Json::Value &response);

    // Port, adapter, PCI-function, Ethernet, FCoE, LLDP and CEE data.
    static void getBootOverSanByPort(const Json::Value &request, Json::Value &response);
    static void getAdvPortDataByPort(const Json::Value &request, Json::Value &response);
    static void getAdvAdapterData(const Json::Value &request, Json::Value &response);
    static void getAllPCIFunctions(const Json::Value &request, Json::Value &response);
    static void getFcoeByPort(const Json::Value &request, Json::Value &response);
    static void getAllFcoeByPort(const Json::Value &request, Json::Value &response);
    static void getCompleteEthByPort(const Json::Value &request, Json::Value &response);
    static void getCompleteEthByEthMac(const Json::Value &request, Json::Value &response);
    static void getAllEthByPort(const Json::Value &request, Json::Value &response);
    static void getLldp(const Json::Value &request, Json::Value &response);
    static void getCee(const Json::Value &request, Json::Value &response);
    static void getDriverUpdateStatusLog(const Json::Value &request, Json::Value &response);

    // Firmware and trunking statistics.
    static void getDynamicFirmwareStatistics(const Json::Value &request, Json::Value &response);
    static void getDynamicTrunkingStatistics(const Json::Value &request, Json::Value &response);
    static void resetFirmwareStatistics(const Json::Value &request, Json::Value &response);
    static void resetTrunkingStatistics(const Json::Value &request, Json::Value &response);

    // Ethernet, FCoE, vHBA and vNIC statistics and IO data.
    static void getDynamicFcoeStatistics(const Json::Value &request, Json::Value &response);
    static void getDynamicEthernetPortStatistics(const Json::Value &request, Json::Value &response);
    static void getDynamicIOCEthernetStatistics(const Json::Value &request, Json::Value &response);
    static void getDynamicLldpStatistics(const Json::Value &request, Json::Value &response);
    static void resetLldpStatistics(const Json::Value &request, Json::Value &response);
    static void resetEthernetPortStatistics(const Json::Value &request, Json::Value &response);
    static void resetIOCEthernetStatistics(const Json::Value &request, Json::Value &response);
    static void resetFcoeStatistics(const Json::Value &request, Json::Value &response);
    static void getDynamicvHBAStatistics(const Json::Value &request, Json::Value &response);
    static void resetvHBAStatistics(const Json::Value &request, Json::Value &response);
    static void getDynamicvNICStatistics(const Json::Value &request, Json::Value &response);
    static void getDynamicvNICStatisticsForGraph(const Json::Value &request, Json::Value &response);
    static void getDynamicFcpimIOPStatistics(const Json::Value &request, Json::Value &response);
    static void getDynamicAdvancedIoDataAtPPort(const Json::Value &request, Json::Value &response);
    static void getDynamicAdvancedIoDataAtLPort(const Json::Value &request, Json::Value &response);
    static void getDynamicAdvancedIoDataAtRPort(const Json::Value &request, Json::Value &response);
    static void getDynamicAdvancedIoDataAtLun(const Json::Value &request, Json::Value &response);
    static void resetvNICStatistics(const Json::Value &request, Json::Value &response);

    // vNIC, PCI-function, Ethernet, FCoE and trunking settings.
    static void createVnic(const Json::Value &request, Json::Value &response);
    static void deleteVnics(const Json::Value &request, Json::Value &response);
    static void modifyVnic(const Json::Value &request, Json::Value &response);
    static void setPciFnType(const Json::Value &request, Json::Value &response);
    static void setPciFnStatus(const Json::Value &request, Json::Value &response);
    static void setEthPort(const Json::Value &request, Json::Value &response);
    static void getDynamicFcpimModStatistics(const Json::Value &request, Json::Value &response);
    static void resetStatisticsForFcpimMod(const Json::Value &request, Json::Value &response);
    static void setFcoePort(const Json::Value &request, Json::Value &response);
    static void setFCTrunkingState(const Json::Value &request, Json::Value &response);

    // Port logs, LUN masking and IO profiles.
    static void clearLogsForPort(const Json::Value &request, Json::Value &response);
    static void setLunMaskDataForPort(const Json::Value &request, Json::Value &response);
    static void getLunMaskDataByPort(const Json::Value &request, Json::Value &response);
    static void setAdvancedIoProfile(const Json::Value &request, Json::Value &response);
    static void clearAdvancedIoProfilesAtPort(const Json::Value &request, Json::Value &response);
    static void clearAdvancedIoProfilesAtLogicalPort(const Json::Value &request,
                                                     Json::Value &response);
    static void clearAdvancedIoProfilesAtRemotePort(const Json::Value &request,
                                                    Json::Value &response);
    static void clearAdvancedIoProfileOfLun(const Json::Value &request, Json::Value &response);
    static void resetDataForAdvancedIoAtPPort(const Json::Value &request, Json::Value &response);
    static void resetDataForAdvancedIoAtLPort(const Json::Value &request, Json::Value &response);
    static void resetDataForAdvancedIoAtRPort(const Json::Value &request, Json::Value &response);
    static void resetDataForAdvancedIoAtLun(const Json::Value &request, Json::Value &response);
    static void resetDataForAdvancedIoForLunRange(const Json::Value &request,
                                                  Json::Value &response);
    static void getAdvancedIoProfile(const Json::Value &request, Json::Value &response);

    // Event log, agent password and syslog targets: served by the daemon's
    // own services, defined with them.
    static void getSyslogHostNames(const Json::Value &request, Json::Value &response);
    static void changeAgentPassword(const Json::Value &request, Json::Value &response);
    static void setSyslogHostNames(const Json::Value &request, Json::Value &response);
    static void getEventLog(const Json::Value &request, Json::Value &response);
    static void getEventLogByTimestamp(const Json::Value &request, Json::Value &response);

    // Statistics resets, adapter state and mode, server time, virtual ports.
    static void getServerTime(const Json::Value &request, Json::Value &response);
    static void createVPort(const Json::Value &request, Json::Value &response);
    static void deleteVPort(const Json::Value &request, Json::Value &response);
    static void resetStatisticsForPortAuth(const Json::Value &request, Json::Value &response);
    static void resetStatisticsForPorts(const Json::Value &request, Json::Value &response);
    static void resetStatisticsForPort(const Json::Value &request, Json::Value &response);
    static void resetStatisticsForLPort(const Json::Value &request, Json::Value &response);
    static void resetStatisticsForVPort(const Json::Value &request, Json::Value &response);
    static void resetStatisticsForRPort(const Json::Value &request, Json::Value &response);
    static void resetStatisticsForFcpim(const Json::Value &request, Json::Value &response);
    static void setHbaStatus(const Json::Value &request, Json::Value &response);
    static void setAdapterMode(const Json::Value &request, Json::Value &response);
    static void resetStatisticsForIoc(const Json::Value &request, Json::Value &response);
    static void resetStatisticsForFabric(const Json::Value &request, Json::Value &response);

private:
    DiscoveryMethods() = delete;
};

#endif
