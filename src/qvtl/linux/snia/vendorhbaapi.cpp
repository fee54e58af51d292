// The vendor functions of the qvt HBA API library and the two registrations
// that hand them to the common HBA API library. Each vendor function has the
// argument list of the SNIA function of its slot and forwards to its
// implementation. Those that look adapters up hold the records' read guard
// for the whole call, so a free on another thread waits for them and a call
// after it finds no adapter. RemoveCallback holds none: it waits for a
// callback in progress, which may itself free the library.
#include "qvtl_snia.h"

// ---- Library ----

QVT_SNIA_EXPORT HBA_UINT32 QVT_GetVersion()
{
    // Both registrations hand out this same function, so the answer is 2 whichever of the two
    // tables the caller filled.
    return 2;
}

// The load builds the adapter list that later calls look handles, indexes and names up in, so it
// has to come before them. It changes the records rather than reading them, and no read guard is
// taken here.
QVT_SNIA_EXPORT HBA_STATUS QVT_LoadLibrary()
{
    return qvtl_snia_load();
}

// No read guard is taken here: the free waits until running calls have released theirs, so a guard
// held by this function would make it wait for itself.
QVT_SNIA_EXPORT HBA_STATUS QVT_FreeLibrary()
{
    return qvtl_snia_free();
}

// No guard is held, so the count describes only the moment of the call. An index derived from it
// is looked up anew under the guard in QVT_GetAdapterName, where the list may meanwhile have been
// freed.
QVT_SNIA_EXPORT HBA_UINT32 QVT_GetNumberOfAdapters()
{
    return qvtl_adapter_get_number();
}

// The return type is HBA_UINT32 and not HBA_STATUS because HBA_RegisterLibraryV2 assigns the
// function to its slot without a cast, so the two types must match exactly. No adapter is
// involved, hence no guard.
QVT_SNIA_EXPORT HBA_UINT32 QVT_HBA_GetVendorLibraryAttributes(HBA_LIBRARYATTRIBUTES *attributes)
{
    return qvtl_vendor_lib_get_attributes(attributes);
}

// ---- Adapters ----

QVT_SNIA_EXPORT HBA_STATUS QVT_GetAdapterName(HBA_UINT32 adapterindex, char *adaptername)
{
    // The guard must stay a named local. The return expression is evaluated before locals are
    // destroyed, so the whole lookup runs under it; an unnamed temporary would be destroyed at the
    // end of its own statement, before the lookup starts.
    qvtl_records_read_guard hold;
    return qvtl_get_name(adapterindex, adaptername);
}

// The guard is released when the handle is returned, so an open handle does not keep its adapter's
// record alive. Later calls take the guard again and resolve the handle themselves. There is no
// separate status, so a failure can show only in the handle value.
QVT_SNIA_EXPORT HBA_HANDLE QVT_OpenAdapter(char *adaptername)
{
    qvtl_records_read_guard hold;
    return qvtl_open_by_name(adaptername);
}

// Unlike QVT_OpenAdapter this reports a status and passes the handle back through a pointer. Only
// the version 2 table has a slot for it, the first one after the shared 24.
QVT_SNIA_EXPORT HBA_STATUS QVT_OpenAdapterByWWN(HBA_HANDLE *handle, HBA_WWN wwn)
{
    qvtl_records_read_guard hold;
    return qvtl_open_by_wwn(handle, wwn);
}

// The slot has no return value, so the caller learns nothing about a handle that could not be
// closed.
QVT_SNIA_EXPORT void QVT_CloseAdapter(HBA_HANDLE handle)
{
    qvtl_close(handle);
}

// Like the close, this returns nothing, so a failed refresh cannot be reported through the slot.
QVT_SNIA_EXPORT void QVT_RefreshInformation(HBA_HANDLE handle)
{
    qvtl_adapter_refresh_information(handle);
}

// The adapter list is built at load; adapters that appear later are seen
// after the library is freed and loaded again.
QVT_SNIA_EXPORT void QVT_RefreshAdapterConfiguration() {}

// ---- Attributes and statistics ----

QVT_SNIA_EXPORT HBA_STATUS QVT_GetAdapterAttributes(HBA_HANDLE handle,
                                                    HBA_ADAPTERATTRIBUTES *hbaattributes)
{
    qvtl_records_read_guard hold;
    return qvtl_adapter_get_attributes(handle, hbaattributes);
}

