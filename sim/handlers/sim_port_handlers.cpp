// Physical port commands: attributes, statistics, enable and disable, the FC
// settings, RNID, FAA, personality, BB-credit recovery, network partitioning
// and the Ethernet port attributes.
#include <string.h>

#include "qvt_ethport_records.h"
#include "qvt_port_records.h"
#include "../sim_commands.h"

namespace qvtsim {

namespace {

// Settings and names are reported whatever the link does, but speed, topology, pid and port type
// are real only while the state is LINKUP. With the link in another state they read as unknown,
// none or 0.
uint32_t get_attr(const Command &c, qvt_ioctl_port_attr_t &r)
{
    const FunctionView fn = c.fn();
    const PortView p = fn.port();
    qvt_port_attr_t &a = r.attr;
    // Cleared first, so that attributes not set below come back as zero and not as what the caller
    // left in the record.
    memset(&a, 0, sizeof a);
    a.nwwn = wwn_of(fn["nwwn"]);
    a.pwwn = wwn_of(fn["pwwn"]);
    a.factorynwwn = wwn_of(fn["factory_nwwn"]);
    a.factorypwwn = wwn_of(fn["factory_pwwn"]);
    a.cos_supported = FC_CLASS_3;
    // The adapter's node name with the port number added, so the ports of one adapter stay
    // distinguishable: "node" on port 1 gives "node:port1".
    std::string sym = c.adapter().text("node_symname") + ":port" + std::to_string(fn.port_number());
    put_text(a.port_symname, sizeof a.port_symname, Json::Value(sym));
    a.speed_supported = p.speed_supported();
    a.pbind_enabled = QVT_TRUE;
    qvt_port_cfg_t &pc = a.pport_cfg;
    pc.topology = (uint8_t)p.cfg(PortCfg::topology);
    pc.speed = (uint8_t)p.cfg(PortCfg::speed);
    pc.trunked = (uint8_t)p.cfg(PortCfg::trunked);
    pc.qos_enabled = (uint8_t)p.cfg(PortCfg::qos_enabled);
    pc.cfg_hardalpa = (uint8_t)p.cfg(PortCfg::cfg_hardalpa);
    pc.hardalpa = (uint8_t)p.cfg(PortCfg::hardalpa);
    pc.maxfrsize = (uint16_t)p.cfg(PortCfg::maxfrsize);
    pc.rx_bbcredit = (uint8_t)p.cfg(PortCfg::rx_bbcredit);
    pc.tx_bbcredit = (uint8_t)p.cfg(PortCfg::tx_bbcredit);
    pc.ratelimit = (uint8_t)p.cfg(PortCfg::ratelimit);
    pc.trl_def_speed = (uint8_t)p.cfg(PortCfg::trl_def_speed);
    pc.bb_cr_enabled = (uint8_t)p.cfg(PortCfg::bb_cr_enabled);
    pc.bb_scn = (uint8_t)p.cfg(PortCfg::bb_scn);
    pc.faa_state = (uint8_t)p.cfg(PortCfg::faa_state);
    pc.path_tov = (uint16_t)p.cfg(PortCfg::path_tov);
    pc.q_depth = (uint16_t)p.cfg(PortCfg::q_depth);
    QosBw bw = p.qos_bw();
    pc.qos_bw = {1, bw.high, bw.med, bw.low};
    a.port_state = p.state();
    bool up = a.port_state == QVT_PORT_ST_LINKUP;
    // An automatic setting reports the supported speed as the running one, and a fixed setting
    // reports itself. Nothing is negotiated, so a port set to 8GBPS runs at 8GBPS as soon as it is
    // up.
    a.speed = up ? (pc.speed == QVT_PORT_SPEED_AUTO ? a.speed_supported : pc.speed)
                 : QVT_PORT_SPEED_UNKNOWN;
    // While up, a setting other than loop, automatic ones included, is reported as point to point.
    a.topology = up ? (pc.topology == QVT_PORT_TOPOLOGY_LOOP ? QVT_PORT_TOPOLOGY_LOOP
                                                             : QVT_PORT_TOPOLOGY_P2P)
                    : QVT_PORT_TOPOLOGY_NONE;
    a.beacon = p.beacon() ? QVT_TRUE : QVT_FALSE;
    a.link_e2e_beacon = p.link_e2e_beacon() ? QVT_TRUE : QVT_FALSE;
    a.fec_state = p.fec_state();
    a.pid = up ? p.pid() : 0;
    a.port_type = up ? QVT_PORT_TYPE_NPORT : QVT_PORT_TYPE_UNKNOWN;
    a.fcoe_vlan = (uint16_t)p.fcoe_vlan();
    return QVT_STATUS_OK;
}

// 64-bit counters from the port's statistics counter, which advances with
// every read so that two reads differ.
void fill_counters(const Command &c, uint8_t *out, size_t len)
{
    // One read of the counter serves the whole block and the words count up from it: a base of 5
    // over 24 bytes gives 5, 6, 7. A tail shorter than 8 bytes is left as it was. The memcpy
    // spares the output any alignment rule.
    uint64_t base = c.next_read(Counter::port_stats);
    for (size_t i = 0; i + 8 <= len; i += 8) {
        uint64_t v = base + i / 8;
        memcpy(out + i, &v, 8);
    }
}

uint32_t get_stats(const Command &c, qvt_ioctl_port_stats_t &r)
{
    // Both checks come before fill_counters, so a refused request does not advance the counter.
    if (r.buf_size < sizeof(qvt_port_stats_t))
        return QVT_STATUS_EINVAL;
    uint8_t *area = c.data_area(sizeof r, r.buf_ptr, sizeof(qvt_port_stats_t));
    if (!area)
        return QVT_STATUS_EINVAL;
    fill_counters(c, area, sizeof(qvt_port_stats_t));
    return QVT_STATUS_OK;
}

uint32_t reset_stats(Command &c, qvt_ioctl_gen_t &)
{
    // Serves the port and the FCoE reset commands alike, since get_stats and fcoe_get_stats draw
    // on the same counter. Resetting one therefore resets the other.
    c.reset_counter(Counter::port_stats, 1);
    return QVT_STATUS_OK;
}

uint32_t fcoe_get_stats(const Command &c, qvt_ioctl_fcport_stats_t &r)
{
    // These statistics travel inside the record itself, so no data area or buffer size is checked
    // here. The read still advances the counter that get_stats uses.
    fill_counters(c, r.stats.raw, sizeof(qvt_fcport_stats_t));
    return QVT_STATUS_OK;
}

// Sets the state of the physical port of the command's function: every
// function of the adapter on that port (a converged port's FCoE and
// Ethernet functions go down and up together).
void set_physical_port_state(Command &c, uint32_t state)
{
    // Adapter and port number are taken as plain values before the edit opens, and the loop
    // compares every function with them.
    const unsigned adapter = c.fn().adapter_index();
    const unsigned port = c.fn().port_number();
    StateEdit st = c.edit_state();
    for (size_t i = 0; i < st.function_count(); i++) {
        const FunctionView f = st.function(i);
        // Both numbers must match, since port numbers repeat across adapters. For adapter 0, port
        // 1, each function there changes, while port 1 of adapter 1 keeps its state.
        if (f.adapter_index() == adapter && f.port_number() == port)
            st.function(i).port().set_state(state);
    }
}

uint32_t port_up(Command &c, qvt_ioctl_gen_t &)
{
    set_physical_port_state(c, QVT_PORT_ST_LINKUP);
    return QVT_STATUS_OK;
}

uint32_t port_down(Command &c, qvt_ioctl_gen_t &)
{
    set_physical_port_state(c, QVT_PORT_ST_DISABLED);
    return QVT_STATUS_OK;
}

// The FCoE function's own link, beside the Ethernet function on its port.
uint32_t link_up(Command &c, qvt_ioctl_gen_t &)
{
    // Only the addressed function changes, unlike port_up, which also brings up the other
    // functions on the same physical port.
    c.edit_fn().port().set_state(QVT_PORT_ST_LINKUP);
    return QVT_STATUS_OK;
}

uint32_t link_down(Command &c, qvt_ioctl_gen_t &)
{
    c.edit_fn().port().set_state(QVT_PORT_ST_DISABLED);
    return QVT_STATUS_OK;
}

uint32_t cfg_topology(Command &c, qvt_ioctl_port_cfg_topo_t &r)
{
    // Only an upper bound is tested, so this relies on P2P being the highest topology value that
    // may be configured.
    if (r.topo > QVT_PORT_TOPOLOGY_P2P)
        return QVT_STATUS_EINVAL;
    c.edit_fn().port().set_cfg(PortCfg::topology, r.topo);
    return QVT_STATUS_OK;
}

uint32_t cfg_speed(Command &c, qvt_ioctl_port_cfg_speed_t &r)
{
    // Only listed speeds pass. The comparison further down would let a small unlisted number
    // through, so this check has to come first.
    switch (r.speed) {
    case QVT_PORT_SPEED_1GBPS:
    case QVT_PORT_SPEED_2GBPS:
    case QVT_PORT_SPEED_4GBPS:
    case QVT_PORT_SPEED_8GBPS:
    case QVT_PORT_SPEED_10GBPS:
    case QVT_PORT_SPEED_16GBPS:
    case QVT_PORT_SPEED_AUTO:
        break;
    default:
        return QVT_STATUS_UNSUPP_SPEED;
    }
    // AUTO names no rate and is exempt from the limit. The comparison needs the speed constants to
    // rise with the rate, so that a port supporting 8GBPS refuses 16GBPS.
    if (r.speed != QVT_PORT_SPEED_AUTO && r.speed > c.fn().port().speed_supported())
        return QVT_STATUS_UNSUPP_SPEED;
    c.edit_fn().port().set_cfg(PortCfg::speed, r.speed);
    return QVT_STATUS_OK;
}

uint32_t cfg_alpa(Command &c, qvt_ioctl_port_alpa_t &r)
{
    // The address and the flag that says it is in use are set through one edit and belong
    // together: the flag tells a configured address of 0 from no address at all. clr_alpa clears
    // both.
    PortEdit p = c.edit_fn().port();
    p.set_cfg(PortCfg::hardalpa, r.alpa);
    p.set_cfg(PortCfg::cfg_hardalpa, 1);
    return QVT_STATUS_OK;
}

uint32_t clr_alpa(Command &c, qvt_ioctl_port_alpa_t &)
{
    PortEdit p = c.edit_fn().port();
    p.set_cfg(PortCfg::hardalpa, 0);
    p.set_cfg(PortCfg::cfg_hardalpa, 0);
    return QVT_STATUS_OK;
}

uint32_t cfg_maxfrsize(Command &c, qvt_ioctl_port_cfg_maxfrsize_t &r)
{
    // Sizes run from 512 to 2112 in steps of 4: 2048 and 2112 pass, 2110 is refused for its
    // remainder of 2. A refusal leaves the old setting in place.
    if (r.maxfrsize < 512 || r.maxfrsize > 2112 || r.maxfrsize % 4)
        return QVT_STATUS_INVLD_DFSZ;
    c.edit_fn().port().set_cfg(PortCfg::maxfrsize, r.maxfrsize);
    return QVT_STATUS_OK;
}

uint32_t cfg_rnid(Command &c, qvt_ioctl_port_rnid_t &r)
{
    // The information is kept as raw bytes of the record, unchecked. Changing the layout of r.info
    // would make get_rnid refuse data saved with a different size.
    c.edit_fn().port().set_rnid(&r.info, sizeof r.info);
    return QVT_STATUS_OK;
}

uint32_t get_rnid(const Command &c, qvt_ioctl_port_rnid_t &r)
{
    std::vector<uint8_t> saved = c.fn().port().rnid();
    // The size must match exactly before the copy. A port for which nothing was saved has an empty
    // vector and so answers FAILED.
    if (saved.size() != sizeof r.info)
        return QVT_STATUS_FAILED;
    memcpy(&r.info, saved.data(), sizeof r.info);
    return QVT_STATUS_OK;
}

uint32_t faa_query(const Command &c, qvt_ioctl_faa_attr_t &r)
{
    const PortView p = c.fn().port();
    // The address is the function's pwwn whatever faa_state says, so callers must look at the
    // state to know whether FAA is in effect.
    r.faa_attr.faa = wwn_of(c.fn()["pwwn"]);
    r.faa_attr.faa_state = (uint8_t)p.cfg(PortCfg::faa_state);
    r.faa_attr.pwwn_source = (uint8_t)p.pwwn_source();
    return QVT_STATUS_OK;
}

uint32_t port_cfg_mode(Command &c, qvt_ioctl_port_cfg_mode_t &r)
{
    // The range test relies on the mode constants being consecutive from HBA to NIC.
    if (r.cfg.mode < QVT_MODE_HBA || r.cfg.mode > QVT_MODE_NIC)
        return QVT_STATUS_UNSUPP_MODE;
    // The adapter comes from the addressed function, but the port is picked by r.instance, which
    // can be another port of that adapter. All functions on it get the mode. If none match, the
    // command changes nothing and still returns OK.
    unsigned adapter = c.fn().adapter_index();
    StateEdit s = c.edit_state();
    // The StateView:: qualifier selects the read-only accessor for the tests. Only a matching
    // function is opened through the editing one.
    for (size_t i = 0; i < s.function_count(); i++)
        if (s.StateView::function(i).adapter_index() == adapter &&
            s.StateView::function(i).port_number() == r.instance)
            s.function(i).set_port_mode_cfg(r.cfg.mode);
    return QVT_STATUS_OK;
}

uint32_t bbcr_enable(Command &c, qvt_ioctl_bbcr_enable_t &r)
{
    // Tested on the read-only view before an edit is opened. When recovery is already on, the call
    // leaves bb_scn alone too, so a new value takes effect only after a disable.
    if (c.fn().port().cfg(PortCfg::bb_cr_enabled))
        return QVT_STATUS_BBCR_CFG_NO_CHANGE;
    PortEdit p = c.edit_fn().port();
    p.set_cfg(PortCfg::bb_cr_enabled, 1);
    // A zero asks for the default: 0 is stored as 11, while 5 stays 5.
    p.set_cfg(PortCfg::bb_scn, r.bb_scn ? r.bb_scn : 11);
    return QVT_STATUS_OK;
}

uint32_t bbcr_disable(Command &c, qvt_ioctl_gen_t &)
{
    if (!c.fn().port().cfg(PortCfg::bb_cr_enabled))
        return QVT_STATUS_BBCR_CFG_NO_CHANGE;
    // Only the switch is cleared. The stored bb_scn remains visible in get_attr until the next
    // enable overwrites it.
    c.edit_fn().port().set_cfg(PortCfg::bb_cr_enabled, 0);
    return QVT_STATUS_OK;
}

uint32_t bbcr_get_attr(const Command &c, qvt_ioctl_bbcr_attr_t &r)
{
    // State and reason follow the setting alone, not the link: a port that is down with recovery
    // enabled still reads as online here.
    bool on = c.fn().port().cfg(PortCfg::bb_cr_enabled) != 0;
    r.attr.state = on ? QVT_BBCR_ONLINE : QVT_BBCR_DISABLED;
    r.attr.peer_bb_scn = 11;
    r.attr.reason = on ? QVT_BBCR_ERR_REASON_NONE : QVT_BBCR_ERR_REASON_PEER_UNSUP;
    return QVT_STATUS_OK;
}

uint32_t nwpart_enable(Command &c, qvt_ioctl_nwpar_t &)
{
    // Partitioning is a setting of the adapter, so the command affects it whichever of its
    // functions is addressed. The record's fields are not read.
    c.edit_adapter().set_nw_part(true);
    return QVT_STATUS_OK;
}

uint32_t nwpart_disable(Command &c, qvt_ioctl_nwpar_t &)
{
    c.edit_adapter().set_nw_part(false);
    return QVT_STATUS_OK;
}

uint32_t ethport_get_attr(const Command &c, qvt_ioctl_ethport_attr_t &r)
{
    const PortView p = c.fn().port();
    r.attr.mtu = p.mtu();
    // The supported speed is fixed and the running speed depends only on the link state. The speed
    // set with cfg_speed plays no part here.
    r.attr.speed_supported = QVT_PORT_SPEED_10GBPS;
    r.attr.port_state = p.state();
    r.attr.speed = p.state() == QVT_PORT_ST_LINKUP ? QVT_PORT_SPEED_10GBPS : QVT_PORT_SPEED_UNKNOWN;
    return QVT_STATUS_OK;
}

// The two reset rows share reset_stats. The BB-credit enable and disable rows name their own
// status beside kFcOnly, while the query needs just a function and reports the feature as disabled
// where it was not turned on.
const CommandRow kRows[] = {
    row<qvt_ioctl_gen_t, port_up>(QVT_IOCMD_PORT_ENABLE, kNeedsFn | kForcible),
    row<qvt_ioctl_gen_t, port_down>(QVT_IOCMD_PORT_DISABLE, kNeedsFn | kForcible),
    row<qvt_ioctl_port_attr_t, get_attr>(QVT_IOCMD_PORT_GET_ATTR, kNeedsFn),
    row<qvt_ioctl_port_stats_t, get_stats>(QVT_IOCMD_PORT_GET_STATS, kNeedsFn),
    row<qvt_ioctl_gen_t, reset_stats>(QVT_IOCMD_PORT_RESET_STATS, kNeedsFn),
    row<qvt_ioctl_port_cfg_topo_t, cfg_topology>(QVT_IOCMD_PORT_CFG_TOPO, kFcSide),
    row<qvt_ioctl_port_cfg_speed_t, cfg_speed>(QVT_IOCMD_PORT_CFG_SPEED, kFcSide),
    row<qvt_ioctl_port_alpa_t, cfg_alpa>(QVT_IOCMD_PORT_CFG_ALPA, kFcSide),
    row<qvt_ioctl_port_alpa_t, clr_alpa>(QVT_IOCMD_PORT_CLR_ALPA, kFcSide),
    row<qvt_ioctl_port_cfg_maxfrsize_t, cfg_maxfrsize>(QVT_IOCMD_PORT_CFG_MAXFRSZ, kFcSide),
    row<qvt_ioctl_port_rnid_t, cfg_rnid>(QVT_IOCMD_PORT_CFG_RNID, kNeedsFn),
    row<qvt_ioctl_port_rnid_t, get_rnid>(QVT_IOCMD_PORT_GET_RNID, kNeedsFn),
    row<qvt_ioctl_port_cfg_mode_t, port_cfg_mode>(QVT_IOCMD_PORT_CFG_MODE, kNeedsFn),
    row<qvt_ioctl_bbcr_enable_t, bbcr_enable>(QVT_IOCMD_PORT_BBCR_ENABLE, kFcOnly,
                                              QVT_STATUS_BBCR_FC_ONLY),
    row<qvt_ioctl_gen_t, bbcr_disable>(QVT_IOCMD_PORT_BBCR_DISABLE, kFcOnly,
                                       QVT_STATUS_BBCR_FC_ONLY),
    row<qvt_ioctl_bbcr_attr_t, bbcr_get_attr>(QVT_IOCMD_PORT_BBCR_GET_ATTR, kNeedsFn),
    row<qvt_ioctl_nwpar_t, nwpart_enable>(QVT_IOCMD_PORT_NWPART_ENABLE, kNeedsFn),
    row<qvt_ioctl_nwpar_t, nwpart_disable>(QVT_IOCMD_PORT_NWPART_DISABLE, kNeedsFn),
    row<qvt_ioctl_fcport_stats_t, fcoe_get_stats>(QVT_IOCMD_FCOE_GET_STATS, kFcoeOnly),
    row<qvt_ioctl_gen_t, reset_stats>(QVT_IOCMD_FCOE_RESET_STATS, kNeedsFn),
    row<qvt_ioctl_gen_t, link_up>(QVT_IOCMD_FCOE_PORT_ENABLE, kFcoeOnly | kForcible),
    row<qvt_ioctl_gen_t, link_down>(QVT_IOCMD_FCOE_PORT_DISABLE, kFcoeOnly | kForcible),
    row<qvt_ioctl_faa_attr_t, faa_query>(QVT_IOCMD_FAA_QUERY, kNeedsFn),
    row<qvt_ioctl_ethport_attr_t, ethport_get_attr>(QVT_IOCMD_ETHPORT_GET_ATTR, kNeedsFn),
};

}  // namespace

// A const object at namespace scope has internal linkage by default. The extern lets other source
// files link to this table, while kRows itself stays private.
extern const AreaRows port_area = {kRows, sizeof kRows / sizeof kRows[0]};

}  // namespace qvtsim
