/*
 * Collects the CEE state of a converged port, with the LLDP and DCBX data received from its link
 * partner, and reads or resets the CEE counters. A port is named by MAC, which may belong to its
 * Ethernet or its FC function, so each lookup has a fallback. The attribute call reads everything
 * once from the driver, then passes the LLDP part and the DCBX part to separate converters that
 * fill the caller's record. Items the partner did not send appear as "--".
 */
#include "AgtLibPortCee.h"

#include <cstring>

#include "AgtLibCommon.h"
#include "AgtLibInventory.h"
#include "AgtLibLog.h"
#include "AgtLibLookup.h"
#include "AgtLibPortRef.h"
#include "AgtLibResult.h"
#include "AgtLibStats.h"
#include "FixedText.h"
#include "qvtl_ioc.h"
#include "qvtl_state_names.h"
#include "qvtl_status.h"

namespace {

// The text of one partner record, "--" when the partner did not send it.
template <size_t N>
void lldpText(char (&dst)[N], const qvt_cee_lldp_str_t &s)
{
    // The received length only decides whether there is any text. The copy itself is bounded by
    // the sizes of the two arrays.
    if (s.len == 0)
        agtCopyText(dst, "--");
    else
        agtCopyBounded(dst, N, s.value, sizeof s.value);
}

void capabilities(uint16_t caps, char *dst, size_t size)
{
    if (caps == 0) {
        agtCopyBounded(dst, size, "--", 2);
        return;
    }
    std::string s;
    // Names are joined from the lowest bit upwards: 0x0014 has bits 2 and 4 set and gives "BRIDGE,
    // ROUTER". A set bit without a name of its own adds "UNKNOWN".
    for (int bit = 0; bit < 16; ++bit) {
        if (caps & (1u << bit))
            s += (s.empty() ? "" : ", ") + std::string(lldp_cap_string(1u << bit));
    }
    agtCopyBounded(dst, size, s.data(), s.size());
}

const char *llsFcoeText(uint8_t state)
{
    switch (state) {
    case 0:
        return "Down(TLV not sent by the peer)";
    case 1:
        return "Down";
    case 2:
        return "Up";
    default:
        return "Unknown";
    }
}

// The handle of the CEE set: the function with the MAC, else the port's
// first FC or FCoE function.
qvtl_t *ceeStatsHandle(const char *mac)
{
    // Tested first so that neither lookup receives a null text.
    if (mac == nullptr)
        return nullptr;
    qvtl_t *h = get_eth_qvtl_handler_by_mac(mac);
    return h != nullptr ? h : get_fc_qvtl_handler_by_mac(mac);
}

}  // namespace

// Expects exactly one bit. A mask with several bits, such as 0x0014, matches no case and gives
// "UNKNOWN", so callers have to split it first.
const char *lldp_cap_string(uint16_t bit)
{
    switch (bit) {
    case 0x0001:
        return "OTHER";
    case 0x0002:
        return "REPEATER";
    case 0x0004:
        return "BRIDGE";
    case 0x0008:
        return "WAP";
    case 0x0010:
        return "ROUTER";
    case 0x0020:
        return "PHONE";
    case 0x0040:
        return "DOCSIS";
    case 0x0080:
        return "END STATION";
    case 0x0100:
        return "C-VLAN";
    case 0x0200:
        return "S-VLAN";
    case 0x0400:
        return "TPMR";
    default:
        return "UNKNOWN";
    }
}