// The port is picked by its index under the adapter handle; QVT_GetPortAttributesByWWN below is
// the variant that picks it by name.
QVT_SNIA_EXPORT HBA_STATUS QVT_GetAdapterPortAttributes(HBA_HANDLE handle, HBA_UINT32 portindex,
                                                        HBA_PORTATTRIBUTES *portattributes)
{
    qvtl_records_read_guard hold;
    return qvtl_port_get_attributes(handle, portindex, portattributes);
}

QVT_SNIA_EXPORT HBA_STATUS QVT_GetPortAttributesByWWN(HBA_HANDLE handle, HBA_WWN wwn,
                                                      HBA_PORTATTRIBUTES *portattributes)
{
    qvtl_records_read_guard hold;
    return qvtl_port_get_attributes_by_wwn(handle, wwn, portattributes);
}

// Two indexes are needed: portindex selects the local port of the adapter, and discoveredportindex
// selects a remote port seen from it.
QVT_SNIA_EXPORT HBA_STATUS QVT_GetDiscoveredPortAttributes(HBA_HANDLE handle, HBA_UINT32 portindex,
                                                           HBA_UINT32 discoveredportindex,
                                                           HBA_PORTATTRIBUTES *portattributes)
{
    qvtl_records_read_guard hold;
    return qvtl_rport_get_attributes(handle, portindex, discoveredportindex, portattributes);
}

// After the port and the output pointer pass their check, the driver's counters are read once and
// converted by function type. An FCoE function counts bytes, so 4096 bytes sent become 4096 >> 2 =
// 1024 words. If the driver query fails, HBA_STATUS_ERROR is returned and the caller's record is
// left unwritten.
QVT_SNIA_EXPORT HBA_STATUS QVT_GetPortStatistics(HBA_HANDLE handle, HBA_UINT32 portindex,
                                                 HBA_PORTSTATISTICS *portstatistics)
{
    qvtl_records_read_guard hold;
    return qvtl_port_get_statistics(handle, portindex, portstatistics);
}

// With no return value, a handle or index that finds no port simply ends the call without a reset.
// A failed driver reset goes to the shared failure check with its message, and the caller is not
// told.
QVT_SNIA_EXPORT void QVT_HBA_ResetStatistics(HBA_HANDLE handle, HBA_UINT32 portindex)
{
    qvtl_records_read_guard hold;
    qvtl_port_reset_statistics(handle, portindex);
}

// The handle is passed on but not used for the lookup: the port is found by portWWN alone. A type
// other than 8 is refused as not supported before any lookup, so even an unknown WWN gets that
// status then.
QVT_SNIA_EXPORT HBA_STATUS QVT_HBA_GetFC4Statistics(HBA_HANDLE handle, HBA_WWN portWWN,
                                                    HBA_UINT8 FC4type,
                                                    HBA_FC4STATISTICS *statistics)
{
    qvtl_records_read_guard hold;
    // Request counts are summed over the remote ports, skipping those whose counters cannot be
    // read, while the megabytes come from the whole port's byte counters. A megabyte is 1000000
    // bytes, rounded down: 2500000 bytes received give 2. The result is built in a local record
    // and copied out only at the end, so a failure leaves the caller's record as it was.
    return qvtl_port_get_fc4_statistics(handle, portWWN, FC4type, statistics);
}

// Exported beside the table, which holds QVT_HBA_GetFCPStatistics instead:
// the FC-4 statistics of type 8 of the adapter's first FC port.
QVT_SNIA_EXPORT HBA_STATUS qvtl_port_get_fcp_statistics(HBA_HANDLE handle, const HBA_SCSIID *,
                                                        HBA_FC4STATISTICS *statistics)
{
    // The guard has to come before the port lookup, because the port found is still used on the
    // last line. The HBA_SCSIID argument is ignored, so the figures cover the port's remote ports
    // together and not one SCSI unit.
    qvtl_records_read_guard hold;
    qvtl_snia_port_ref ref = qvtl_snia_first_port_of(handle, HBA_STATUS_ERROR_INVALID_HANDLE,
                                                     HBA_STATUS_ERROR_ILLEGAL_INDEX);
    // This test must precede the next statement, which reads the port name through ref.fc. The
    // status returned is the one the lookup stored in ref.
    if (!ref.fc)
        return ref.status;
    // The port name is converted to the SNIA form because the callee finds the port again by WWN.
    // The 8 passes its FC-4 type test, and the statistics pointer is checked there, not here.
    return qvtl_port_get_fc4_statistics(handle, qvtl_snia_hba_wwn(ref.fc->pwwn), 8, statistics);
}

