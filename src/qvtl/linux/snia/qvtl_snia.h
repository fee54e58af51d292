// Implementations behind the vendor functions of the HBA API library: the
// library's load and free, adapter handles and names, attributes and
// statistics, bindings and RNID management data, and the lookups they share.
// Handles are adapter ids (1 upwards); every function works on the adapter
// list that the first load built and that the last free releases.
#ifndef QVTL_SNIA_H
#define QVTL_SNIA_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "qvt_hbaapi.h"
#include "qvtl.h"
#include "qvtl_records_guard.h"
#include "qvtl_text.h"

// Whether an adapter-access call failed. A failure writes `format`, which
// names the call, with its status to the standard error stream: the one
// line this library, which keeps no log, writes for each failed call.
inline bool qvtl_snia_failed(qvt_status_t st, const char *format)
{
    if (st == QVT_STATUS_OK)
        return false;
    fprintf(stderr, format, (int)st);
    return true;
}

// ---- Load and free (qvtl_snia_lifecycle.cpp) ----

// SNIA load: records the SNIA application id, scans the adapters unless an
// earlier load of either interface holds them, and starts event delivery on
// the first SNIA load (or resumes it, below). Returns the status of
// recording the application id (HBA_STATUS_OK on a load that finds the
// library already loaded).
HBA_STATUS qvtl_snia_load(void);
// In a fork's child of a loaded client, which has no event thread, starts
// event delivery: at its first load or registration. Elsewhere nothing.
void qvtl_snia_resume_events(void);
// SNIA free: stops event delivery with the last SNIA load and releases the
// adapters with the last load of either interface, once the calls reading
// them have returned and the event thread has ended; the adapter count is 0
// from then on. It waits for the event thread holding no lock, so a
// callback of that thread may load or free meanwhile. A free without a load
// changes nothing. Always HBA_STATUS_OK.
HBA_STATUS qvtl_snia_free(void);
// OEM load and free: the same without the application id and event delivery.
HBA_STATUS qvtl_oem_load(void);
HBA_STATUS qvtl_oem_free(void);
// Scans the adapters, under the records' write guard; a count above 0
// becomes the stored adapter count, none prints "No Adapter Found!" and
// leaves the stored count. Returns the count found. The caller holds the
// load lock.
int qvtl_adapter_get_init(void);
// The adapter count stored by the last scan that found adapters; 0 once
// the last load is freed.
HBA_UINT32 qvtl_adapter_get_number(void);
// Fills the vendor library attributes; returns 1.
HBA_UINT32 qvtl_vendor_lib_get_attributes(HBA_LIBRARYATTRIBUTES *attributes);

// ---- Handles, names and lookups (qvtl_snia_handles.cpp) ----

wwn_t qvtl_snia_wwn(const HBA_WWN &wwn);
HBA_WWN qvtl_snia_hba_wwn(wwn_t wwn);

// Clears the whole SNIA text field and copies the driver's text into it,
// cut to fit and terminated.
template <size_t N, size_t M>
void qvtl_snia_put_text(char (&field)[N], const char (&text)[M])
{
    memset(field, 0, N);
    qvtl_copy_text(field, text);
}

// The adapter a handle names, or null.
qvtl_adapter_t *qvtl_snia_adapter(HBA_HANDLE handle);
// The adapter's port with the lowest number, or null.
qvtl_port_t *qvtl_snia_first_port(qvtl_adapter_t *adapter);
// The adapter's port with that number, or null.
qvtl_port_t *qvtl_snia_port(qvtl_adapter_t *adapter, HBA_UINT32 port_index);
// The FC or FCoE function whose port or node WWN is `wwn`, or null.
qvtl_t *qvtl_snia_fc_by_wwn(const HBA_WWN &wwn);

// ---- Port reference (qvtl_snia_port_ref.cpp) ----

// The local FC port a vendor function names, resolved once by the lookup
// rules above: the adapter (when named by handle), the port and the port's
// FC function (its first FC or FCoE function). When one is missing, `fc` is
// null and `status` holds what the vendor function returns for it.
struct qvtl_snia_port_ref {
    qvtl_adapter_t *adapter = nullptr;
    qvtl_port_t *port = nullptr;
    qvtl_t *fc = nullptr;
    HBA_STATUS status = HBA_STATUS_OK;  // HBA_STATUS_OK exactly when `fc` is set

