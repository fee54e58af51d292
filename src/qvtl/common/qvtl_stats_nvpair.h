// Descriptor tables of the drivers' statistics records.
//
// Every statistics record the drivers return is raw data. Each one has a
// constant table here that makes it self-describing: for every counter its
// display text, type, byte offset and id, and for every embedded record or
// union a row that points at that part's own table. Statistics queries hand
// the matching table back beside the record; the agent library's walker turns
// the pair into {"id", "name", "value"} arrays.
//
// Names: for the record "X_t" the table is qvtl_X and its rows qvtl_X_desc.
// Row order is display order. Tables are constant and never freed.
#ifndef QVTL_STATS_NVPAIR_H
#define QVTL_STATS_NVPAIR_H

#include <cstddef>
#include <cstdint>

typedef enum qvtl_field_type {
    QVTL_UINT16 = 0,
    QVTL_UINT32 = 1,
    QVTL_UINT64 = 2,
    QVTL_STRUCT = 3,
    QVTL_UNION = 4,
} qvtl_field_type;

struct qvtl_stats_desc_s;

// One table: the rows describing one record type.
typedef struct qvtl_stats_s {
    int32_t count;                         // number of rows
    char struct_name[64];                  // record type described, e.g. "qvt_port_stats_t"
    const struct qvtl_stats_desc_s *desc;  // first of `count` rows
} qvtl_stats_t;

// One row. Counters are unsigned, in host byte order: 4 bytes for QVTL_UINT32,
// 8 bytes for QVTL_UINT64 (QVTL_UINT16 is defined but no table uses it).
typedef struct qvtl_stats_desc_s {
    qvtl_field_type parent_type;     // QVTL_UNION for members of a union table, else QVTL_STRUCT
    qvtl_field_type type;            // the row's own type
    char desc[64];                   // display text
    uintptr_t offset;                // byte offset from the start of the described record
    int32_t id;                      // counter id; 0 for record and union rows
    const qvtl_stats_t *qvtl_stats;  // nested table of a record or union row, else null
} qvtl_stats_desc_t;