// ---- Target mapping and SCSI pass-through ----

QVT_SNIA_EXPORT HBA_STATUS QVT_HBA_GetFcpTargetMapping(HBA_HANDLE handle,
                                                       HBA_FCPTARGETMAPPING *mapping)
{
    // There is no port argument here, so the handle alone has to determine whose mapping is
    // returned; the V2 call adds the port's WWN.
    qvtl_records_read_guard hold;
    return qvtl_port_get_fcp_target_mapping(handle, mapping);
}

// Both the handle and the port WWN are forwarded, unlike the V2 SCSI calls below, which drop the
// handle.
QVT_SNIA_EXPORT HBA_STATUS QVT_HBA_GetFcpTargetMappingV2(HBA_HANDLE handle, HBA_WWN hbaPortWWN,
                                                         HBA_FCPTARGETMAPPINGV2 *mapping)
{
    qvtl_records_read_guard hold;
    return qvtl_port_get_fcp_target_mapping_v2(handle, hbaPortWWN, mapping);
}

// The buffer sizes are passed by value, so the caller cannot be told how many bytes were returned.
// The SCSI status has no output argument either; the V2 form provides pointers for both.
QVT_SNIA_EXPORT HBA_STATUS QVT_HBA_SendScsiInquiry(HBA_HANDLE handle, HBA_WWN PortWWN,
                                                   HBA_UINT64 fcLUN, HBA_UINT8 EVPD,
                                                   HBA_UINT32 PageCode, void *pRspBuffer,
                                                   HBA_UINT32 RspBufferSize, void *pSenseBuffer,
                                                   HBA_UINT32 SenseBufferSize)
{
    qvtl_records_read_guard hold;
    return qvtl_send_scsi_inquiry(handle, PortWWN, fcLUN, EVPD, PageCode, pRspBuffer, RspBufferSize,
                                  pSenseBuffer, SenseBufferSize);
}

// No LUN is taken, since the command asks the remote port for its list of LUNs.
QVT_SNIA_EXPORT HBA_STATUS QVT_HBA_SendReportLUNs(HBA_HANDLE handle, HBA_WWN portWWN,
                                                  void *pRspBuffer, HBA_UINT32 RspBufferSize,
                                                  void *pSenseBuffer, HBA_UINT32 SenseBufferSize)
{
    qvtl_records_read_guard hold;
    return qvtl_send_report_luns(handle, portWWN, pRspBuffer, RspBufferSize, pSenseBuffer,
                                 SenseBufferSize);
}

QVT_SNIA_EXPORT HBA_STATUS QVT_HBA_SendReadCapacity(HBA_HANDLE handle, HBA_WWN portWWN,
                                                    HBA_UINT64 fcLUN, void *pRspBuffer,
                                                    HBA_UINT32 RspBufferSize, void *pSenseBuffer,
                                                    HBA_UINT32 SenseBufferSize)
{
    qvtl_records_read_guard hold;
    return qvtl_send_read_capacity(handle, portWWN, fcLUN, pRspBuffer, RspBufferSize, pSenseBuffer,
                                   SenseBufferSize);
}

// The unnamed handle is ignored: the local port is found from hbaPortWWN, so the handle's value
// has no effect on the result. The two CDB bytes replace the older EVPD and PageCode pair. In a
// SCSI INQUIRY, CDB_Byte1 = 1 with CDB_Byte2 = 0x80 asks for vital product data page 0x80, and 0
// with 0 asks for the standard data.
QVT_SNIA_EXPORT HBA_STATUS QVT_HBA_SendScsiInquiryV2(HBA_HANDLE, HBA_WWN hbaPortWWN,
                                                     HBA_WWN discoveredPortWWN, HBA_UINT64 fcLUN,
                                                     HBA_UINT8 CDB_Byte1, HBA_UINT8 CDB_Byte2,
                                                     void *pRspBuffer, HBA_UINT32 *pRspBufferSize,
                                                     HBA_UINT8 *pScsiStatus, void *pSenseBuffer,
                                                     HBA_UINT32 *pSenseBufferSize)
{
    qvtl_records_read_guard hold;
    return qvtl_scsi_inquiry_v2(hbaPortWWN, discoveredPortWWN, fcLUN, CDB_Byte1, CDB_Byte2,
                                pRspBuffer, pRspBufferSize, pScsiStatus, pSenseBuffer,
                                pSenseBufferSize);
}