    // A vendor function's first status: the lookup's, else
    // HBA_STATUS_ERROR_ARG when one of the caller's records is null, else
    // HBA_STATUS_OK (0), so that `if (HBA_STATUS st = ref.check(...))`
    // returns the failures.
    template <class... Records>
    HBA_STATUS check(const Records *...records) const
    {
        if (!fc)
            return status;
        return ((records != nullptr) && ...) ? HBA_STATUS_OK : HBA_STATUS_ERROR_ARG;
    }
};

// The port numbered `port_index` on the adapter `handle` names: 3 when the
// handle names no adapter or the adapter has no such port, 6 when the port
// has no FC function.
qvtl_snia_port_ref qvtl_snia_port_at(HBA_HANDLE handle, HBA_UINT32 port_index);
// The first port of the adapter `handle` names: `no_port` when there is no
// adapter or it has no port, `no_fc` when the port has no FC function.
qvtl_snia_port_ref qvtl_snia_first_port_of(HBA_HANDLE handle,
                                           HBA_STATUS no_port = HBA_STATUS_ERROR_INVALID_HANDLE,
                                           HBA_STATUS no_fc = HBA_STATUS_ERROR_INVALID_HANDLE);
// The FC function whose port or node WWN is `wwn` (no adapter or port
// named): `unknown` when none has it.
qvtl_snia_port_ref qvtl_snia_port_by_wwn(const HBA_WWN &wwn,
                                         HBA_STATUS unknown = HBA_STATUS_ERROR_ILLEGAL_WWN);

// Reads the port attributes of `fc` into *attr, cleared first. A failed
// query is reported with `format` (qvtl_snia_failed) and gives false.
bool qvtl_snia_port_attr(qvtl_t *fc, qvt_port_attr_t *attr,
                         const char *format = "qvtl_port_get_attr status %d \n");

// Writes the name of the adapter at `adapter_index` (its driver name, else
// its serial number) into the caller's 256-byte buffer. 6 for an index out
// of range or an adapter without port, 3 when its first port has no FC
// function; the buffer is then untouched.
HBA_STATUS qvtl_get_name(HBA_UINT32 adapter_index, char *adapter_name);
// The handle of the adapter whose serial number, name or PCI path is `name`;
// 0 when none is (or name is null).
HBA_HANDLE qvtl_open_by_name(const char *name);
// Writes the handle of the adapter with an FC function of that port or node
// WWN; 5 when none has it (nothing written).
HBA_STATUS qvtl_open_by_wwn(HBA_HANDLE *handle, const HBA_WWN &wwn);
// Handles hold nothing: closing and refreshing change nothing.
void qvtl_close(HBA_HANDLE handle);
void qvtl_adapter_refresh_information(HBA_HANDLE handle);

// ---- Attributes (qvtl_snia_attributes.cpp) ----

HBA_PORTTYPE qvtl_port_type_convert(uint32_t driver_type);
HBA_PORTSTATE qvtl_port_state_convert(uint32_t driver_state);
HBA_PORTSPEED qvtl_port_speed_convert(uint32_t driver_speed);
// Marks FC-4 type 8 (SCSI-FCP) in a cleared FC-4 types field, as FC-GS
// encodes it: bit 8 of the big-endian first word, bytes 00 00 01 00.
void qvtl_port_set_fc4type(HBA_FC4TYPES *types);

// Reads the IOC attributes of `fc` and fills the SNIA adapter record from
// them (the IOC attributes also to `ioc_attr` when not null). 1 when the
// query fails (message printed), the record then untouched.
HBA_STATUS qvtl_snia_fill_adapter_attributes(qvtl_t *fc, HBA_ADAPTERATTRIBUTES *attributes,
                                             qvt_ioc_attr_t *ioc_attr);
// Adapter attributes from the FC function of the first port: 1 for no
// adapter or port, 3 for no FC function, 1 when the query fails.
HBA_STATUS qvtl_adapter_get_attributes(HBA_HANDLE handle, HBA_ADAPTERATTRIBUTES *attributes);
// Local port attributes by port number: 3 for no adapter or port, 6 for a
// port without FC function, 1 when the port query fails (record untouched).
HBA_STATUS qvtl_port_get_attributes(HBA_HANDLE handle, HBA_UINT32 port_index,
                                    HBA_PORTATTRIBUTES *attributes);
// Local port attributes by port or node WWN: 6 when no FC function has it.
HBA_STATUS qvtl_port_get_attributes_by_wwn(HBA_HANDLE handle, const HBA_WWN &wwn,
                                           HBA_PORTATTRIBUTES *attributes);

