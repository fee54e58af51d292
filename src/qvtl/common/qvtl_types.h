#ifndef QVTL_TYPES_H
#define QVTL_TYPES_H

// Handles of the adapter access library: one qvtl_t per PCI function (IOC),
// grouped into adapters (qvtl_adapter_t) and physical ports (qvtl_port_t).
// The library owns every handle, adapter and port; pointers handed out stay
// valid until the next qvtl_adapter_scan or qvtl_adapter_free.

#include <cstdint>

#include "qvt_defs.h"

// IOC handle.
typedef struct qvtl_s {
    int fd;     // FC: always -1 (each command opens its own descriptor); Ethernet: shared device
    int sg_fd;  // pass-through node, opened and closed by the pass-through operations
    uint32_t host;            // SCSI host number of an FC function
    int ipfc_fd;              // IP-over-FC device, shared by all FC handles
    int instance;             // driver instance; every command carries it in qvtd_num
    int port_num;             // physical port number on the adapter
    char devpath[256];        // command device node
    char ioc_hwpath[32];      // PCI address of the function, e.g. 0000:04:00.1
    char adapter_hwpath[32];  // PCI address of the adapter as the driver reports it
    char serialnum[12];
    char name[64];
    char port_name[64];
    char eth_name[64];
    char friendlyName[256];
    wwn_t pwwn;
    wwn_t nwwn;
    wwn_t factorypwwn;
    wwn_t factorynwwn;
    int id;        // global list: position in the PCI function map; port copy: id within the port
    int pcifn_id;  // PCI function number
    int ad_id;     // adapter id, 1 upwards
    mac_t mac;
    mac_t factory_mac;
    mac_t current_mac;
    qvt_ioc_type_t ioc_type;
    uint16_t vendor_id;
    uint16_t device_id;
    struct qvtl_s *next;
} qvtl_t;

// Physical port: copies of the handles of its FC/FCoE and Ethernet functions.
typedef struct qvtl_port_s {
    int id;  // port number on the adapter
    wwn_t factorypwwn;
    wwn_t factorynwwn;
    mac_t factory_mac;
    uint8_t rsvd[2];
    qvt_ioc_type_t ioc_type;  // type of the port's first IOC
    int ioc_count;            // copies in both lists; ids 0..ioc_count-1 are shared by them
    qvtl_t *fcioc_list;
    qvtl_t *ethioc_list;
    struct qvtl_port_s *next;
} qvtl_port_t;

// Adapter (card).
typedef struct qvtl_adapter_s {
    char serial_num[12];
    char name[64];
    char model_descr[128];
    char adapter_hwpath[32];
    char adapter_type[32];  // "Varyo", "HBA", "CNA", "NIC" or "--"
    int id;                 // 1 upwards in discovery order
    qvt_boolean_t cna_capable;
    qvt_boolean_t trunk_capable;
    int port_count;  // highest port number seen plus one
    qvtl_port_t *port_list;
    struct qvtl_adapter_s *next;
} qvtl_adapter_t;

// Kinds of list for qvtl_list_find/append/free.
typedef enum ADAPTER_IOC {
    e_ic = 0,   // IOC handles
    e_ad = 1,   // adapters
    e_prt = 2,  // ports
} ADAPTER_IOC;

// Application ids: who uses the library (decides the event thread).
typedef enum qvt_aen_app {
    qvt_aen_app_pmx = 0,
    qvt_aen_app_vlt = 1,
    qvt_aen_app_cim = 2,
    qvt_aen_app_snia = 3,
    qvt_aen_app_test = 4,
} qvt_aen_app_t;

// One entry of the PCI function map built from sysfs.
#define QVTL_MAX_PCI_FUNCS 128
typedef struct qvtl_pci_host_map {
    char pci_name[128];
    int host_num;  // SCSI host number (FC functions)
    int instance;  // driver instance
} qvtl_pci_host_map_t;

#endif  // QVTL_TYPES_H