// The handle is ignored here too; the two WWNs name the local port and the remote port the command
// goes to.
QVT_SNIA_EXPORT HBA_STATUS QVT_HBA_SendReportLUNsV2(HBA_HANDLE, HBA_WWN hbaPortWWN,
                                                    HBA_WWN discoveredPortWWN, void *pRespBuffer,
                                                    HBA_UINT32 *pRespBufferSize,
                                                    HBA_UINT8 *pScsiStatus, void *pSenseBuffer,
                                                    HBA_UINT32 *pSenseBufferSize)
{
    qvtl_records_read_guard hold;
    return qvtl_scsi_report_luns_v2(hbaPortWWN, discoveredPortWWN, pRespBuffer, pRespBufferSize,
                                    pScsiStatus, pSenseBuffer, pSenseBufferSize);
}

// SenseBufferSize is a pointer although its name lacks the p prefix of its neighbours; it is
// forwarded as a pointer like pRspBufferSize.
QVT_SNIA_EXPORT HBA_STATUS QVT_HBA_SendReadCapacityV2(HBA_HANDLE, HBA_WWN hbaPortWWN,
                                                      HBA_WWN discoveredPortWWN, HBA_UINT64 fcLUN,
                                                      void *pRspBuffer, HBA_UINT32 *pRspBufferSize,
                                                      HBA_UINT8 *pScsiStatus, void *pSenseBuffer,
                                                      HBA_UINT32 *SenseBufferSize)
{
    qvtl_records_read_guard hold;
    return qvtl_scsi_read_capacity_v2(hbaPortWWN, discoveredPortWWN, fcLUN, pRspBuffer,
                                      pRspBufferSize, pScsiStatus, pSenseBuffer, SenseBufferSize);
}

// ---- ELS and CT pass-through ----

QVT_SNIA_EXPORT HBA_STATUS QVT_HBA_SendCTPassThru(HBA_HANDLE handle, void *pReqBuffer,
                                                  HBA_UINT32 ReqBufferSize, void *pRspBuffer,
                                                  HBA_UINT32 RspBufferSize)
{
    // No port is named in this call, so the sending port has to be derived from the handle.
    qvtl_records_read_guard hold;
    return qvtl_send_ct_passthru(handle, pReqBuffer, ReqBufferSize, pRspBuffer, RspBufferSize);
}

// The handle is dropped and the WWN selects the sending port. The request size is a plain value,
// while the response size is a pointer that lets a length be handed back.
QVT_SNIA_EXPORT HBA_STATUS QVT_HBA_SendCTPassThruV2(HBA_HANDLE, HBA_WWN hbaPortWWN,
                                                    void *pReqBuffer, HBA_UINT32 ReqBufferSize,
                                                    void *pRspBuffer, HBA_UINT32 *pRspBufferSize)
{
    qvtl_records_read_guard hold;
    return qvtl_send_ct_passthru_v2(hbaPortWWN, pReqBuffer, ReqBufferSize, pRspBuffer,
                                    pRspBufferSize);
}

// The HBA_WWNTYPE argument is dropped, so the implementation sees only the eight-byte name and
// cannot tell whether the caller meant a node name or a port name.
QVT_SNIA_EXPORT HBA_STATUS QVT_HBA_SendRNID(HBA_HANDLE handle, HBA_WWN wwn, HBA_WWNTYPE,
                                            void *pRspBuffer, HBA_UINT32 *pRspBufferSize)
{
    qvtl_records_read_guard hold;
    return qvtl_send_rnid(handle, wwn, pRspBuffer, pRspBufferSize);
}

// In contrast to QVT_HBA_SendRNID, the local port is given by WWN and the handle is ignored. The
// destination is forwarded as both a WWN and an FC address, together with the requested data
// format.
QVT_SNIA_EXPORT HBA_STATUS QVT_HBA_SendRNIDV2(HBA_HANDLE, HBA_WWN hbaPortWWN, HBA_WWN destWWN,
                                              HBA_UINT32 destFCID, HBA_UINT32 NodeIdDataFormat,
                                              void *pRspBuffer, HBA_UINT32 *pRspBufferSize)
{
    qvtl_records_read_guard hold;
    return qvtl_send_rnid_v2(hbaPortWWN, destWWN, destFCID, NodeIdDataFormat, pRspBuffer,
                             pRspBufferSize);
}

