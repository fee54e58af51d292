// The vNIC counters as dynamic-statistics rows: the driver's vNIC statistics
// record by member, and the rows and graph sums the console shows of it.
// Part of the core's statistics rows; the data layer reads the record.
#ifndef AGENT_LIB_AGTLIBVNICROWS_H
#define AGENT_LIB_AGTLIBVNICROWS_H

#include <cstddef>
#include <cstdint>

#include <json/json.h>

#include "qvt_pcifn_records.h"

// The driver's vNIC counters (qvt_vnic_stats_t) by member, laid out as the
// access library's descriptor table qvtl_qvt_vnic_stats says.
struct vnicStatsTxf {
    uint64_t id, ucast_octets, ucast, ucast_vlan, mcast_octets, mcast, mcast_vlan, bcast_octets,
        bcast, bcast_vlan, errors, filter_vlan, filter_mac_sa, num_txq;
};
struct vnicStatsTxq {
    uint64_t id, tx_stop, tx_resume, lso4, lso6, lso_errors, tx_bytes, tx_packets, ip_cso, tcp_cso,
        udp_cso, cso_errors, out_of_wi, dma_map_errors, prod_idx, cons_idx, unmap_prod_idx,
        unmap_cons_idx, hw_cons_idx;
};
struct vnicStatsRxf {
    uint64_t id, ucast_octets, ucast, ucast_vlan, mcast_octets, mcast, mcast_vlan, bcast_octets,
        bcast, bcast_vlan, frame_drops, num_rxp;
};
struct vnicStatsRxq {
    uint64_t id, rx_cleanup, rx_post, rx_schedule, low_buf, buf_alloc_fail, rx_bytes, rx_packets,
        rx_mac_err, rx_csum_err, lro, lro_flush, prod_idx, cons_idx;
};
struct vnicStatsRxp {
    uint64_t id, cq_prod_idx, cq_hw_idx, num_rxq;
    vnicStatsRxq rxq_stats[2];
};
struct vnicStatsRad {
    uint64_t rx_frames, rx_octets, rx_vlan_frames, rx_ucast, rx_ucast_octets, rx_ucast_vlan,
        rx_mcast, rx_mcast_octets, rx_mcast_vlan, rx_bcast, rx_bcast_octets, rx_bcast_vlan,
        rx_drops;
};
struct vnicStatsBpc {
    uint64_t tx_pause[8], tx_zero_pause[8], tx_first_pause[8], rx_pause[8], rx_zero_pause[8],
        rx_first_pause[8];
};
struct vnicStats {
    uint64_t link_toggle, cee_toggle;
    vnicStatsBpc bpc_stats;
    vnicStatsRad rad_stats;
    vnicStatsRad rlb_stats;
    uint64_t num_txf;
    vnicStatsTxf txf_stats[8];
    vnicStatsTxq txq_stats[8];
    uint64_t num_rxf;
    vnicStatsRxf rxf_stats[16];
    vnicStatsRxp rxp_stats[16];
    uint64_t drv_stats[3];
};
static_assert(sizeof(vnicStatsTxf) == 112 && sizeof(vnicStatsTxq) == 152, "");
static_assert(sizeof(vnicStatsRxf) == 96 && sizeof(vnicStatsRxp) == 256, "");
static_assert(sizeof(vnicStats) == sizeof(qvt_vnic_stats_t), "");
static_assert(offsetof(vnicStats, rad_stats) == 400 && offsetof(vnicStats, txf_stats) == 616, "");
static_assert(offsetof(vnicStats, num_txf) == QVT_VNIC_STATS_TXF_COUNT_OFF, "");
static_assert(offsetof(vnicStats, txq_stats) == 1512, "");
static_assert(offsetof(vnicStats, num_rxf) == QVT_VNIC_STATS_RXF_COUNT_OFF, "");
static_assert(offsetof(vnicStats, rxf_stats) == 2736 && offsetof(vnicStats, rxp_stats) == 4272, "");
static_assert(offsetof(vnicStats, drv_stats) == 8368, "");

// Appends the vNIC rows of `stats` (every "id" 0) to `out`: the fixed rows,
// then per transmit function its rows and its queues' rows, then per receive
// function its rows and its paths' and their queues' rows. A count is its
// low 32 bits as a signed number; a negative one reads 0, and the walk stops
// where the record has no more room (8 transmit functions and queues in all,
// 16 receive functions and paths in all, 2 queues a path).
void cnaAppendVnicRows(const vnicStats &stats, Json::Value &out);

// Appends the six graph rows of `stats` to `out`: the transmit and receive
// unicast packet, octet and error sums, over the functions the record holds.
void cnaAppendVnicGraphRows(const vnicStats &stats, Json::Value &out);

#endif