// IOC, FC port, logical, virtual and remote port, nexus, QoS, FCoE,
// authentication and virtual-fabric statistics.
extern const qvtl_stats_desc_t qvtl_qvt_ioc_drv_stats_desc[11];
extern const qvtl_stats_t qvtl_qvt_ioc_drv_stats;
extern const qvtl_stats_desc_t qvtl_qvt_ioc_stats_desc[2];
extern const qvtl_stats_t qvtl_qvt_ioc_stats;
extern const qvtl_stats_desc_t qvtl_qvt_port_fc_stats_desc[41];
extern const qvtl_stats_t qvtl_qvt_port_fc_stats;
extern const qvtl_stats_desc_t qvtl_qvt_port_eth_stats_desc[42];
extern const qvtl_stats_t qvtl_qvt_port_eth_stats;
extern const qvtl_stats_desc_t qvtl_qvt_port_stats_desc[2];
extern const qvtl_stats_t qvtl_qvt_port_stats;
extern const qvtl_stats_desc_t qvtl_qvt_vf_stats_desc[11];
extern const qvtl_stats_t qvtl_qvt_vf_stats;
extern const qvtl_stats_desc_t qvtl_auth_proto_stats_desc[6];
extern const qvtl_stats_t qvtl_auth_proto_stats;
extern const qvtl_stats_desc_t qvtl_qvt_auth_stats_desc[4];
extern const qvtl_stats_t qvtl_qvt_auth_stats;
extern const qvtl_stats_desc_t qvtl_qvt_lport_stats_desc[62];
extern const qvtl_stats_t qvtl_qvt_lport_stats;
extern const qvtl_stats_desc_t qvtl_qvt_vport_stats_desc[20];
extern const qvtl_stats_t qvtl_qvt_vport_stats;
extern const qvtl_stats_desc_t qvtl_qvt_rport_hal_stats_desc[37];
extern const qvtl_stats_t qvtl_qvt_rport_hal_stats;
extern const qvtl_stats_desc_t qvtl_qvt_rport_stats_desc[29];
extern const qvtl_stats_t qvtl_qvt_rport_stats;
extern const qvtl_stats_desc_t qvtl_qvt_rport_remote_link_stats_desc[6];
extern const qvtl_stats_t qvtl_qvt_rport_remote_link_stats;
extern const qvtl_stats_desc_t qvtl_qvt_itnim_stats_desc[11];
extern const qvtl_stats_t qvtl_qvt_itnim_stats;
extern const qvtl_stats_desc_t qvtl_qvt_iprp_stats_desc[7];
extern const qvtl_stats_t qvtl_qvt_iprp_stats;
extern const qvtl_stats_desc_t qvtl_qvt_ipfc_stats_desc[10];
extern const qvtl_stats_t qvtl_qvt_ipfc_stats;
extern const qvtl_stats_desc_t qvtl_qvt_qos_stats_desc[9];
extern const qvtl_stats_t qvtl_qvt_qos_stats;
extern const qvtl_stats_desc_t qvtl_qvt_fcoe_stats_desc[45];
extern const qvtl_stats_t qvtl_qvt_fcoe_stats;
extern const qvtl_stats_desc_t qvtl_qvt_fcport_stats_desc[2];
extern const qvtl_stats_t qvtl_qvt_fcport_stats;
extern const qvtl_stats_desc_t qvtl_qvt_fcpim_del_itn_stats_desc[8];
extern const qvtl_stats_t qvtl_qvt_fcpim_del_itn_stats;
extern const qvtl_stats_desc_t qvtl_qvt_itnim_iostats_desc[68];
extern const qvtl_stats_t qvtl_qvt_itnim_iostats;
// Ethernet side: CEE, Ethernet port, CNA blocks and vNIC statistics.
extern const qvtl_stats_desc_t qvtl_qvt_cee_stats_desc[18];
extern const qvtl_stats_t qvtl_qvt_cee_stats;
extern const qvtl_stats_desc_t qvtl_rznd_ethport_stats_desc[52];
extern const qvtl_stats_t qvtl_rznd_ethport_stats;
extern const qvtl_stats_desc_t qvtl_rzn_stats_txf_desc[12];
extern const qvtl_stats_t qvtl_rzn_stats_txf;
extern const qvtl_stats_desc_t qvtl_rzn_stats_rxf_desc[10];
extern const qvtl_stats_t qvtl_rzn_stats_rxf;
extern const qvtl_stats_desc_t qvtl_rzn_stats_fc_tx_desc[12];
extern const qvtl_stats_t qvtl_rzn_stats_fc_tx;
extern const qvtl_stats_desc_t qvtl_rzn_stats_fc_rx_desc[9];
extern const qvtl_stats_t qvtl_rzn_stats_fc_rx;
extern const qvtl_stats_desc_t qvtl_cna_stats_rad_desc[13];
extern const qvtl_stats_t qvtl_cna_stats_rad;
extern const qvtl_stats_desc_t qvtl_cna_stats_bpc_tx_desc[24];
extern const qvtl_stats_t qvtl_cna_stats_bpc_tx;
extern const qvtl_stats_desc_t qvtl_cna_stats_bpc_rx_desc[24];
extern const qvtl_stats_t qvtl_cna_stats_bpc_rx;
extern const qvtl_stats_desc_t qvtl_cna_stats_mac_tx_desc[20];
extern const qvtl_stats_t qvtl_cna_stats_mac_tx;
extern const qvtl_stats_desc_t qvtl_cna_stats_mac_rx_desc[24];
extern const qvtl_stats_t qvtl_cna_stats_mac_rx;
extern const qvtl_stats_desc_t qvtl_rzn_stats_desc[135];
extern const qvtl_stats_t qvtl_rzn_stats;
extern const qvtl_stats_desc_t qvtl_qvt_ethport_stats_desc[3];
extern const qvtl_stats_t qvtl_qvt_ethport_stats;
extern const qvtl_stats_desc_t qvtl_qvt_phy_stats_desc[8];
extern const qvtl_stats_t qvtl_qvt_phy_stats;
extern const qvtl_stats_desc_t qvtl_qvt_vnic_stats_bpc_desc[48];
extern const qvtl_stats_t qvtl_qvt_vnic_stats_bpc;
extern const qvtl_stats_desc_t qvtl_qvt_vnic_stats_rad_desc[13];
extern const qvtl_stats_t qvtl_qvt_vnic_stats_rad;
extern const qvtl_stats_desc_t qvtl_qvt_vnic_stats_txq_desc[19];
extern const qvtl_stats_t qvtl_qvt_vnic_stats_txq;
extern const qvtl_stats_desc_t qvtl_qvt_vnic_stats_txf_desc[14];
extern const qvtl_stats_t qvtl_qvt_vnic_stats_txf;
extern const qvtl_stats_desc_t qvtl_qvt_vnic_stats_rxq_desc[14];
extern const qvtl_stats_t qvtl_qvt_vnic_stats_rxq;
extern const qvtl_stats_desc_t qvtl_qvt_vnic_stats_rxp_desc[6];
extern const qvtl_stats_t qvtl_qvt_vnic_stats_rxp;
extern const qvtl_stats_desc_t qvtl_qvt_vnic_stats_rxf_desc[12];
extern const qvtl_stats_t qvtl_qvt_vnic_stats_rxf;
extern const qvtl_stats_desc_t qvtl_qvt_vnic_drvstats_desc[3];
extern const qvtl_stats_t qvtl_qvt_vnic_drvstats;
extern const qvtl_stats_desc_t qvtl_qvt_vnic_stats_desc[56];
extern const qvtl_stats_t qvtl_qvt_vnic_stats;
// Firmware statistics, grouped by firmware module.
extern const qvtl_stats_desc_t qvtl_qvt_fw_ioc_stats_desc[6];
extern const qvtl_stats_t qvtl_qvt_fw_ioc_stats;
extern const qvtl_stats_desc_t qvtl_qvt_fw_ioim_stats_desc[54];
extern const qvtl_stats_t qvtl_qvt_fw_ioim_stats;
extern const qvtl_stats_desc_t qvtl_qvt_fw_tio_stats_desc[36];
extern const qvtl_stats_t qvtl_qvt_fw_tio_stats;
extern const qvtl_stats_desc_t qvtl_qvt_fw_io_stats_desc[2];
extern const qvtl_stats_t qvtl_qvt_fw_io_stats;
extern const qvtl_stats_desc_t qvtl_qvt_fw_port_fpg_stats_desc[26];
extern const qvtl_stats_t qvtl_qvt_fw_port_fpg_stats;
extern const qvtl_stats_desc_t qvtl_qvt_fw_lpsm_stats_desc[27];
extern const qvtl_stats_t qvtl_qvt_fw_lpsm_stats;
extern const qvtl_stats_desc_t qvtl_qvt_fw_port_lksm_stats_desc[18];
extern const qvtl_stats_t qvtl_qvt_fw_port_lksm_stats;
extern const qvtl_stats_desc_t qvtl_qvt_fw_port_snsm_stats_desc[12];
extern const qvtl_stats_t qvtl_qvt_fw_port_snsm_stats;
extern const qvtl_stats_desc_t qvtl_qvt_fw_port_physm_stats_desc[5];
extern const qvtl_stats_t qvtl_qvt_fw_port_physm_stats;
extern const qvtl_stats_desc_t qvtl_qvt_fw_fip_stats_desc[18];
extern const qvtl_stats_t qvtl_qvt_fw_fip_stats;
extern const qvtl_stats_desc_t qvtl_qvt_fw_lps_stats_desc[1];
extern const qvtl_stats_t qvtl_qvt_fw_lps_stats;
extern const qvtl_stats_desc_t qvtl_qvt_fw_fcoe_stats_desc[6];
extern const qvtl_stats_t qvtl_qvt_fw_fcoe_stats;
extern const qvtl_stats_desc_t qvtl_qvt_fw_fcoe_port_stats_desc[2];
extern const qvtl_stats_t qvtl_qvt_fw_fcoe_port_stats;
extern const qvtl_stats_desc_t qvtl_qvt_fw_fc_uport_stats_desc[3];
extern const qvtl_stats_t qvtl_qvt_fw_fc_uport_stats;
extern const qvtl_stats_desc_t qvtl_qvt_fw_fc_port_stats_desc[2];
extern const qvtl_stats_t qvtl_qvt_fw_fc_port_stats;
extern const qvtl_stats_desc_t qvtl_qvt_fw_port_stats_desc[3];
extern const qvtl_stats_t qvtl_qvt_fw_port_stats;
extern const qvtl_stats_desc_t qvtl_qvt_fw_fcxchg_stats_desc[2];
extern const qvtl_stats_t qvtl_qvt_fw_fcxchg_stats;
extern const qvtl_stats_desc_t qvtl_qvt_fw_trunk_stats_desc[7];
extern const qvtl_stats_t qvtl_qvt_fw_trunk_stats;
extern const qvtl_stats_desc_t qvtl_qvt_fw_aport_stats_desc[11];
extern const qvtl_stats_t qvtl_qvt_fw_aport_stats;
extern const qvtl_stats_desc_t qvtl_qvt_fw_iocfc_stats_desc[5];
extern const qvtl_stats_t qvtl_qvt_fw_iocfc_stats;
extern const qvtl_stats_desc_t qvtl_qvt_fw_eth_sndrcv_stats_desc[1];
extern const qvtl_stats_t qvtl_qvt_fw_eth_sndrcv_stats;
extern const qvtl_stats_desc_t qvtl_qvt_fw_rds_stats_desc[1];
extern const qvtl_stats_t qvtl_qvt_fw_rds_stats;
extern const qvtl_stats_desc_t qvtl_qvt_fw_mac_mod_stats_desc[9];
extern const qvtl_stats_t qvtl_qvt_fw_mac_mod_stats;
extern const qvtl_stats_desc_t qvtl_qvt_fw_ct_mod_stats_desc[5];
extern const qvtl_stats_t qvtl_qvt_fw_ct_mod_stats;
extern const qvtl_stats_desc_t qvtl_qvt_fw_stats_desc[12];
extern const qvtl_stats_t qvtl_qvt_fw_stats;
#endif  // QVTL_STATS_NVPAIR_H