QVT_SNIA_EXPORT HBA_STATUS QVT_HBA_SendSRL(HBA_HANDLE, HBA_WWN hbaPortWWN, HBA_WWN wwn,
                                           HBA_UINT32 domain, void *pRspBuffer,
                                           HBA_UINT32 *pRspBufferSize)
{
    qvtl_records_read_guard hold;
    return qvtl_send_srl(hbaPortWWN, wwn, domain, pRspBuffer, pRspBufferSize);
}

// sourceWWN plays the part that hbaPortWWN has in the neighbouring calls: it comes first and names
// the local port.
QVT_SNIA_EXPORT HBA_STATUS QVT_HBA_SendLIRR(HBA_HANDLE, HBA_WWN sourceWWN, HBA_WWN destWWN,
                                            HBA_UINT8 function, HBA_UINT8 type, void *pRspBuffer,
                                            HBA_UINT32 *pRspBufferSize)
{
    qvtl_records_read_guard hold;
    return qvtl_send_lirr(sourceWWN, destWWN, function, type, pRspBuffer, pRspBufferSize);
}

QVT_SNIA_EXPORT HBA_STATUS QVT_HBA_SendRLS(HBA_HANDLE, HBA_WWN hbaPortWWN, HBA_WWN destWWN,
                                           void *pRspBuffer, HBA_UINT32 *pRspBufferSize)
{
    qvtl_records_read_guard hold;
    return qvtl_send_rls(hbaPortWWN, destWWN, pRspBuffer, pRspBufferSize);
}

// ---- Bindings, RNID management data, unsupported functions ----

QVT_SNIA_EXPORT HBA_STATUS QVT_HBA_GetRNIDMgmtInfo(HBA_HANDLE handle, HBA_MGMTINFO *pInfo)
{
    qvtl_records_read_guard hold;
    return qvtl_get_rnid_mgmt_info(handle, pInfo);
}

QVT_SNIA_EXPORT HBA_STATUS QVT_HBA_SetRNIDMgmtInfo(HBA_HANDLE handle, HBA_MGMTINFO *pInfo)
{
    // The set takes the same read guard as the get, because its purpose is to keep the adapter's
    // record from being freed during the call.
    qvtl_records_read_guard hold;
    return qvtl_set_rnid_mgmt_info(handle, pInfo);
}

// Neither the handle nor the WWN is passed on, so the answer cannot depend on the adapter or port
// asked about. That is also why no guard is needed.
QVT_SNIA_EXPORT HBA_STATUS QVT_HBA_GetBindingCapability(HBA_HANDLE, HBA_WWN,
                                                        HBA_BIND_CAPABILITY *pcapability)
{
    return qvtl_get_binding_capability(pcapability);
}

// As with the capability, only the output pointer goes on, so an unknown port is not detected
// here.
QVT_SNIA_EXPORT HBA_STATUS QVT_HBA_GetBindingSupport(HBA_HANDLE, HBA_WWN,
                                                     HBA_BIND_CAPABILITY *pcapability)
{
    return qvtl_port_get_binding_support(pcapability);
}

// The requested capability is dropped and only the port's WWN goes on. The status can therefore
// depend on the port but not on what was asked for, and the guard covers that port lookup.
QVT_SNIA_EXPORT HBA_STATUS QVT_HBA_SetBindingSupport(HBA_HANDLE, HBA_WWN hbaPortWWN,
                                                     HBA_BIND_CAPABILITY)
{
    qvtl_records_read_guard hold;
    return qvtl_port_set_binding_support(hbaPortWWN);
}

QVT_SNIA_EXPORT HBA_STATUS QVT_HBA_SetPersistentBindingV2(HBA_HANDLE, HBA_WWN hbaPortWWN,
                                                          const HBA_FCPBINDING2 *)
{
    qvtl_records_read_guard hold;
    return qvtl_port_set_persistent_binding_v2(hbaPortWWN);
}

// The binding record is unnamed and not forwarded, so nothing is written to it; a caller must not
// read entries from it after this call.
QVT_SNIA_EXPORT HBA_STATUS QVT_HBA_GetPersistentBindingV2(HBA_HANDLE, HBA_WWN hbaPortWWN,
                                                          HBA_FCPBINDING2 *)
{
    qvtl_records_read_guard hold;
    return qvtl_port_get_persistent_binding_v2(hbaPortWWN);
}

QVT_SNIA_EXPORT HBA_STATUS QVT_HBA_RemovePersistentBinding(HBA_HANDLE, HBA_WWN hbaPortWWN,
                                                           const HBA_FCPBINDING2 *)
{
    qvtl_records_read_guard hold;
    return qvtl_port_remove_persistent_binding(hbaPortWWN);
}

