#ifndef QVTL_DISCOVERY_H
#define QVTL_DISCOVERY_H

// Discovery: the PCI functions (IOCs) of both drivers, their handles, the
// adapters and ports they group into, the lookups over them and the
// library's start and stop calls. Scans, frees and lookups must not overlap:
// the caller serialises them; lookups may run on several threads between
// scans.

#include <pthread.h>

#include <cstdint>

#include "qvt_status.h"
#include "qvtl_types.h"

// Stores the application id; returns QVT_STATUS_OK.
qvt_status_t qvtl_libinit(qvt_aen_app_t app_id);
void qvtl_libexit(void);
qvt_aen_app_t qvtl_get_app_id(void);

// Full discovery: rebuilds the IOC list and groups it into adapters and
// ports. Returns the adapter count; 0 when none was found or a query failed
// (the last status then says why).
int qvtl_adapter_scan(void);
// Closes the shared descriptors and frees the IOC list and the adapters.
void qvtl_adapter_free(void);
int qvtl_adapter_get_count(void);

// Rebuilds the global IOC list from both drivers; returns its count.
int qvtl_ioc_scan(void);
void qvtl_ioc_free(void);
int qvtl_ioc_get_num(void);
qvtl_t *qvtl_ioc_get_list(void);
// Closes the shared Ethernet and IP-over-FC descriptors; fd and ipfc_fd of
// every global handle become -1.
void qvtl_ioc_handles_close(void);
// "/etc/qvt.conf": the configuration store's path.
const char *qvtl_get_cfg_path(void);

// Generic lists of IOC handles (e_ic), adapters (e_ad) and ports (e_prt).
void *qvtl_list_find(void *head, int id, ADAPTER_IOC kind);
void qvtl_list_append(void *head, void *node, ADAPTER_IOC kind);
void qvtl_list_free(void *head, ADAPTER_IOC kind);

// Lookups (adapter ids from 1, port numbers from 0); NULL when none matches.
qvtl_adapter_t *qvtl_adapter_get_by_idx(int ad_idx);
qvtl_port_t *qvtl_adapter_get_port(qvtl_adapter_t *adapter, int port_idx);
qvtl_adapter_t *qvtl_adapter_get_by_str(const char *text);
qvtl_t *qvtl_adapter_get_ioc_by_str(const char *text);
qvtl_t *qvtl_adapter_get_ioc_by_wwn(wwn_t wwn);
qvtl_t *qvtl_adapter_get_ioc_by_mac(mac_t mac);
qvtl_t *qvtl_adapter_get_ioc_by_inst(uint16_t instance);
// The FC or FCoE function of that FC driver instance.
qvtl_t *qvtl_adapter_get_fc_by_inst(uint16_t instance);
qvtl_t *qvtl_adapter_get_first_ioc(qvtl_adapter_t *adapter);
qvtl_t *qvtl_adapter_open_ioc(int ioc_idx);

// Small services.
int qvtl_get_unix_fd(qvtl_t *qvtl);
void qvtl_update_file_handle(qvtl_t *src, qvtl_t *dst);
char *qvtl_ioc_get_eth_name(qvtl_t *qvtl);
// Lock and unlock a process mutex (the event units' lists).
int qvtl_get_mutex_lock(pthread_mutex_t *mutex);
int qvtl_release_mutex_lock(pthread_mutex_t *mutex);
// Formats the local time of `secs` with "%x %X" into at most len - 1
// characters; QVT_STATUS_FAILED when nothing was produced.
qvt_status_t qvtl_get_time_string(uint64_t secs, char *out, uint8_t len);

// Same-adapter test: the two PCI paths have the same domain and bus.
bool qvtl_compare_ad_hwpath(const char *a, const char *b);

// The PCI function map of the last IOC scan (test and tool access).
int qvtl_pci_map_count(void);
const qvtl_pci_host_map_t *qvtl_pci_map_entry(int index);

#endif  // QVTL_DISCOVERY_H