void convertLldpConf(const qvt_cee_lldp_cfg_t *src, cnaLldpInfo_t *dest, bool advertiseFlag,
                     bool /*localFlag*/)
{
    if (src == nullptr || dest == nullptr)
        return;
    if (!advertiseFlag) {
        // The size of `sysName` is used for all five fields, so none of them may become smaller
        // than `sysName`.
        for (char *t :
             {dest->sysName, dest->sysDescr, dest->chassisName, dest->portDescr, dest->portId})
            agtCopyBounded(t, sizeof dest->sysName, "--", 2);
        agtCopyText(dest->sysCap, "--");
        return;
    }
    lldpText(dest->sysName, src->sys_name);
    lldpText(dest->sysDescr, src->sys_desc);
    lldpText(dest->portDescr, src->port_desc);
    if (src->port_id.len == 0)
        agtCopyText(dest->portId, "--");
    else
        qvtl_dcb_get_port_id(src->port_id.sub_type, src->port_id.value, dest->portId);
    // No test for an empty chassis id is made here. `cna_getCeeAttributes` raises the advertise
    // flag only when that id has a length, so its calls reach this line with one present.
    qvtl_dcb_get_chassis_id(src->chassis_id.sub_type, src->chassis_id.value, src->chassis_id.len,
                            dest->chassisName);
    capabilities(src->enabled_system_cap, dest->sysCap, sizeof dest->sysCap);
}

// Compares how many of the eight priorities belong to the group with how many of those have PFC.
// If priorities 3 and 4 are in group 1, a map of 0x18 gives "Enabled", 0x08 gives "Error" and 0
// gives "Disabled".
void cna_getPfcEnabledStr(const qvt_cee_dcbx_cfg_t *cfg, int pgId, char *out, unsigned len)
{
    if (cfg == nullptr || out == nullptr || len == 0)
        return;
    int inGroup = 0, withPfc = 0;
    for (int i = 0; i < 8; ++i) {
        if (cfg->pgid[i] != pgId)
            continue;
        ++inGroup;
        if (cfg->pfc_primap & (1u << i))
            ++withPfc;
    }
    // The zero test has to come first: a group without priorities has both counts at 0 and would
    // otherwise read "Enabled".
    const char *text = withPfc == 0 ? "Disabled" : withPfc == inGroup ? "Enabled" : "Error";
    agtCopyBounded(out, len, text, strlen(text));
}

// The group and priority arrays are overwritten, but the FCoE and iSCSI tables are appended to.
// Filling the same record twice would list their priorities twice.
int cna_getCeePriorityInfo(const qvt_cee_dcbx_cfg_t *cfg, cnaCeeCfg_t *dest)
{
    if (cfg == nullptr || dest == nullptr)
        return AGT_LIB_INVALID_INPUT_ERROR;
    for (int g = 0; g < 8; ++g) {
        cnaCeePgroup_t &group = dest->ceePgroupList[g];
        group.pgId = g;
        group.weightPercentage = cfg->pg_percentage[g];
        cna_getPfcEnabledStr(cfg, g, group.pfcStatusStr, sizeof group.pfcStatusStr);
    }
    for (int i = 0; i < 8; ++i) {
        dest->ceePriorityList[i].pgId = cfg->pgid[i];
        dest->ceePriorityList[i].priority = i;
    }
    // Each map holds one bit per priority, so an `fcoe_primap` of 0x08 adds priority 3 to the FCoE
    // table.
    for (int i = 0; i < 8; ++i) {
        if (cfg->fcoe_primap & (1u << i))
            dest->fcoePriorityTable.push_back(i);
        if (cfg->iscsi_primap & (1u << i))
            dest->iScsiPriorityTable.push_back(i);
    }
    return AGT_LIB_OK;
}