QVT_SNIA_EXPORT HBA_STATUS QVT_HBA_RemoveAllPersistentBindings(HBA_HANDLE, HBA_WWN hbaPortWWN)
{
    qvtl_records_read_guard hold;
    return qvtl_port_remove_all_persistent_binding(hbaPortWWN);
}

// This older form goes by handle instead of port WWN. Its record is likewise left unwritten.
QVT_SNIA_EXPORT HBA_STATUS QVT_HBA_GetFcpPersistentBinding(HBA_HANDLE handle, HBA_FCPBINDING *)
{
    qvtl_records_read_guard hold;
    return qvtl_port_get_persistent_binding(handle);
}

// The slot gets a real function rather than a null pointer, so a caller going through the table
// receives a status. The response buffer and its size stay untouched.
QVT_SNIA_EXPORT HBA_STATUS QVT_HBA_SendRPL(HBA_HANDLE, HBA_WWN, HBA_WWN, HBA_UINT32, HBA_UINT32,
                                           void *, HBA_UINT32 *)
{
    return HBA_STATUS_ERROR_NOT_SUPPORTED;
}

QVT_SNIA_EXPORT HBA_STATUS QVT_HBA_SendRPS(HBA_HANDLE, HBA_WWN, HBA_WWN, HBA_UINT32, HBA_WWN,
                                           HBA_UINT32, void *, HBA_UINT32 *)
{
    return HBA_STATUS_ERROR_NOT_SUPPORTED;
}

// The record is not written, so its contents after the call are whatever the caller had put there.
QVT_SNIA_EXPORT HBA_STATUS QVT_HBA_GetFCPStatistics(HBA_HANDLE, const HBA_SCSIID *,
                                                    HBA_FC4STATISTICS *)
{
    return HBA_STATUS_ERROR_NOT_SUPPORTED;
}

// ---- Events ----

QVT_SNIA_EXPORT HBA_STATUS QVT_RegisterForAdapterEvents(void (*callback)(void *, HBA_WWN,
                                                                         HBA_UINT32),
                                                        void *userData, HBA_HANDLE handle,
                                                        HBA_CALLBACKHANDLE *callbackHandle)
{
    // The guard is needed because the registration is tied to one adapter, found from the handle.
    qvtl_records_read_guard hold;
    return qvtl_adapterevent_register(callback, userData, handle, callbackHandle);
}

// There is no handle to resolve, as the event concerns adapters in general, so the call takes no
// guard.
QVT_SNIA_EXPORT HBA_STATUS QVT_RegisterForAdapterAddEvents(void (*callback)(void *, HBA_WWN,
                                                                            HBA_UINT32),
                                                           void *userData,
                                                           HBA_CALLBACKHANDLE *callbackHandle)
{
    return qvtl_adapteraddevent_register(callback, userData, callbackHandle);
}

// The handle is ignored; PortWWN decides which port is watched.
QVT_SNIA_EXPORT HBA_STATUS QVT_RegisterForAdapterPortEvents(
    void (*callback)(void *, HBA_WWN, HBA_UINT32, HBA_UINT32), void *userData, HBA_HANDLE,
    HBA_WWN PortWWN, HBA_CALLBACKHANDLE *callbackHandle)
{
    qvtl_records_read_guard hold;
    return qvtl_portevent_register(callback, userData, PortWWN, callbackHandle);
}

// Port statistics events are not supported; no callback handle is written.
QVT_SNIA_EXPORT HBA_STATUS
QVT_RegisterForAdapterPortStatEvents(void (*)(void *, HBA_WWN, HBA_UINT32), void *, HBA_HANDLE,
                                     HBA_WWN, HBA_PORTSTATISTICS, HBA_UINT32, HBA_CALLBACKHANDLE *)
{
    return HBA_STATUS_ERROR_NOT_SUPPORTED;
}

QVT_SNIA_EXPORT HBA_STATUS
QVT_RegisterForTargetEvents(void (*callback)(void *, HBA_WWN, HBA_WWN, HBA_UINT32), void *userData,
                            HBA_HANDLE, HBA_WWN hbaPortWWN, HBA_WWN discoveredPortWWN,
                            HBA_CALLBACKHANDLE *callbackHandle, HBA_UINT32 allTargets)
{
    qvtl_records_read_guard hold;
    // The last two arguments change places: the slot has callbackHandle before allTargets, while
    // the implementation takes allTargets first.
    return qvtl_targetevent_register(callback, userData, hbaPortWWN, discoveredPortWWN, allTargets,
                                     callbackHandle);
}

