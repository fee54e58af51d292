// The vNIC commands and attributes, the Ethernet settings and PXE boot
// settings, and the Ethernet port counters.
#include "AgtLibEthPort.h"

#include <cstdio>
#include <memory>

#include "AgtLibInventory.h"
#include "AgtLibLog.h"
#include "AgtLibLookup.h"
#include "AgtLibPortRef.h"
#include "AgtLibResult.h"
#include "AgtLibStats.h"
#include "FixedText.h"
#include "qvt_ethboot_records.h"
#include "qvt_ethport_records.h"
#include "qvt_ioc_records.h"
#include "qvtl_debug.h"
#include "qvtl_discovery.h"
#include "qvtl_ethboot.h"
#include "qvtl_ethport.h"
#include "qvtl_ioc.h"
#include "qvtl_pcifn.h"
#include "qvtl_port_ioc.h"
#include "qvtl_state_names.h"
#include "qvtl_status.h"

namespace {

// The handle a vNIC command of `mac` is sent through (the first IOC of port
// 0 of the MAC's adapter) and the MAC's port number; null when any step
// finds nothing.
qvtl_t *vnicCommandTarget(const char *mac, uint32_t &port)
{
    // The MAC's own handle serves just to learn its port and adapter numbers; the command itself
    // is not sent through it.
    qvtl_t *own = mac ? get_eth_qvtl_handler_by_mac(mac) : nullptr;
    if (own == nullptr)
        return nullptr;
    // Set before the adapter is known, so `port` may have been written even when null is returned.
    // Use it only together with a non-null handle.
    port = qvtl_ioc_get_port_id(own);
    qvtl_adapter_t *adapter = qvtl_adapter_get_by_idx(qvtl_ioc_get_adapter_id(own));
    if (adapter == nullptr)
        return nullptr;
    // For a MAC on port 1 this returns the first IOC of port 0 while `port` stays 1: the handle
    // carries the command and the number says which port it is for.
    return qvtl_port_get_first_ioc(qvtl_adapter_get_port(adapter, 0));
}

// Logs a failed vNIC command at ERROR and returns its status text.
std::string vnicFailure(const char *call, qvt_status_t st)
{
    AGT_LOG(AGT_LOG_ERROR, "%s is failed with code %d - %s", call, st, qvtl_status_to_string(st));
    return qvtl_status_to_string(st);
}

uint16_t driverBandwidth(int mbps)
{
    // Whole hundreds only, truncated: 1050 Mbps becomes 10 units and 99 becomes 0. Values must
    // satisfy cnaBandwidthFits first, or the cast would cut them.
    return static_cast<uint16_t>(mbps / 100);
}

const char *offloadText(uint16_t offloads, uint16_t bit)
{
    return (offloads & bit) ? "Enabled" : "Disabled";
}

bool validBit(const hbaPortInfo_t &info, int bit)
{
    // Splits the bit number into byte and position: 23 is bit 7 of byte 2, and 24 is bit 0 of byte
    // 3.
    return (static_cast<unsigned char>(info.ext_attribs.valid[bit / 8]) >> (bit % 8)) & 1u;
}

}  // namespace

bool cnaBandwidthFits(int mbps)
{
    // Both limits follow from the truncating division: -99 / 100 is 0 and 6553599 / 100 is 65535,
    // while 6553600 would give 65536, which 16 bits turn into 0.
    return mbps > -100 && mbps < 6553600;
}

std::string cnaBandwidthText(int units)
{
    char text[32];
    if (units < 0)
        return "--";
    // Below ten units the text stays in Mbps, so 9 gives "900 Mbps". From there on a unit is a
    // tenth of a Gbps: 25 gives "2.5 Gbps" and 100 gives "10 Gbps".
    if (units <= 9)
        snprintf(text, sizeof text, "%d Mbps", units * 100);
    else if (units % 10 != 0)
        snprintf(text, sizeof text, "%d.%d Gbps", units / 10, units % 10);
    else
        snprintf(text, sizeof text, "%d Gbps", units / 10);
    return text;
}

int cna_createvNIC(const char *mac, int minBandwidth, int maxBandwidth,
                   std::list<std::string> &errors)
{
    uint32_t port = 0;
    // The lookup fills `port` through the reference capture, so `port` has to be declared first
    // and is meaningful only once the handle is known to be non-null.
    AgtPortRef target([&] { return vnicCommandTarget(mac, port); });
    qvtl_t *h = target.handle();
    // A MAC that leads to no target is reported by the return code alone; nothing is added to
    // `errors`.
    if (h == nullptr)
        return AGT_LIB_PORT_NOT_FOUND;
    uint16_t pcifn = 0;
    const qvt_status_t st = qvtl_vnic_create(h, driverBandwidth(minBandwidth),
                                             driverBandwidth(maxBandwidth), &pcifn, port);
    if (st != QVT_STATUS_OK)
        errors.push_back(vnicFailure("qvtl_vnic_create", st));
    return st;
}

