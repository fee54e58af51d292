// The agent library's entry points that the daemon binds at start, in binding
// order, as one list: X(kind, entry point name, daemon pointer name).
//
// kind names the entry point's shape (see QvtjRoutines.h in the daemon):
//   JsonReq        Json::Value (const Json::Value& request)
//   VoidRetInt     int (void)
//   VoidRetStr     char* (void)
//   FlashUpgrade   int (char* wwn, char* file, uint32_t size, int flag, char* pErrStr, uint32_t len)
//   UpdateDriver   int (char* pFile, char* pErrStr, uint32_t len)
//   StrRetInt      int (char* ssfile)
//   EvtProcessCB   void (evtProcessCB)
//   AgentStop      void (agentStop)
//   LogMsgCb       void (logMsgCallback*)
//
// The list is plain preprocessor text so that the library side (its export
// list, test doubles) can be generated from the same names.
#ifndef AGENT_INCLUDE_QVTJENTRYPOINTS_H
#define AGENT_INCLUDE_QVTJENTRYPOINTS_H

// To use the list, define a macro with three parameters, pass it as X, and undefine it afterwards.
// The pointer name is spelled out because it can't always be derived: init_for_agent goes with
// libInitAgentPart. The kind must match the entry point's real signature, since nothing here
// compares them. The order of entries is the binding order, so a new entry's place matters. Each
// line but the last ends in a backslash, and a // comment inside would swallow the entries after
// it. registerLogLevelCb, optional for the daemon, is not in the list.
#define QVTJ_ENTRY_POINTS(X)                                                                       \
    X(JsonReq, getDynamicTrunkingStatistics, libGetDynamicTrunkingStatistics)                      \
    X(JsonReq, resetTrunkingStatistics, libResetTrunkingStatistics)                                \
    X(JsonReq, getHost, libGetHost)                                                                \
    X(JsonReq, getHbaByWwn, libGetHbaByWwn)                                                        \
    X(JsonReq, getHbaByMac, libGetHbaByMac)                                                        \
    X(JsonReq, getServerTime, libGetServerTime)                                                    \
    X(JsonReq, setAdapterAlias, libSetAdapterAlias)                                                \
    X(JsonReq, setAdapterState, libSetAdapterState)                                                \
    X(JsonReq, setAdapterMode, libSetAdapterMode)                                                  \
    X(JsonReq, setFcTrunkingState, libSetFcTrunkingState)                                          \
    X(JsonReq, getDriverUpdateStatus, libGetDriverUpdateStatus)                                    \
    X(JsonReq, getDiagnosticsResults, libGetDiagnosticsResults)                                    \
    X(JsonReq, getDPortTestResult, libGetDPortTestResult)                                          \
    X(JsonReq, getOpticsPOM, libGetOpticsPOM)                                                      \
    X(JsonReq, getOpticsSFP, libGetOpticsSFP)                                                      \
    X(JsonReq, setDport, libSetDport)                                                              \
    X(JsonReq, resetStatisticsForIoc, libResetStatisticsForIoc)                                    \
    X(JsonReq, getDynamicIocStatistics, libGetDynamicIocStatistics)                                \
    X(JsonReq, getPortByWwn, libGetPortByWwn)                                                      \
    X(JsonReq, getFcByFcWwn, libGetFcByFcWwn)                                                      \
    X(JsonReq, getBootOverSanByPort, libGetBootOverSanByPort)                                      \
    X(JsonReq, getAdvPortDataByPort, libGetAdvPortDataByPort)                                      \
    X(JsonReq, getAdvAdapterData, libGetAdvAdapterData)                                            \
    X(JsonReq, getAdapterPciFnData, libGetAdapterPciFnData)                                        \
    X(JsonReq, setPortAlias, libSetPortAlias)                                                      \
    X(JsonReq, setPortByWwn, libSetPortByWwn)                                                      \
    X(JsonReq, setFcByFcWwn, libSetFcByFcWwn)                                                      \
    X(JsonReq, setFcoeByFcoeMac, libSetFcoeByFcoeMac)                                              \
    X(JsonReq, getPortStatistics, libGetPortStatistics)                                            \
    X(JsonReq, getPortAuthentication, libGetPortAuthentication)                                    \
    X(JsonReq, setPortAuthentication, libSetPortAuthentication)                                    \
    X(JsonReq, resetPortAuthentication, libResetPortAuthentication)                                \
    X(JsonReq, getVPort, libGetVPort)                                                              \
    X(JsonReq, getAllVPorts, libGetAllVPorts)                                                      \
    X(JsonReq, resetStatisticsForPortAuth, libResetStatisticsForPortAuth)                          \
    X(JsonReq, resetStatisticsForFabric, libResetStatisticsForFabric)                              \
    X(JsonReq, getDynamicQosStatistics, libGetDynamicQosStatistics)                                \
    X(JsonReq, resetStatisticsForQos, libResetStatisticsForQos)                                    \
    X(JsonReq, getDynamicPortStatistics, libGetDynamicPortStatistics)                              \
    X(JsonReq, getDynamicVPortStatistics, libGetDynamicVPortStatistics)                            \
    X(JsonReq, getDynamicLogicalPortStatistics, libGetDynamicLogicalPortStatistics)                \
    X(JsonReq, getDynamicFabricStatistics, libGetDynamicFabricStatistics)                          \
    X(JsonReq, getDynamicPortAuthStatistics, libGetDynamicPortAuthStatistics)                      \
    X(JsonReq, getDynamicFirmwareStatistics, libGetDynamicFirmwareStatistics)                      \
    X(JsonReq, resetFirmwareStatistics, libResetFirmwareStatistics)                                \
    X(JsonReq, resetStatisticsForPort, libResetStatisticsForPort)                                  \
    X(JsonReq, resetStatisticsForLPort, libResetStatisticsForLPort)                                \
    X(JsonReq, resetStatisticsForVPort, libResetStatisticsForVPort)                                \
    X(JsonReq, createVport, libCreateVport)                                                        \
    X(JsonReq, deleteVport, libDeleteVport)                                                        \
    X(JsonReq, clearLogsForPort, libClearLogsForPort)                                              \
    X(JsonReq, getAllRemotePorts, libGetAllRemotePorts)                                            \
    X(JsonReq, getCompleteRemotePort, libGetCompleteRemotePort)                                    \
    X(JsonReq, getAllLunsByRemotePort, libGetAllLunsByRemotePort)                                  \
    X(JsonReq, resetStatisticsForRPort, libResetStatisticsForRPort)                                \
    X(JsonReq, resetStatisticsForFcpim, libResetStatisticsForFcpim)                                \
    X(JsonReq, getDynamicRPortStatistics, libGetDynamicRPortStatistics)                            \
    X(JsonReq, getDynamicFcpimIopStatistics, libGetDynamicFcpimIopStatistics)                      \
    X(JsonReq, getDynamicFcpimStatistics, libGetDynamicFcpimStatistics)                            \
    X(JsonReq, getDynamicFcpimModStatistics, libGetDynamicFcpimModStatistics)                      \
    X(JsonReq, resetStatisticsForFcpimMod, libResetStatisticsForFcpimMod)                          \
    X(JsonReq, getLldp, libGetLldp)                                                                \
    X(JsonReq, getCee, libGetCee)                                                                  \
    X(JsonReq, getDynamicLldpStatistics, libGetDynamicLldpStatistics)                              \
    X(JsonReq, resetLldpStatistics, libResetLldpStatistics)                                        \
    X(JsonReq, getEthPortByEthMac, libGetEthPortByEthMac)                                          \
    X(JsonReq, getAllEthPortByEthMac, libGetAllEthPortByEthMac)                                    \
    X(JsonReq, getDynamicIOCEthernetStatistics, libGetDynamicIOCEthernetStatistics)                \
    X(JsonReq, resetIOCEthernetStatistics, libResetIOCEthernetStatistics)                          \
    X(JsonReq, getDynamicEthernetPortStatistics, libGetDynamicEthernetPortStatistics)              \
    X(JsonReq, resetEthernetPortStatistics, libResetEthernetPortStatistics)                        \
    X(JsonReq, getDynamicvHBAStatistics, libGetDynamicvHBAStatistics)                              \
    X(JsonReq, resetvHBAStatistics, libResetvHBAStatistics)                                        \
    X(JsonReq, getDynamicvNICStatistics, libGetDynamicvNICStatistics)                              \
    X(JsonReq, getDynamicvNICStatisticsForGraph, libGetDynamicvNICStatisticsForGraph)              \
    X(JsonReq, getDynamicAdvancedIoDataAtPPort, libGetDynamicAdvancedIoDataAtPPort)                \
    X(JsonReq, getDynamicAdvancedIoDataAtLPort, libGetDynamicAdvancedIoDataAtLPort)                \
    X(JsonReq, getDynamicAdvancedIoDataAtRPort, libGetDynamicAdvancedIoDataAtRPort)                \
    X(JsonReq, getDynamicAdvancedIoDataAtLun, libGetDynamicAdvancedIoDataAtLun)                    \
    X(JsonReq, resetvNICStatistics, libResetvNICStatistics)                                        \
    X(JsonReq, createvNIC, libCreatevNIC)                                                          \
    X(JsonReq, deletevNICs, libDeletevNICs)                                                        \
    X(JsonReq, modifyvNIC, libModifyvNIC)                                                          \
    X(JsonReq, setPciFnType, libSetPciFnType)                                                      \
    X(JsonReq, setPciFnStatus, libSetPciFnStatus)                                                  \
    X(JsonReq, setEthPort, libSetEthPort)                                                          \
    X(JsonReq, getFcoeByPort, libGetFcoeByPort)                                                    \
    X(JsonReq, setFcoeByPort, libSetFcoeByPort)                                                    \
    X(JsonReq, getDynamicFcoeStatistics, libGetDynamicFcoeStatistics)                              \
    X(JsonReq, resetFcoeStatistics, libResetFcoeStatistics)                                        \
    X(VoidRetInt, getRequestID, libGetRequestID)                                                   \
    X(JsonReq, postDiagnostics, libPostDiagnostics)                                                \
    X(JsonReq, startTests, libStartTests)                                                          \
    X(JsonReq, cancelTests, libCancelTests)                                                        \
    X(JsonReq, getGlobalInfo, libGetGlobalInfo)                                                    \
    X(JsonReq, init_hba_lib, libInitHbaLib)                                                        \
    X(JsonReq, init_for_agent, libInitAgentPart)                                                   \
    X(JsonReq, register_for_events, libRegisterForEvents)                                          \
    X(EvtProcessCB, registerEventProcessingCb, libRegisterEventProcessingCb)                       \
    X(VoidRetStr, get_agt_version, libGetAgtVersion)                                               \
    X(FlashUpgrade, hba_flashUpgrade, libHbaFlashUpgrade)                                          \
    X(UpdateDriver, agtUpdateDriver, libAgtUpdateDriver)                                           \
    X(StrRetInt, create_support_save_file, libCreateSupportsaveFile)                               \
    X(VoidRetInt, free_hba_lib, libFreeHbaLib)                                                     \
    X(AgentStop, updateStopAgentServerFn, libUpdateStopAgentServerFn)                              \
    X(JsonReq, setLunMaskData, libSetLunMaskData)                                                  \
    X(JsonReq, getLunMaskData, libGetLunMaskData)                                                  \
    X(JsonReq, setAdvIoProfile, libSetAdvIoProfile)                                                \
    X(JsonReq, clearAdvIoProfile, libClearAdvIoProfile)                                            \
    X(JsonReq, getAdvIoProfile, libGetAdvIoProfile)                                                \
    X(JsonReq, resetDataForAdvIoProf, libResetDataForAdvIoProf)                                    \
    X(LogMsgCb, registerLogMsgCb, libRegisterLogMsgCb)

#endif