// Link incident events are not supported; no callback handle is written.
QVT_SNIA_EXPORT HBA_STATUS QVT_RegisterForLinkEvents(void (*)(void *, HBA_WWN, HBA_UINT32, void *,
                                                              HBA_UINT32),
                                                     void *, void *, HBA_UINT32, HBA_HANDLE,
                                                     HBA_CALLBACKHANDLE *)
{
    return HBA_STATUS_ERROR_NOT_SUPPORTED;
}

// Holding a guard here could deadlock. If the callback in progress called QVT_FreeLibrary, the
// free would wait for the guard, the guard for this call to return, and this call for the callback
// to finish.
QVT_SNIA_EXPORT HBA_STATUS QVT_RemoveCallback(HBA_CALLBACKHANDLE callbackHandle)
{
    return qvtl_remove_callback(callbackHandle);
}

QVT_SNIA_EXPORT HBA_STATUS QVT_HBA_GetEventBuffer(HBA_HANDLE handle, HBA_EVENTINFO *EventBuffer,
                                                  HBA_UINT32 *EventBufferCount)
{
    qvtl_records_read_guard hold;
    return qvtl_get_event_buffer(handle, EventBuffer, EventBufferCount);
}

// ---- Registration ----

namespace {

// The 24 slots the two table versions share, in the header's order.
template <typename Table>
void fill_version1_slots(Table *t)
{
    // Slots are set by member name, so one template serves both table types without a cast between
    // them, and the compiler checks each signature. The table is not cleared first: a slot added
    // to the header but not assigned here would keep whatever the caller left in it.
    t->GetVersionHandler = QVT_GetVersion;
    t->LoadLibraryHandler = QVT_LoadLibrary;
    t->FreeLibraryHandler = QVT_FreeLibrary;
    t->GetNumberOfAdaptersHandler = QVT_GetNumberOfAdapters;
    t->GetAdapterNameHandler = QVT_GetAdapterName;
    t->OpenAdapterHandler = QVT_OpenAdapter;
    t->CloseAdapterHandler = QVT_CloseAdapter;
    t->GetAdapterAttributesHandler = QVT_GetAdapterAttributes;
    t->GetAdapterPortAttributesHandler = QVT_GetAdapterPortAttributes;
    t->GetPortStatisticsHandler = QVT_GetPortStatistics;
    t->GetDiscoveredPortAttributesHandler = QVT_GetDiscoveredPortAttributes;
    t->GetPortAttributesByWWNHandler = QVT_GetPortAttributesByWWN;
    // The shared slots take the handle-based pass-through calls; their V2 counterparts have slots
    // of their own in the longer table.
    t->SendCTPassThruHandler = QVT_HBA_SendCTPassThru;
    t->RefreshInformationHandler = QVT_RefreshInformation;
    t->ResetStatisticsHandler = QVT_HBA_ResetStatistics;
    t->GetFcpTargetMappingHandler = QVT_HBA_GetFcpTargetMapping;
    t->GetFcpPersistentBindingHandler = QVT_HBA_GetFcpPersistentBinding;
    t->GetEventBufferHandler = QVT_HBA_GetEventBuffer;
    t->SetRNIDMgmtInfoHandler = QVT_HBA_SetRNIDMgmtInfo;
    t->GetRNIDMgmtInfoHandler = QVT_HBA_GetRNIDMgmtInfo;
    t->SendRNIDHandler = QVT_HBA_SendRNID;
    t->ScsiInquiryHandler = QVT_HBA_SendScsiInquiry;
    t->ReportLUNsHandler = QVT_HBA_SendReportLUNs;
    t->ReadCapacityHandler = QVT_HBA_SendReadCapacity;
}

}  // namespace

// The size check stops the build if the header gains or loses a slot, as a reminder to adjust the
// assignments. With 8-byte pointers the table is 24 * 8 = 192 bytes.
static_assert(sizeof(HBA_ENTRYPOINTS) == 24 * sizeof(void (*)()), "24 version-1 slots");
// The 54 are the 24 shared slots plus the 30 assigned in HBA_RegisterLibraryV2. The check counts
// slots only; it cannot notice one that is never assigned.
static_assert(sizeof(HBA_ENTRYPOINTSV2) == 54 * sizeof(void (*)()), "54 version-2 slots");
// The first version 2 slot must start where the version 1 table ends, at byte 192 with 8-byte
// pointers, so exactly 24 pointer-sized slots precede it.
static_assert(offsetof(HBA_ENTRYPOINTSV2, OpenAdapterByWWNHandler) == sizeof(HBA_ENTRYPOINTS),
              "version 2 continues version 1");