int cna_deletevNIC(const char *mac, int pcifn, std::list<std::string> &errors)
{
    uint32_t port = 0;
    AgtPortRef target([&] { return vnicCommandTarget(mac, port); });
    qvtl_t *h = target.handle();
    if (h == nullptr)
        return AGT_LIB_PORT_NOT_FOUND;
    // `port` is the MAC's port as found by the lookup, and pcifn is the function to remove; h
    // belongs to port 0 in either case.
    const qvt_status_t st = qvtl_vnic_delete(h, port, static_cast<uint16_t>(pcifn));
    if (st != QVT_STATUS_OK)
        errors.push_back(vnicFailure("qvtl_vnic_delete", st));
    return st;
}

int cna_modifyvNIC(const char *mac, int pcifn, int minBandwidth, int maxBandwidth,
                   std::string &error)
{
    uint32_t port = 0;
    AgtPortRef target([&] { return vnicCommandTarget(mac, port); });
    qvtl_t *h = target.handle();
    if (h == nullptr)
        return AGT_LIB_PORT_NOT_FOUND;
    const qvt_status_t st =
        qvtl_vnic_set_bw(h, driverBandwidth(minBandwidth), driverBandwidth(maxBandwidth), port,
                         static_cast<uint16_t>(pcifn));
    // Here the text replaces the caller's string, whereas create and delete append to a list.
    if (st != QVT_STATUS_OK)
        error = vnicFailure("qvtl_vnic_set_bw", st);
    return st;
}

int cna_getvNICInfo(const char *mac, vnicInfo_t &info)
{
    // Reads go to the MAC's own function, not through port 0 as the vNIC commands do.
    AgtPortRef port(AgtPortBy::EthMac, mac);
    qvtl_t *h = port.handle();
    if (h == nullptr) {
        AGT_LOG(AGT_LOG_ERROR, "vNIC with mac %s not found", mac ? mac : "");
        return AGT_LIB_PORT_NOT_FOUND;
    }
    // The attribute record is large; keep it off the stack.
    std::unique_ptr<qvt_vnic_attr_t> attr(new qvt_vnic_attr_t());
    // This is the one read whose failure ends the call. It comes before the first write to `info`,
    // which keeps the caller's structure untouched on an error.
    qvt_status_t st = qvtl_vnic_get_attr(h, attr.get());
    if (st != QVT_STATUS_OK) {
        AGT_LOG(AGT_LOG_ERROR, "qvtl_vnic_get_attr failed with code %d - %s", st,
                qvtl_status_to_string(st));
        return st;
    }
    info.mtu = attr->mtu;
    info.iscsi_prio = attr->iscsi_prio;
    info.def_nw_prio = attr->def_nw_prio;
    info.num_txf = attr->num_txf;
    info.num_rxf = attr->num_rxf;
    // One 16-bit mask holds all the offload states; each text below tests its own bit of it.
    const uint16_t off = attr->offloads;
    agtCopyText(info.txIPv4HeaderChecksumState, offloadText(off, QVT_VNIC_OFFLOAD_TX_IPV4_CSUM));
    agtCopyText(info.txTCPChecksumState, offloadText(off, QVT_VNIC_OFFLOAD_TX_TCP_CSUM));
    agtCopyText(info.txUDPChecksumState, offloadText(off, QVT_VNIC_OFFLOAD_TX_UDP_CSUM));
    agtCopyText(info.LSOState, offloadText(off, QVT_VNIC_OFFLOAD_LSO));
    agtCopyText(info.rxIPv4HeaderChecksumState, offloadText(off, QVT_VNIC_OFFLOAD_RX_IPV4_CSUM));
    agtCopyText(info.rxTCPChecksumState, offloadText(off, QVT_VNIC_OFFLOAD_RX_TCP_CSUM));
    agtCopyText(info.rxUDPChecksumState, offloadText(off, QVT_VNIC_OFFLOAD_RX_UDP_CSUM));

    qvt_ioc_attr_t iocAttr{};
    // From here on `info` is partly filled, so a failure no longer returns: it sets a fallback
    // state and the function carries on.
    st = qvtl_ioc_get_attr(h, &iocAttr);
    if (st == QVT_STATUS_OK) {
        agtCopyText(info.stateStr, qvtl_ioc_state_to_string(iocAttr.state));
        info.defFunc = iocAttr.def_fn == 1;
    } else {
        AGT_LOG(AGT_LOG_ERROR, "qvtl_ioc_get_attr failed with code:%d - %s", st,
                qvtl_status_to_string(st));
        agtCopyText(info.stateStr, "unknown");
        info.defFunc = false;
    }

    int bwMin = -1, bwMax = -1;
    // Both values are reset on failure, in case the call wrote one of them before failing.
    if (qvtl_pcifn_get_bandwidth(h, &bwMin, &bwMax) != QVT_STATUS_OK)
        bwMin = bwMax = -1;
    agtCopyText(info.bandwidth, cnaBandwidthText(bwMax));
    // -1 means no value and has to stay -1; multiplied like the rest it would become -100. A real
    // value of 25 units becomes 2500 Mbps.
    info.maxBandwidth = bwMax == -1 ? -1 : bwMax * 100;
    info.minBandwidth = bwMin == -1 ? -1 : bwMin * 100;
    return AGT_LIB_OK;
}

