// Physical port commands: attributes, statistics, enable and disable, the FC
// settings, RNID, FAA, personality, BB-credit recovery, network partitioning
// and the Ethernet port attributes.
#include <string.h>

#include "qvt_ethport_records.h"
#include "qvt_port_records.h"
#include "qvt_status.h"
#include "../sim_adapter_state.h"
#include "../sim_commands.h"

namespace qvtsim {

namespace {

bool is_fc_side(const Json::Value &fn)
{
    return fn["driver"].asString() == "qvt";
}

Json::Value &port(Command &c)
{
    return port_state(c.state, *c.fn);
}

uint32_t get_attr(Command &c)
{
    if (!c.fn)
        return QVT_STATUS_NODEV;
    Json::Value &fn = *c.fn, &p = port(c), &cfg = p["cfg"];
    qvt_port_attr_t &a = c.rec<qvt_ioctl_port_attr_t>().attr;
    memset(&a, 0, sizeof a);
    a.nwwn = wwn_of(fn["nwwn"]);
    a.pwwn = wwn_of(fn["pwwn"]);
    a.factorynwwn = wwn_of(fn["factory_nwwn"]);
    a.factorypwwn = wwn_of(fn["factory_pwwn"]);
    a.cos_supported = FC_CLASS_3;
    std::string sym = (*c.adapter)["node_symname"].asString() + ":port" + fn["port"].asString();
    put_text(a.port_symname, sizeof a.port_symname, Json::Value(sym));
    a.speed_supported = p["speed_supported"].asUInt();
    a.pbind_enabled = QVT_TRUE;
    qvt_port_cfg_t &pc = a.pport_cfg;
    pc.topology = (uint8_t)cfg["topology"].asUInt();
    pc.speed = (uint8_t)cfg["speed"].asUInt();
    pc.trunked = (uint8_t)cfg["trunked"].asUInt();
    pc.qos_enabled = (uint8_t)cfg["qos_enabled"].asUInt();
    pc.cfg_hardalpa = (uint8_t)cfg["cfg_hardalpa"].asUInt();
    pc.hardalpa = (uint8_t)cfg["hardalpa"].asUInt();
    pc.maxfrsize = (uint16_t)cfg["maxfrsize"].asUInt();
    pc.rx_bbcredit = (uint8_t)cfg["rx_bbcredit"].asUInt();
    pc.tx_bbcredit = (uint8_t)cfg["tx_bbcredit"].asUInt();
    pc.ratelimit = (uint8_t)cfg["ratelimit"].asUInt();
    pc.trl_def_speed = (uint8_t)cfg["trl_def_speed"].asUInt();
    pc.bb_cr_enabled = (uint8_t)cfg["bb_cr_enabled"].asUInt();
    pc.bb_scn = (uint8_t)cfg["bb_scn"].asUInt();
    pc.faa_state = (uint8_t)cfg["faa_state"].asUInt();
    pc.path_tov = (uint16_t)cfg["path_tov"].asUInt();
    pc.q_depth = (uint16_t)cfg["q_depth"].asUInt();
    pc.qos_bw = {1, (uint8_t)p["qos_bw"]["high"].asUInt(), (uint8_t)p["qos_bw"]["med"].asUInt(),
                 (uint8_t)p["qos_bw"]["low"].asUInt()};
    a.port_state = p["state"].asUInt();
    bool up = a.port_state == QVT_PORT_ST_LINKUP;
    a.speed = up ? (pc.speed == QVT_PORT_SPEED_AUTO ? a.speed_supported : pc.speed)
                 : QVT_PORT_SPEED_UNKNOWN;
    a.topology = up ? (pc.topology == QVT_PORT_TOPOLOGY_LOOP ? QVT_PORT_TOPOLOGY_LOOP
                                                             : QVT_PORT_TOPOLOGY_P2P)
                    : QVT_PORT_TOPOLOGY_NONE;
    a.fec_state = p["fec_state"].asUInt();
    a.pid = up ? p["pid"].asUInt() : 0;
    a.port_type = up ? QVT_PORT_TYPE_NPORT : QVT_PORT_TYPE_UNKNOWN;
    a.fcoe_vlan = (uint16_t)p["fcoe_vlan"].asUInt();
    c.changed = true;  // the port object may have been created
    return QVT_STATUS_OK;
}

// Counters advance with every read so that two reads differ.
void fill_counters(Json::Value &p, uint8_t *out, size_t len)
{
    uint64_t base = p.get("stats_base", 1000).asUInt64() + p.get("stats_reads", 0).asUInt64();
    p["stats_reads"] = p.get("stats_reads", 0).asUInt64() + 1;
    for (size_t i = 0; i + 8 <= len; i += 8) {
        uint64_t v = base + i / 8;
        memcpy(out + i, &v, 8);
    }
}

uint32_t get_stats(Command &c)
{
    if (!c.fn)
        return QVT_STATUS_NODEV;
    auto &r = c.rec<qvt_ioctl_port_stats_t>();
    if (r.buf_size < sizeof(qvt_port_stats_t))
        return QVT_STATUS_EINVAL;
    uint8_t *area = data_area(c, sizeof r, r.buf_ptr, sizeof(qvt_port_stats_t));
    if (!area)
        return QVT_STATUS_EINVAL;
    fill_counters(port(c), area, sizeof(qvt_port_stats_t));
    c.changed = true;
    return QVT_STATUS_OK;
}

uint32_t reset_stats(Command &c)
{
    if (!c.fn)
        return QVT_STATUS_NODEV;
    port(c)["stats_base"] = 1;
    port(c)["stats_reads"] = 0;
    c.changed = true;
    return QVT_STATUS_OK;
}

uint32_t fcoe_get_stats(Command &c)
{
    if (!c.fn)
        return QVT_STATUS_NODEV;
    if ((*c.fn)["type"].asString() != "fcoe")
        return QVT_STATUS_CMD_NOTSUPP;
    fill_counters(port(c), c.rec<qvt_ioctl_fcport_stats_t>().stats.raw, sizeof(qvt_fcport_stats_t));
    c.changed = true;
    return QVT_STATUS_OK;
}

uint32_t set_port_state(Command &c, uint32_t state, bool fcoe_only)
{
    if (!c.fn)
        return QVT_STATUS_NODEV;
    if (fcoe_only && (*c.fn)["type"].asString() != "fcoe")
        return QVT_STATUS_CMD_NOTSUPP;
    uint32_t forced;
    if (forced_on_function(c, &forced))
        return forced;
    Json::Value &p = port(c);
    p["state"] = state;
    c.changed = true;
    return QVT_STATUS_OK;
}

uint32_t port_enable(Command &c)
{
    return set_port_state(c, QVT_PORT_ST_LINKUP, false);
}
uint32_t port_disable(Command &c)
{
    return set_port_state(c, QVT_PORT_ST_DISABLED, false);
}
uint32_t fcoe_enable(Command &c)
{
    return set_port_state(c, QVT_PORT_ST_LINKUP, true);
}
uint32_t fcoe_disable(Command &c)
{
    return set_port_state(c, QVT_PORT_ST_DISABLED, true);
}

// Sets one configured value of an FC-side port.
uint32_t set_cfg(Command &c, const char *key, uint32_t value)
{
    if (!c.fn)
        return QVT_STATUS_NODEV;
    if (!is_fc_side(*c.fn))
        return QVT_STATUS_CMD_NOTSUPP;
    port(c)["cfg"][key] = value;
    c.changed = true;
    return QVT_STATUS_OK;
}

uint32_t cfg_topology(Command &c)
{
    uint32_t topo = c.rec<qvt_ioctl_port_cfg_topo_t>().topo;
    if (topo > QVT_PORT_TOPOLOGY_P2P)
        return QVT_STATUS_EINVAL;
    return set_cfg(c, "topology", topo);
}

uint32_t cfg_speed(Command &c)
{
    uint32_t speed = c.rec<qvt_ioctl_port_cfg_speed_t>().speed;
    switch (speed) {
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
    if (c.fn && speed != QVT_PORT_SPEED_AUTO && speed > port(c)["speed_supported"].asUInt())
        return QVT_STATUS_UNSUPP_SPEED;
    return set_cfg(c, "speed", speed);
}

uint32_t cfg_alpa(Command &c)
{
    uint32_t st = set_cfg(c, "hardalpa", c.rec<qvt_ioctl_port_alpa_t>().alpa);
    return st == QVT_STATUS_OK ? set_cfg(c, "cfg_hardalpa", 1) : st;
}

uint32_t clr_alpa(Command &c)
{
    uint32_t st = set_cfg(c, "hardalpa", 0);
    return st == QVT_STATUS_OK ? set_cfg(c, "cfg_hardalpa", 0) : st;
}

uint32_t cfg_maxfrsize(Command &c)
{
    uint32_t size = c.rec<qvt_ioctl_port_cfg_maxfrsize_t>().maxfrsize;
    if (size < 512 || size > 2112 || size % 4)
        return QVT_STATUS_INVLD_DFSZ;
    return set_cfg(c, "maxfrsize", size);
}

uint32_t cfg_rnid(Command &c)
{
    if (!c.fn)
        return QVT_STATUS_NODEV;
    const qvt_port_rnid_t &info = c.rec<qvt_ioctl_port_rnid_t>().info;
    port(c)["rnid"] = to_hex(reinterpret_cast<const uint8_t *>(&info), sizeof info);
    c.changed = true;
    return QVT_STATUS_OK;
}

uint32_t get_rnid(Command &c)
{
    if (!c.fn)
        return QVT_STATUS_NODEV;
    qvt_port_rnid_t &info = c.rec<qvt_ioctl_port_rnid_t>().info;
    std::vector<uint8_t> saved = from_hex(port(c)["rnid"].asString());
    if (saved.size() == sizeof info) {
        memcpy(&info, saved.data(), sizeof info);
    } else {
        memset(&info, 0, sizeof info);
        info.wwn = wwn_of((*c.fn)["nwwn"]);
        info.unittype = 0x0a;
        info.portid = port(c)["pid"].asUInt();
        info.attached_nodes_num = 1;
        info.ip_version = 4;
        info.udp_port = 3260;
        info.ipaddr[10] = 0xff;
        info.ipaddr[11] = 0xff;
        info.ipaddr[12] = 192;
        info.ipaddr[13] = 0;
        info.ipaddr[14] = 2;
        info.ipaddr[15] = (uint8_t)(10 + (*c.fn)["port"].asUInt());
        info.topologydiscoveryflags = 0x8000;
    }
    c.changed = true;
    return QVT_STATUS_OK;
}

uint32_t faa_query(Command &c)
{
    if (!c.fn)
        return QVT_STATUS_NODEV;
    Json::Value &p = port(c);
    qvt_faa_attr_t &a = c.rec<qvt_ioctl_faa_attr_t>().faa_attr;
    a.faa = wwn_of((*c.fn)["pwwn"]);
    a.faa_state = (uint8_t)p["cfg"]["faa_state"].asUInt();
    a.pwwn_source = (uint8_t)p.get("pwwn_source", (unsigned)QVT_FAA_FACTORY).asUInt();
    c.changed = true;
    return QVT_STATUS_OK;
}

uint32_t port_cfg_mode(Command &c)
{
    if (!c.fn)
        return QVT_STATUS_NODEV;
    const auto &r = c.rec<qvt_ioctl_port_cfg_mode_t>();
    if (r.cfg.mode < QVT_MODE_HBA || r.cfg.mode > QVT_MODE_NIC)
        return QVT_STATUS_UNSUPP_MODE;
    for (Json::Value &fn : c.state["functions"])
        if (fn["adapter"] == (*c.fn)["adapter"] && fn["port"].asUInt() == r.instance)
            fn["port_mode_cfg"] = r.cfg.mode;
    c.changed = true;
    return QVT_STATUS_OK;
}

uint32_t bbcr_switch(Command &c, bool on)
{
    if (!c.fn)
        return QVT_STATUS_NODEV;
    if ((*c.fn)["type"].asString() != "fc")
        return QVT_STATUS_BBCR_FC_ONLY;
    Json::Value &cfg = port(c)["cfg"];
    if (on && cfg["bb_cr_enabled"].asUInt())
        return QVT_STATUS_BBCR_CFG_NO_CHANGE;
    if (!on && !cfg["bb_cr_enabled"].asUInt())
        return QVT_STATUS_BBCR_CFG_NO_CHANGE;
    cfg["bb_cr_enabled"] = on ? 1u : 0u;
    if (on)
        cfg["bb_scn"] =
            c.rec<qvt_ioctl_bbcr_enable_t>().bb_scn ? c.rec<qvt_ioctl_bbcr_enable_t>().bb_scn : 11;
    c.changed = true;
    return QVT_STATUS_OK;
}

uint32_t bbcr_enable(Command &c)
{
    return bbcr_switch(c, true);
}
uint32_t bbcr_disable(Command &c)
{
    return bbcr_switch(c, false);
}

uint32_t bbcr_get_attr(Command &c)
{
    if (!c.fn)
        return QVT_STATUS_NODEV;
    Json::Value &cfg = port(c)["cfg"];
    qvt_bbcr_attr_t &a = c.rec<qvt_ioctl_bbcr_attr_t>().attr;
    a.state = cfg["bb_cr_enabled"].asUInt() ? QVT_BBCR_ONLINE : QVT_BBCR_DISABLED;
    a.peer_bb_scn = 11;
    a.reason =
        cfg["bb_cr_enabled"].asUInt() ? QVT_BBCR_ERR_REASON_NONE : QVT_BBCR_ERR_REASON_PEER_UNSUP;
    c.changed = true;
    return QVT_STATUS_OK;
}

uint32_t nwpart(Command &c, bool on)
{
    if (!c.adapter)
        return QVT_STATUS_NODEV;
    (*c.adapter)["nw_part"] = on;
    c.changed = true;
    return QVT_STATUS_OK;
}

uint32_t nwpart_enable(Command &c)
{
    return nwpart(c, true);
}
uint32_t nwpart_disable(Command &c)
{
    return nwpart(c, false);
}

uint32_t ethport_get_attr(Command &c)
{
    if (!c.fn)
        return QVT_STATUS_NODEV;
    Json::Value &p = port(c);
    qvt_ethport_attr_t &a = c.rec<qvt_ioctl_ethport_attr_t>().attr;
    a.mtu = p["mtu"].asUInt();
    a.speed_supported = QVT_PORT_SPEED_10GBPS;
    a.port_state = p["state"].asUInt();
    a.speed = a.port_state == QVT_PORT_ST_LINKUP ? QVT_PORT_SPEED_10GBPS : QVT_PORT_SPEED_UNKNOWN;
    c.changed = true;
    return QVT_STATUS_OK;
}

}  // namespace

const HandlerEntry port_handlers[] = {
    {QVT_IOCMD_PORT_ENABLE, port_enable},
    {QVT_IOCMD_PORT_DISABLE, port_disable},
    {QVT_IOCMD_PORT_GET_ATTR, get_attr},
    {QVT_IOCMD_PORT_GET_STATS, get_stats},
    {QVT_IOCMD_PORT_RESET_STATS, reset_stats},
    {QVT_IOCMD_PORT_CFG_TOPO, cfg_topology},
    {QVT_IOCMD_PORT_CFG_SPEED, cfg_speed},
    {QVT_IOCMD_PORT_CFG_ALPA, cfg_alpa},
    {QVT_IOCMD_PORT_CLR_ALPA, clr_alpa},
    {QVT_IOCMD_PORT_CFG_MAXFRSZ, cfg_maxfrsize},
    {QVT_IOCMD_PORT_CFG_RNID, cfg_rnid},
    {QVT_IOCMD_PORT_GET_RNID, get_rnid},
    {QVT_IOCMD_PORT_CFG_MODE, port_cfg_mode},
    {QVT_IOCMD_PORT_BBCR_ENABLE, bbcr_enable},
    {QVT_IOCMD_PORT_BBCR_DISABLE, bbcr_disable},
    {QVT_IOCMD_PORT_BBCR_GET_ATTR, bbcr_get_attr},
    {QVT_IOCMD_PORT_NWPART_ENABLE, nwpart_enable},
    {QVT_IOCMD_PORT_NWPART_DISABLE, nwpart_disable},
    {QVT_IOCMD_FCOE_GET_STATS, fcoe_get_stats},
    {QVT_IOCMD_FCOE_RESET_STATS, reset_stats},
    {QVT_IOCMD_FCOE_PORT_ENABLE, fcoe_enable},
    {QVT_IOCMD_FCOE_PORT_DISABLE, fcoe_disable},
    {QVT_IOCMD_FAA_QUERY, faa_query},
    {QVT_IOCMD_ETHPORT_GET_ATTR, ethport_get_attr},
};
const size_t port_handlers_len = sizeof port_handlers / sizeof port_handlers[0];

}  // namespace qvtsim
