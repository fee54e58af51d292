#ifndef QVTL_IOC_H
#define QVTL_IOC_H

// Operations on one IOC (PCI function). Every operation that sends a driver
// command returns the transport's status when that is not OK, else the status
// the driver wrote; outputs are valid only when the result is QVT_STATUS_OK.

#include <cstdint>

#include "qvt_ioc_records.h"
#include "qvt_status.h"
#include "qvtl_stats_nvpair.h"
#include "qvtl_types.h"

// Handle accessors (no driver command).
void qvtl_ioc_get_path(qvtl_t *qvtl, char *devpath, char *hwpath, char *adapter_hwpath);
void qvtl_ioc_close(qvtl_t *qvtl);
wwn_t qvtl_ioc_get_pwwn(qvtl_t *qvtl);
wwn_t qvtl_ioc_get_nwwn(qvtl_t *qvtl);
mac_t qvtl_ioc_get_mac(qvtl_t *qvtl);
mac_t qvtl_ioc_get_factory_mac(qvtl_t *qvtl);
// Refreshes the cached current MAC from the IOC information when that query
// succeeds; returns the (possibly cached) current MAC.
mac_t qvtl_ioc_get_current_mac(qvtl_t *qvtl);
uint32_t qvtl_ioc_get_port_id(qvtl_t *qvtl);
qvt_ioc_type_t qvtl_ioc_get_ioc_type(qvtl_t *qvtl);
// The port name, as the calling thread's own copy (valid until its next
// call): a rename may change the handle's name meanwhile.
char *qvtl_ioc_get_name(qvtl_t *qvtl);
char *qvtl_ioc_get_sn(qvtl_t *qvtl);
uint16_t qvtl_ioc_get_instance(qvtl_t *qvtl);
int qvtl_ioc_get_pcifn(qvtl_t *qvtl);
int qvtl_ioc_get_adapter_id(qvtl_t *qvtl);
int qvtl_ioc_get_index(qvtl_t *qvtl);

// Lookups over the global IOC list.
qvtl_t *qvtl_ioc_get_by_eth_name(const char *eth_name);
int qvtl_ioc_get_inst_num_by_pwwn(wwn_t pwwn);  // -1 when none
int qvtl_ioc_get_inst_num_by_mac(mac_t mac);    // -1 when none
int qvtl_ioc_get_global_index(qvtl_t *qvtl);    // -1 when none

// Driver commands.
qvt_status_t qvtl_ioc_compare_versions(qvtl_t *qvtl);
qvt_status_t qvtl_iocfc_get_attr(qvtl_t *qvtl, qvt_iocfc_attr_t *iocfc_attr);
qvt_status_t qvtl_ioc_enable(qvtl_t *qvtl);
qvt_status_t qvtl_ioc_disable(qvtl_t *qvtl);
qvt_status_t qvtl_ioc_get_attr(qvtl_t *qvtl, qvt_ioc_attr_t *ioc_attr);
qvt_status_t qvtl_ioc_get_info(qvtl_t *qvtl, qvt_ioctl_ioc_info_t *ioc_info);
qvt_status_t qvtl_ioc_get_stats(qvtl_t *qvtl, const qvtl_stats_t **stats_desc,
                                qvt_ioc_stats_t *ioc_stats);
qvt_status_t qvtl_ioc_get_fwstats(qvtl_t *qvtl, const qvtl_stats_t **stats_desc,
                                  qvt_fw_stats_t *fwstats);
qvt_status_t qvtl_ioc_reset_stats(qvtl_t *qvtl);
qvt_status_t qvtl_ioc_reset_fwstats(qvtl_t *qvtl);
// Interrupt moderation; adapter-wide and range-checked on device-id group A.
qvt_status_t qvtl_iocfc_intr_set(qvtl_t *qvtl, qvt_boolean_t coalesce, uint16_t delay,
                                 uint16_t latency);
// The same for this handle alone, recorded in the configuration store.
qvt_status_t qvtl_iocfc_intr_set_internal(qvtl_t *qvtl, qvt_boolean_t coalesce, uint16_t delay,
                                          uint16_t latency);
// Sets the IOC (port) name: at most 63 characters, no control characters,
// '"' or ';' (QVT_STATUS_EINVAL, nothing sent). Renames run one at a time
// (with the adapters'), so that the driver, the handle and the file end with
// the name of one call.
qvt_status_t qvtl_ioc_set_name(qvtl_t *qvtl, const char *name);
qvt_status_t qvtl_ioc_is_operational(qvtl_t *qvtl, qvt_boolean_t *op_state);
// Replaces *qvtl by an operational function of the same port when it is not
// operational itself; always QVT_STATUS_OK.
qvt_status_t qvtl_ioc_get_operational_pf(qvtl_t **qvtl);

// Discovery helpers.
void qvtl_fill_ioc_info(qvtl_t *ioc, const qvt_ioctl_ioc_info_t *info);
qvt_boolean_t qvtl_get_pcifn_from_hwpath(const char *path, int *id);
// Registers the IOC in the configuration store (and takes its interface name).
void qvtl_get_ioc_params(qvtl_t *ioc, const qvt_ioctl_ioc_info_t *info);

#endif  // QVTL_IOC_H
