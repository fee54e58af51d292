#ifndef QVTL_DISCOVERY_STATE_H
#define QVTL_DISCOVERY_STATE_H

// Process-wide state of discovery, shared by the discovery units only.

#include "qvt_status.h"
#include "qvtl_types.h"

struct qvtl_discovery_state {
    qvtl_pci_host_map_t map[QVTL_MAX_PCI_FUNCS];
    int map_count = 0;     // entries in use
    int qvt_inst_cnt = 0;  // entries of the FC driver (they come first)
    qvtl_t *ioc_list = nullptr;
    int total = 0;  // IOCs in the global list
    qvtl_adapter_t *adapter_list = nullptr;
    int adapter_count = 0;
    int eth_fd = -1;   // the Ethernet driver's device, shared by the Ethernet handles
    int ipfc_fd = -1;  // the IP-over-FC device, shared by the FC handles
    qvt_aen_app_t application_id = qvt_aen_app_pmx;
};

// Scans one driver's functions into the map (FC: the qvt driver, else rzn).
qvt_status_t qvtl_sysfs_scan(qvt_ioc_type_t type);
// Scans one driver: returns the number of its IOCs, or -1.
int qvtl_ioc_scan_cna(qvt_ioc_type_t type);

#endif
