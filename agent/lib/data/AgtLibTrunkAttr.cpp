/*
 * Fills the trunk part of an adapter description in stages, each of which can end the work early:
 * the capability flag, then the trunk's state, then its address and speed, then one entry per
 * port. The trunk query supplies the trunk-wide values and the member link data, while each port's
 * own state comes from a separate query on its FC function. Fields that a stage does not reach
 * keep what the caller put there, so the caller should pass a cleared record.
 */
#include "AgtLibTrunkAttr.h"

#include <cstdio>

#include "AgtLibAdapterAttr.h"
#include "AgtLibCommon.h"
#include "AgtLibLog.h"
#include "qvtl_adapter.h"
#include "qvtl_discovery.h"
#include "qvtl_port.h"
#include "qvtl_port_ioc.h"
#include "qvtl_state_names.h"
#include "qvtl_status.h"
#include "qvtl_trunk.h"

namespace {

// The trunk's FC address: the three address bytes of port_id in wire order,
// first byte lowest, printed most significant first.
void fcAddressText(uint32_t portId, char *out, size_t size)
{
    // Swaps the first and third bytes: port_id 0x030201 becomes 0x010203 and prints as "010203".
    // Bits above the low 24 are dropped.
    unsigned value = ((portId & 0xFFu) << 16) | (portId & 0xFF00u) | ((portId >> 16) & 0xFFu);
    snprintf(out, size, "%06x", value);
}

}  // namespace

void fill_trunk_attributes(int id, hbaInfo_t *info)
{
    // Ids of 0 and below skip the lookup and count as not trunk capable.
    qvtl_adapter_t *adapter = id > 0 ? qvtl_adapter_get_by_idx(id) : nullptr;
    if (adapter == nullptr || !adapter->trunk_capable) {
        info->trunkCapable = false;
        return;
    }
    info->trunkCapable = true;

    fcTrunkAttr_t &tr = info->trunkingAttr;
    qvt_trunk_attr_t ta{};
    qvt_status_t st = qvtl_trunk_query(static_cast<uint32_t>(id), &ta);
    if (st != QVT_STATUS_OK) {
        AGT_LOG(AGT_LOG_WARN, "qvtl_trunk_query is failed with code %d - %s", static_cast<int>(st),
                qvtl_status_to_string(st));
        // trunkCapable stays true here, since it describes the adapter and not the outcome of the
        // query.
        return;
    }
    snprintf(tr.trunkStateStr, sizeof tr.trunkStateStr, "%s", qvtl_trunk_state_to_string(ta.state));
    tr.trunkState = ta.state;
    // State 0 still reports its text and number, but no address, speed or member entries.
    if (ta.state == 0)
        return;

    if (ta.state == 1)
        fcAddressText(ta.port_id, tr.portAddr, sizeof tr.portAddr);
    else
        snprintf(tr.portAddr, sizeof tr.portAddr, "--");
    snprintf(tr.trunkPortId, sizeof tr.trunkPortId, "%d(0)", id);
    tr.trunkSpeed = getSpeedValueFromEnum(static_cast<qvt_port_speed_t>(ta.speed));

    // One member entry per port number, for the ports with an FC function;
    // the record holds as many as the adapter has, the link data two.
    int ports = qvtl_adapter_get_port_count(id);
    // The count is tested before the cast, because a negative one would turn into a huge size.
    tr.trunkInformation.assign(ports > 0 ? static_cast<size_t>(ports) : 0, trunkPortInfo_t{});
    for (int p = 0; p < ports; ++p) {
        qvtl_port_t *port = qvtl_adapter_get_port(adapter, p);
        qvtl_t *fc = port ? qvtl_port_get_first_fcioc(port) : nullptr;
        // The entry stays in its initial form and is not removed, so an entry's index is always
        // its port number.
        if (fc == nullptr)
            continue;
        trunkPortInfo_t &t = tr.trunkInformation[static_cast<size_t>(p)];
        // Set before the later checks, so a port with an FC function keeps its id even when its
        // link data is skipped: port 2 of adapter 1 reads "1(2)".
        snprintf(t.portId, sizeof t.portId, "%d(%d)", id, p);
        if (p >= 2)
            continue;  // the trunk reports two member links
        qvt_port_attr_t pa{};
        st = qvtl_port_get_attr(fc, &pa);
        if (st != QVT_STATUS_OK) {
            AGT_LOG(AGT_LOG_WARN, "qvtl_port_get_attr is failed with code %d - %s",
                    static_cast<int>(st), qvtl_status_to_string(st));
            continue;
        }
        const qvt_trunk_link_attr_t &l = ta.link_attr[p];
        // Link down and link up both show as "Enabled"; whether the member link is up is told by
        // linkState.
        if (pa.port_state == QVT_PORT_ST_LINKDOWN || pa.port_state == QVT_PORT_ST_LINKUP)
            snprintf(t.portState, sizeof t.portState, "Enabled");
        else
            snprintf(t.portState, sizeof t.portState, "%s",
                     qvtl_port_states_to_string(pa.port_state));
        snprintf(t.linkState, sizeof t.linkState, "%s",
                 qvtl_trunk_link_state_to_string(l.link_state));
        snprintf(t.flowCtrl, sizeof t.flowCtrl, "%s", qvtl_trunk_link_fctl_to_string(l.fctl));
        wwn_to_str(l.trunk_wwn, t.remoteWWN, sizeof t.remoteWWN);
        t.speed = getSpeedValueFromEnum(static_cast<qvt_port_speed_t>(l.speed));
        // In other link states deskew keeps its initial value.
        if (l.link_state == 1)
            t.deskew = l.deskew;
    }
}