// ---- Statistics (qvtl_snia_statistics.cpp) ----

// Port counters of the FC function of a port: 3 for no adapter or port, 6
// for no FC function, 1 when the query fails (record untouched).
HBA_STATUS qvtl_port_get_statistics(HBA_HANDLE handle, HBA_UINT32 port_index,
                                    HBA_PORTSTATISTICS *statistics);
// Clears them; a missing adapter, port or FC function does nothing.
void qvtl_port_reset_statistics(HBA_HANDLE handle, HBA_UINT32 port_index);
// SCSI-FCP statistics of the FC function with that port or node WWN: I/O
// requests summed over its I-T nexuses (at most 512 remote ports), megabytes
// (10^6 bytes) from the port counters. 2 for another FC-4 type, 6 when no
// FC function has the WWN, 1 when the remote ports or the port counters
// cannot be read; the record is written only on success.
HBA_STATUS qvtl_port_get_fc4_statistics(HBA_HANDLE handle, const HBA_WWN &port_wwn,
                                        HBA_UINT8 fc4_type, HBA_FC4STATISTICS *statistics);

// ---- Bindings, RNID management data, events (qvtl_snia_bindings.cpp) ----

HBA_STATUS qvtl_get_rnid_mgmt_info(HBA_HANDLE handle, HBA_MGMTINFO *info);
HBA_STATUS qvtl_set_rnid_mgmt_info(HBA_HANDLE handle, const HBA_MGMTINFO *info);
HBA_STATUS qvtl_get_binding_capability(HBA_BIND_CAPABILITY *capability);
HBA_STATUS qvtl_port_get_binding_support(HBA_BIND_CAPABILITY *capability);
// The binding requests: 5 for a port WWN of no FC function, else 2.
HBA_STATUS qvtl_port_set_binding_support(const HBA_WWN &port_wwn);
HBA_STATUS qvtl_port_set_persistent_binding_v2(const HBA_WWN &port_wwn);
HBA_STATUS qvtl_port_get_persistent_binding_v2(const HBA_WWN &port_wwn);
HBA_STATUS qvtl_port_remove_persistent_binding(const HBA_WWN &port_wwn);
HBA_STATUS qvtl_port_remove_all_persistent_binding(const HBA_WWN &port_wwn);
// 3 for a handle without FC function on its first port, else 2.
HBA_STATUS qvtl_port_get_persistent_binding(HBA_HANDLE handle);

// ---- Logical and remote ports (qvtl_snia_remote_ports.cpp) ----

// The room every remote-port list is read into.
constexpr int kSniaMaxRports = 512;

// Fabric name of the logical port `pwwn` of `fc` (virtual fabric 0); the
// query's status, `fabric_name` written only on success.
qvt_status_t qvtl_snia_lport_fabric_name(qvtl_t *fc, wwn_t pwwn, wwn_t *fabric_name);
// The remote ports of the logical port `pwwn`: at most 512 WWNs into
// `rports`, their number into `count`; the list's status, nothing written
// on failure.
qvt_status_t qvtl_snia_lport_rports(qvtl_t *fc, wwn_t pwwn, wwn_t (&rports)[kSniaMaxRports],
                                    uint32_t *count);
// Number of remote ports of the logical port `pwwn` (at most 512).
qvt_status_t qvtl_snia_lport_rport_count(qvtl_t *fc, wwn_t pwwn, uint32_t *count);
// A discovered port's attributes: 3 for no adapter or port, 6 for no FC
// function, 1 when the local port, the list or the remote port cannot be
// read (message printed), 6 for an index past the list. The discovered-port
// count is written before the index check; the rest only on success.
HBA_STATUS qvtl_rport_get_attributes(HBA_HANDLE handle, HBA_UINT32 port_index,
                                     HBA_UINT32 discovered_index, HBA_PORTATTRIBUTES *attributes);

// The FC function of the given adapter's ports whose logical port lists the
// remote port `rpwwn`; null when none does, when the handle names no
// adapter or port, or when the adapter's attributes cannot be read
// (message printed). The search stops at a port without FC function.
qvtl_t *qvtl_get_lport_for_rport(HBA_HANDLE handle, const HBA_WWN &rpwwn);