// Registration only writes function pointers into the caller's table. It loads nothing and keeps
// no reference to the table; adapters become visible once the caller goes through
// LoadLibraryHandler.
QVT_SNIA_EXPORT HBA_STATUS HBA_RegisterLibrary(HBA_ENTRYPOINTS *entrypoints)
{
    if (!entrypoints)
        return HBA_STATUS_ERROR_ARG;
    fill_version1_slots(entrypoints);
    return HBA_STATUS_OK;
}

QVT_SNIA_EXPORT HBA_STATUS HBA_RegisterLibraryV2(HBA_ENTRYPOINTSV2 *entrypoints)
{
    // The test comes before the first write, so a null table gets an argument error and nothing is
    // touched.
    if (!entrypoints)
        return HBA_STATUS_ERROR_ARG;
    // Here the template is instantiated for the longer table and fills its shared slots; the
    // assignments below supply the rest.
    fill_version1_slots(entrypoints);
    HBA_ENTRYPOINTSV2 &t = *entrypoints;
    t.OpenAdapterByWWNHandler = QVT_OpenAdapterByWWN;
    t.GetFcpTargetMappingV2Handler = QVT_HBA_GetFcpTargetMappingV2;
    t.SendCTPassThruV2Handler = QVT_HBA_SendCTPassThruV2;
    // This slot's function has an empty body, so calling it returns at once and the adapter list
    // stays as it is.
    t.RefreshAdapterConfigurationHandler = QVT_RefreshAdapterConfiguration;
    t.GetBindingCapabilityHandler = QVT_HBA_GetBindingCapability;
    t.GetBindingSupportHandler = QVT_HBA_GetBindingSupport;
    t.SetBindingSupportHandler = QVT_HBA_SetBindingSupport;
    t.SetPersistentBindingV2Handler = QVT_HBA_SetPersistentBindingV2;
    t.GetPersistentBindingV2Handler = QVT_HBA_GetPersistentBindingV2;
    t.RemovePersistentBindingHandler = QVT_HBA_RemovePersistentBinding;
    t.RemoveAllPersistentBindingsHandler = QVT_HBA_RemoveAllPersistentBindings;
    t.SendRNIDV2Handler = QVT_HBA_SendRNIDV2;
    t.ScsiInquiryV2Handler = QVT_HBA_SendScsiInquiryV2;
    t.ScsiReportLUNsV2Handler = QVT_HBA_SendReportLUNsV2;
    t.ScsiReadCapacityV2Handler = QVT_HBA_SendReadCapacityV2;
    t.GetVendorLibraryAttributesHandler = QVT_HBA_GetVendorLibraryAttributes;
    t.RemoveCallbackHandler = QVT_RemoveCallback;
    t.RegisterForAdapterAddEventsHandler = QVT_RegisterForAdapterAddEvents;
    t.RegisterForAdapterEventsHandler = QVT_RegisterForAdapterEvents;
    t.RegisterForAdapterPortEventsHandler = QVT_RegisterForAdapterPortEvents;
    t.RegisterForAdapterPortStatEventsHandler = QVT_RegisterForAdapterPortStatEvents;
    t.RegisterForTargetEventsHandler = QVT_RegisterForTargetEvents;
    t.RegisterForLinkEventsHandler = QVT_RegisterForLinkEvents;
    t.SendRPLHandler = QVT_HBA_SendRPL;
    t.SendRPSHandler = QVT_HBA_SendRPS;
    t.SendSRLHandler = QVT_HBA_SendSRL;
    t.SendLIRRHandler = QVT_HBA_SendLIRR;
    t.GetFC4StatisticsHandler = QVT_HBA_GetFC4Statistics;
    // This slot answers that it is not supported; the variant that does return figures is exported
    // by name only and is not reachable through the table.
    t.GetFCPStatisticsHandler = QVT_HBA_GetFCPStatistics;
    // This is the last of the 30 additional slots. A new one needs its assignment here and a new
    // total in the size check above.
    t.SendRLSHandler = QVT_HBA_SendRLS;
    return HBA_STATUS_OK;
}