// `mac_str` is the input and the rest of the record is output. Nothing is written until the driver
// read has succeeded, and fields that do not apply to the current state keep the caller's values,
// so the record should arrive initialised.
int cna_getCeeAttributes(cnaInfo_t *info)
{
    if (info == nullptr)
        return AGT_LIB_INVALID_INPUT_ERROR;
    AgtPortRef port(AgtPortBy::FcMac, info->mac_str);
    qvtl_t *h = port.handle();
    // The FC function is tried first and the Ethernet one second, the opposite of the order in
    // `ceeStatsHandle`. `port` stays in scope to the end of the function, so it also covers this
    // second lookup.
    if (h == nullptr)
        h = get_eth_qvtl_handler_by_mac(info->mac_str);
    if (h == nullptr) {
        AGT_LOG(AGT_LOG_ERROR, "Port with mac %s not found", info->mac_str);
        return AGT_LIB_PORT_NOT_FOUND;
    }
    qvt_cee_attr_t attr{};
    const qvt_status_t st = qvtl_cee_get_attr(h, &attr);
    if (st != QVT_STATUS_OK) {
        AGT_LOG(AGT_LOG_ERROR, "qvtl_cee_get_attr is failed with code %d - %s", st,
                qvtl_status_to_string(st));
        return st;
    }
    const int status = attr.cee_status;
    info->ceeUp = status == CEE_UP;
    // In loopback the network priority and the two DCBX texts are left as they came in.
    if (status != CEE_LOOPBACK) {
        // Going through signed char keeps a negative marker negative: a byte of 0xFF becomes -1
        // and not 255.
        info->nwPriority = static_cast<signed char>(attr.nw_priority);
        agtCopyText(info->dcbx_version, attr.dcbx_remote.dcbx_version == 2 ? "DCB" : "PreDCB");
        agtCopyText(info->lls_fcoe, llsFcoeText(attr.dcbx_remote.lls_fcoe));
    }
    agtCopyText(info->ceeStatusStr, status == CEE_UP ? "Active" : "Inactive");
    info->ceeStatus = status;
    agtCopyText(info->ceeStateStr, qvtl_cee_status_to_string(status));
    if (status != CEE_UP)
        agtCopyText(info->errReason, qvtl_port_linkstate_rsn_to_string(attr.error_reason));

    const qvt_cee_lldp_cfg_t &lldp = attr.lldp_remote;
    info->remoteLldp.timeToLive = lldp.time_to_live;
    // The partner's LLDP data counts as present when it carries a chassis id. The flag must be set
    // before the conversion, which uses it to choose between real texts and "--".
    info->remoteLldpFlag = lldp.chassis_id.len != 0;
    convertLldpConf(&lldp, &info->remoteLldp, info->remoteLldpFlag, true);
    wwn_to_str(qvtl_ioc_get_pwwn(h), info->wwn_str, sizeof info->wwn_str);

    cna_getCeePriorityInfo(&attr.dcbx_remote, &info->remoteCeeCfg);
    // The operating configuration is filled only while the link is up. In other states
    // `operCeeFlag` is not cleared here.
    if (status == CEE_UP) {
        info->operCeeFlag = true;
        cna_getCeePriorityInfo(&attr.dcbx_remote, &info->operCeeCfg);
    }
    return AGT_LIB_OK;
}

int cna_getCeeStatistics(const char *mac, Json::Value &out)
{
    // The two-step lookup is passed as a callable, so AgtPortRef can manage a handle that none of
    // its named lookup kinds is used for here. The reset below does the same and therefore picks
    // the same function for a given MAC.
    AgtPortRef port([&] { return ceeStatsHandle(mac); });
    qvtl_t *h = port.handle();
    if (h == nullptr) {
        AGT_LOG(AGT_LOG_ERROR, "Port with mac %s not found", mac ? mac : "");
        return AGT_LIB_PORT_NOT_FOUND;
    }
    qvt_cee_stats_t stats{};
    const qvtl_stats_t *table = nullptr;
    const qvt_status_t st = qvtl_cee_get_stats(h, &table, &stats);
    if (st != QVT_STATUS_OK) {
        AGT_LOG(AGT_LOG_ERROR, "qvtl_cee_get_stats is failed with code %d - %s", st,
                qvtl_status_to_string(st));
        return st;
    }
    // Reached only with an OK status, so a failed read adds no rows to `out`.
    getStatsInJsonFormat(table, stats, 0, nullptr, out);
    return AGT_LIB_OK;
}

int cna_resetCeeStatistics(const char *mac)
{
    AgtPortRef port([&] { return ceeStatsHandle(mac); });
    qvtl_t *h = port.handle();
    if (h == nullptr) {
        AGT_LOG(AGT_LOG_DEBUG, "cna_resetCeeStatistics() - PORT_NOT_FOUND.");
        return AGT_LIB_PORT_NOT_FOUND;
    }
    return qvtl_cee_reset_stats(h);
}