// ---- ELS and CT pass-through (qvtl_snia_passthru.cpp) ----
// Each finds its local FC function (5 for a port WWN of none; 3 for the
// version-1 forms), returns the adapter-access status when the local or
// remote port attributes cannot be read, 34 for a local port without FC
// address, 35 for a remote one, 1 when the exchange fails (message
// printed), else 0 with the reply (accept or reject) in `rsp` and, except
// for version-1 CT, its length in `*rsp_len`. 4 for null buffers.
HBA_STATUS qvtl_send_srl(const HBA_WWN &hba_port_wwn, const HBA_WWN &wwn, HBA_UINT32 domain,
                         void *rsp, HBA_UINT32 *rsp_len);
HBA_STATUS qvtl_send_rls(const HBA_WWN &hba_port_wwn, const HBA_WWN &dest_wwn, void *rsp,
                         HBA_UINT32 *rsp_len);
HBA_STATUS qvtl_send_lirr(const HBA_WWN &source_wwn, const HBA_WWN &dest_wwn, HBA_UINT8 function,
                          HBA_UINT8 type, void *rsp, HBA_UINT32 *rsp_len);
HBA_STATUS qvtl_send_rnid(HBA_HANDLE handle, const HBA_WWN &wwn, void *rsp, HBA_UINT32 *rsp_len);
// With a non-zero `dest_fcid`, also 1 ("destWWN doesn't match the one in
// ACC") unless the reply holds 16 bytes or more and names `dest_wwn` in
// bytes 8-15.
HBA_STATUS qvtl_send_rnid_v2(const HBA_WWN &hba_port_wwn, const HBA_WWN &dest_wwn,
                             HBA_UINT32 dest_fcid, HBA_UINT32 node_id_data_format, void *rsp,
                             HBA_UINT32 *rsp_len);
HBA_STATUS qvtl_send_ct_passthru(HBA_HANDLE handle, void *req, HBA_UINT32 req_len, void *rsp,
                                 HBA_UINT32 rsp_len);
HBA_STATUS qvtl_send_ct_passthru_v2(const HBA_WWN &hba_port_wwn, void *req, HBA_UINT32 req_len,
                                    void *rsp, HBA_UINT32 *rsp_len);

// ---- Events (qvtl_snia_events.cpp) ----
// Registrations: 0 with the callback handle written, 1 when the adapter
// access library refuses (nothing kept), 4 for a null callback or handle.
// A port or target registration for a WWN of no FC function returns 5: the
// driver would never report to it.

// For the adapter's add and remove events; a handle of no adapter
// registers for every adapter's add event.
HBA_STATUS qvtl_adapterevent_register(void (*callback)(void *, HBA_WWN, HBA_UINT32),
                                      void *user_data, HBA_HANDLE handle,
                                      HBA_CALLBACKHANDLE *callback_handle);
HBA_STATUS qvtl_adapteraddevent_register(void (*callback)(void *, HBA_WWN, HBA_UINT32),
                                         void *user_data, HBA_CALLBACKHANDLE *callback_handle);
HBA_STATUS qvtl_portevent_register(void (*callback)(void *, HBA_WWN, HBA_UINT32, HBA_UINT32),
                                   void *user_data, const HBA_WWN &port_wwn,
                                   HBA_CALLBACKHANDLE *callback_handle);
// All targets of the port when `all_targets` is not 0, else the one.
HBA_STATUS qvtl_targetevent_register(void (*callback)(void *, HBA_WWN, HBA_WWN, HBA_UINT32),
                                     void *user_data, const HBA_WWN &hba_port_wwn,
                                     const HBA_WWN &discovered_port_wwn, HBA_UINT32 all_targets,
                                     HBA_CALLBACKHANDLE *callback_handle);
// 0 once the registration is unlinked and no call of it is in progress
// (from inside its own callback: once unlinked); 1 for a handle that names
// no registration.
HBA_STATUS qvtl_remove_callback(HBA_CALLBACKHANDLE callback_handle);
// Fetches at most min(*count, 64) queued events of the first port's FC
// function and writes its port online and offline events (0x202, 0x201,
// the port's FC address), setting *count to their number. 3 for no FC
// function, 1 when the fetch fails (message printed); the status of the
// last entry's port lookup otherwise.
HBA_STATUS qvtl_get_event_buffer(HBA_HANDLE handle, HBA_EVENTINFO *buffer, HBA_UINT32 *count);

// ---- Target mapping (qvtl_snia_fcpmap.cpp) ----