int cna_setPortAttributes(hbaPortInfo_t *info, std::list<std::string> &errors)
{
    if (info == nullptr)
        return AGT_LIB_INVALID_INPUT_ERROR;
    AgtPortRef port(AgtPortBy::EthMac, info->eth_mac_str);
    qvtl_t *h = port.handle();
    if (h == nullptr)
        return AGT_LIB_PORT_NOT_FOUND;
    int result = AGT_LIB_OK;
    // Collects failures without stopping the sequence: `errors` keeps them all, while `result`
    // keeps the latest. A later step that succeeds does not reset `result`.
    auto failed = [&](const char *prefix, qvt_status_t st) {
        result = st;
        errors.push_back(std::string(prefix) + qvtl_status_to_string(st));
    };
    const hbaExtPortAttributes_t &ext = info->ext_attribs;
    // A setting is applied only if its valid bit is set, so callers must flag what they changed;
    // unflagged values in `ext` are ignored.
    if (validBit(*info, ETH_VALID_LOG_LEVEL_BIT)) {
        const qvt_status_t st = qvtl_log_set_level(h, ext.ethLogLevel, 0);
        if (st != QVT_STATUS_OK)
            failed("ethLogLevel:", st);
    }
    if (validBit(*info, ETH_VALID_PXE_BOOT_BIT)) {
        // The VLAN is sent afterwards whatever the outcome here, also when boot is being disabled.
        // One request can therefore add two "pxeBootConfig:" entries.
        qvt_status_t st =
            ext.pxeBootConfig.enabled ? qvtl_ethboot_enable(h) : qvtl_ethboot_disable(h);
        // Already in the asked state: nothing to report.
        if (st != QVT_STATUS_OK && st != QVT_STATUS_ETHBOOT_ENABLED &&
            st != QVT_STATUS_ETHBOOT_DISABLED)
            failed("pxeBootConfig:", st);
        // The entry point refuses a VLAN id that 16 bits would cut.
        st = qvtl_ethboot_vlan(h, static_cast<uint16_t>(ext.pxeBootConfig.vlanID));
        if (st != QVT_STATUS_OK)
            failed("pxeBootConfig:", st);
    }
    return result;
}

int cna_getPXEBootAttributes(const char *mac, pxeBoot_t &cfg)
{
    AgtPortRef port(AgtPortBy::EthMac, mac);
    qvtl_t *h = port.handle();
    if (h == nullptr) {
        AGT_LOG(AGT_LOG_ERROR, "Port with mac %s not found", mac ? mac : "");
        return AGT_LIB_PORT_NOT_FOUND;
    }
    qvt_ethboot_cfg_t boot{};
    const qvt_status_t st = qvtl_ethboot_query(h, &boot);
    // `cfg` is filled after this check only, so a failed query leaves the caller's values as they
    // were.
    if (st != QVT_STATUS_OK) {
        AGT_LOG(AGT_LOG_ERROR, "qvtl_ethboot_query failed with code %d - %s", st,
                qvtl_status_to_string(st));
        return st;
    }
    cfg.pxeBootEnabled = boot.enable != 0;
    cfg.vlanID = boot.vlan;
    return AGT_LIB_OK;
}

int cna_getEthPortStatistics(const char *mac, Json::Value &out)
{
    AgtPortRef port(AgtPortBy::EthMac, mac);
    qvtl_t *h = port.handle();
    if (h == nullptr) {
        AGT_LOG(AGT_LOG_ERROR, "Port with mac %s not found", mac ? mac : "");
        return AGT_LIB_PORT_NOT_FOUND;
    }
    qvt_ethport_stats_t stats{};
    const qvtl_stats_t *table = nullptr;
    // The call supplies both the counters and the table that goes with them; the two are handed on
    // together to be turned into JSON.
    const qvt_status_t st = qvtl_ethport_get_stats(h, &table, &stats);
    if (st != QVT_STATUS_OK) {
        AGT_LOG(AGT_LOG_ERROR, "qvtl_ethport_get_stats is failed with code %d - %s", st,
                qvtl_status_to_string(st));
        return st;
    }
    getStatsInJsonFormat(table, stats, 0, nullptr, out);
    return AGT_LIB_OK;
}

int cna_resetEthPortStatistics(const char *mac, std::list<std::string> &errors)
{
    AgtPortRef port(AgtPortBy::EthMac, mac);
    qvtl_t *h = port.handle();
    if (h == nullptr)
        return AGT_LIB_PORT_NOT_FOUND;
    const qvt_status_t st = qvtl_ethport_reset_stats(h);
    if (st != QVT_STATUS_OK) {
        AGT_LOG(AGT_LOG_ERROR, "qvtl_ethport_reset_stats is failed with code %d - %s", st,
                qvtl_status_to_string(st));
        // The text is added only when the reset itself fails; a MAC without a handle has already
        // returned with the list unchanged.
        errors.push_back(qvtl_status_to_string(st));
    }
    return st;
}