// One entry of the FCP target mapping as the library builds it: the OS
// device of one LUN of one target and the FC identity behind it.
typedef struct qvt_port_fcpmap_s {
    char osdevname[256];  // "/dev/sdc"; empty when the LUN has no OS device
    uint32_t bus;
    uint32_t target;
    uint32_t oslun;  // single-level LUN, address-method bits cleared
    uint32_t fcid;   // the remote port's FC address as the driver holds it
    wwn_t nwwn;
    wwn_t pwwn;
    lun_t fcplun;  // the REPORT LUNS entry, bytes as received
    char luid[256];
} qvt_port_fcpmap_t;
static_assert(sizeof(qvt_port_fcpmap_t) == 552, "mapping entry layout");

// The most entries a mapping holds.
constexpr int kSniaMaxMappings = 512;

// Builds the mapping of the local FC function `fc` into `map` (room for
// kSniaMaxMappings entries) and their number into `*nmaps`: one entry per
// LUN of each target-role remote port (a target whose REPORT LUNS fails or
// lists nothing gets one LUN-0 entry). Returns 0, or the status of the
// identity or remote-port-list query, or QVT_STATUS_ENOMEM when a LUN list
// could not be allocated (nothing written to `*nmaps`). Remote ports whose
// attributes or SCSI address cannot be read are left out; entries past
// kSniaMaxMappings are dropped.
qvt_status_t qvtl_port_get_fcpmapping(qvtl_t *fc, qvt_port_fcpmap_t *map, int *nmaps);

// The mapping of the first port's FC function (3 when there is none) or of
// the FC function with `port_wwn` (5 when none has it). 1 when the working
// arrays cannot be allocated; the build's own status unchanged. A caller
// array too short for every entry gets those that fit, `NumberOfEntries`
// the full count and HBA_STATUS_ERROR_MORE_DATA.
HBA_STATUS qvtl_port_get_fcp_target_mapping(HBA_HANDLE handle, HBA_FCPTARGETMAPPING *mapping);
HBA_STATUS qvtl_port_get_fcp_target_mapping_v2(HBA_HANDLE handle, const HBA_WWN &port_wwn,
                                               HBA_FCPTARGETMAPPINGV2 *mapping);

// ---- SCSI pass-through (qvtl_snia_scsi.cpp) ----
// Version 1 finds the local FC function that sees `port_wwn` (3 when none
// does); version 2 the FC function with `hba_port_wwn` (5 when none has
// it). 4 for null buffers or sizes. 1 when the command fails (message
// printed), 9 for any SCSI status but GOOD (sense in the caller's buffer),
// else 0. Version 2 stores the SCSI status byte of a completed command.
// REPORT LUNS copies at most the caller's size of the reply.

HBA_STATUS qvtl_send_scsi_inquiry(HBA_HANDLE handle, const HBA_WWN &port_wwn, HBA_UINT64 fc_lun,
                                  HBA_UINT8 evpd, HBA_UINT32 page_code, void *rsp,
                                  HBA_UINT32 rsp_size, void *sense, HBA_UINT32 sense_size);
HBA_STATUS qvtl_send_report_luns(HBA_HANDLE handle, const HBA_WWN &port_wwn, void *rsp,
                                 HBA_UINT32 rsp_size, void *sense, HBA_UINT32 sense_size);
HBA_STATUS qvtl_send_read_capacity(HBA_HANDLE handle, const HBA_WWN &port_wwn, HBA_UINT64 fc_lun,
                                   void *rsp, HBA_UINT32 rsp_size, void *sense,
                                   HBA_UINT32 sense_size);
HBA_STATUS qvtl_scsi_inquiry_v2(const HBA_WWN &hba_port_wwn, const HBA_WWN &discovered_wwn,
                                HBA_UINT64 fc_lun, HBA_UINT8 cdb_byte1, HBA_UINT8 cdb_byte2,
                                void *rsp, HBA_UINT32 *rsp_size, HBA_UINT8 *scsi_status,
                                void *sense, HBA_UINT32 *sense_size);
HBA_STATUS qvtl_scsi_report_luns_v2(const HBA_WWN &hba_port_wwn, const HBA_WWN &discovered_wwn,
                                    void *rsp, HBA_UINT32 *rsp_size, HBA_UINT8 *scsi_status,
                                    void *sense, HBA_UINT32 *sense_size);
HBA_STATUS qvtl_scsi_read_capacity_v2(const HBA_WWN &hba_port_wwn, const HBA_WWN &discovered_wwn,
                                      HBA_UINT64 fc_lun, void *rsp, HBA_UINT32 *rsp_size,
                                      HBA_UINT8 *scsi_status, void *sense, HBA_UINT32 *sense_size);

#endif  // QVTL_SNIA_H
