// QoS, target rate limiting and trunking commands.
#include <string.h>

#include "qvt_qos_records.h"
#include "qvt_status.h"
#include "../sim_adapter_state.h"
#include "../sim_commands.h"

namespace qvtsim {

namespace {

// QoS and rate limiting live on FC functions only.
Json::Value *fc_cfg(Command &c, uint32_t *st)
{
    *st = QVT_STATUS_OK;
    if (!c.fn) {
        *st = QVT_STATUS_NODEV;
        return nullptr;
    }
    if ((*c.fn)["type"].asString() != "fc") {
        *st = QVT_STATUS_QOS_FC_ONLY;
        return nullptr;
    }
    return &port_state(c.state, *c.fn)["cfg"];
}

uint32_t qos_switch(Command &c, bool on)
{
    uint32_t st;
    Json::Value *cfg = fc_cfg(c, &st);
    if (!cfg)
        return st;
    if (forced_on_function(c, &st))
        return st;
    if (on && (*cfg)["ratelimit"].asUInt())
        return QVT_STATUS_ERROR_TRL_ENABLED;
    (*cfg)["qos_enabled"] = on ? 1u : 0u;
    c.changed = true;
    return QVT_STATUS_OK;
}

uint32_t qos_enable(Command &c)
{
    return qos_switch(c, true);
}
uint32_t qos_disable(Command &c)
{
    return qos_switch(c, false);
}

uint32_t qos_get_attr(Command &c)
{
    uint32_t st;
    Json::Value *cfg = fc_cfg(c, &st);
    if (!cfg)
        return st;
    Json::Value &bw = port_state(c.state, *c.fn)["qos_bw"];
    qvt_qos_attr_t &a = c.rec<qvt_ioctl_qos_attr_t>().attr;
    a.state = (*cfg)["qos_enabled"].asUInt() ? QVT_QOS_ONLINE : QVT_QOS_DISABLED;
    a.total_bb_cr = 32;
    a.qos_bw = {1, (uint8_t)bw["high"].asUInt(), (uint8_t)bw["med"].asUInt(),
                (uint8_t)bw["low"].asUInt()};
    a.qos_bw_op = a.qos_bw;
    c.changed = true;
    return QVT_STATUS_OK;
}

uint32_t qos_get_vc_attr(Command &c)
{
    uint32_t st;
    if (!fc_cfg(c, &st))
        return st;
    qvt_qos_vc_attr_t &a = c.rec<qvt_ioctl_qos_vc_attr_t>().attr;
    a.total_vc_count = 4;
    a.shared_credit = 8;
    a.elp_opmode_flags = 3;
    for (int i = 0; i < 4; i++)
        a.vc_info[i] = {(uint8_t)(4 + i), (uint8_t)i, (uint8_t)(QVT_QOS_HIGH + (i % 3)), 0};
    c.changed = true;
    return QVT_STATUS_OK;
}

// The statistics fill the whole 368-byte record, not the 80 bytes the
// command code carries.
uint32_t qos_get_stats(Command &c)
{
    uint32_t st;
    if (!fc_cfg(c, &st))
        return st;
    if (c.len < sizeof(qvt_ioctl_qos_stats_t))
        return QVT_STATUS_EINVAL;
    Json::Value &p = port_state(c.state, *c.fn);
    uint64_t base =
        p.get("qos_stats_base", 500).asUInt64() + p.get("qos_stats_reads", 0).asUInt64();
    p["qos_stats_reads"] = p.get("qos_stats_reads", 0).asUInt64() + 1;
    qvt_fcport_stats_t &s = c.rec<qvt_ioctl_qos_stats_t>().stats;
    for (size_t i = 0; i < sizeof s.words / sizeof s.words[0]; i++)
        s.words[i] = base + i;
    c.changed = true;
    return QVT_STATUS_OK;
}

uint32_t qos_reset_stats(Command &c)
{
    uint32_t st;
    if (!fc_cfg(c, &st))
        return st;
    Json::Value &p = port_state(c.state, *c.fn);
    p["qos_stats_base"] = 1;
    p["qos_stats_reads"] = 0;
    c.changed = true;
    return QVT_STATUS_OK;
}

uint32_t qos_set_bw(Command &c)
{
    uint32_t st;
    if (!fc_cfg(c, &st))
        return st;
    const qvt_qos_bw_t &bw = c.rec<qvt_ioctl_qos_bw_t>().qos_bw;
    if (bw.high + bw.med + bw.low != 100 || bw.high < bw.med || bw.med < bw.low)
        return QVT_STATUS_QOS_BW_INVALID;
    Json::Value &b = port_state(c.state, *c.fn)["qos_bw"];
    b["high"] = bw.high;
    b["med"] = bw.med;
    b["low"] = bw.low;
    c.changed = true;
    return QVT_STATUS_OK;
}

// Target rate limiting on a function that is not FC is not served.
uint32_t ratelim_switch(Command &c, bool on)
{
    uint32_t st;
    Json::Value *cfg = fc_cfg(c, &st);
    if (!cfg)
        return st == QVT_STATUS_QOS_FC_ONLY ? QVT_STATUS_RLIM_FC_ONLY : st;
    if (on && (*cfg)["qos_enabled"].asUInt())
        return QVT_STATUS_ERROR_QOS_ENABLED;
    (*cfg)["ratelimit"] = on ? 1u : 0u;
    c.changed = true;
    return QVT_STATUS_OK;
}

uint32_t ratelim_enable(Command &c)
{
    return ratelim_switch(c, true);
}
uint32_t ratelim_disable(Command &c)
{
    return ratelim_switch(c, false);
}

uint32_t ratelim_set_speed(Command &c)
{
    uint32_t st;
    Json::Value *cfg = fc_cfg(c, &st);
    if (!cfg)
        return st == QVT_STATUS_QOS_FC_ONLY ? QVT_STATUS_RLIM_FC_ONLY : st;
    (*cfg)["trl_def_speed"] = c.rec<qvt_ioctl_trl_speed_t>().speed;
    c.changed = true;
    return QVT_STATUS_OK;
}

uint32_t trunk_switch(Command &c, bool on)
{
    if (!c.fn)
        return QVT_STATUS_NODEV;
    if ((*c.fn)["type"].asString() != "fc")
        return QVT_STATUS_TRUNK_UNSUPP_CNA;
    uint32_t forced;
    if (forced_on_function(c, &forced))
        return forced;
    Json::Value &cfg = port_state(c.state, *c.fn)["cfg"];
    cfg["trunked"] = on ? 1u : 0u;
    c.changed = true;
    return QVT_STATUS_OK;
}

uint32_t trunk_enable(Command &c)
{
    return trunk_switch(c, true);
}
uint32_t trunk_disable(Command &c)
{
    return trunk_switch(c, false);
}

uint32_t trunk_get_attr(Command &c)
{
    if (!c.fn)
        return QVT_STATUS_NODEV;
    qvt_trunk_attr_t &a = c.rec<qvt_ioctl_trunk_attr_t>().attr;
    memset(&a, 0, sizeof a);
    int links = 0, trunked = 0;
    uint32_t speed = 0;
    for (Json::Value &fn : c.state["functions"]) {
        if (fn["adapter"] != (*c.fn)["adapter"] || fn["type"].asString() != "fc")
            continue;
        Json::Value &p = port_state(c.state, fn);
        bool t = p["cfg"]["trunked"].asUInt() != 0;
        trunked += t;
        if (links < 2) {
            qvt_trunk_link_attr_t &l = a.link_attr[links];
            l.trunk_wwn = wwn_of(fn["pwwn"]);
            l.fctl = p["cfg"]["qos_enabled"].asUInt() ? QVT_TRUNK_LINK_FCTL_VC_QOS
                                                      : QVT_TRUNK_LINK_FCTL_NORMAL;
            l.link_state = t ? QVT_TRUNK_LINK_STATE_UP : QVT_TRUNK_LINK_STATE_DN_LINKDN;
            l.speed = p["cfg"]["speed"].asUInt();
            l.deskew = 12 + links;
            speed = l.speed;
        }
        links++;
    }
    a.state = trunked == 0       ? QVT_TRUNK_DISABLED
              : trunked == links ? QVT_TRUNK_ONLINE
                                 : QVT_TRUNK_OFFLINE;
    a.speed = trunked ? speed : QVT_PORT_SPEED_UNKNOWN;
    a.port_id = 0;
    // A topology may describe the trunk's links as the switch sees them.
    const Json::Value &topo = (*c.adapter)["trunk"];
    if (a.state != QVT_TRUNK_DISABLED && topo.isObject()) {
        a.speed = uint_of(topo["speed"], a.speed);
        // The FC address in wire order: first address byte lowest.
        uint32_t addr = uint_of(topo["port_id"], 0x0A0B0C);
        a.port_id = ((addr >> 16) & 0xFF) | (addr & 0xFF00) | ((addr & 0xFF) << 16);
        for (Json::ArrayIndex i = 0; i < 2 && i < topo["links"].size(); i++) {
            const Json::Value &l = topo["links"][i];
            qvt_trunk_link_attr_t &t = a.link_attr[i];
            t.trunk_wwn = wwn_of(l["wwn"]);
            t.fctl = uint_of(l["fctl"], t.fctl);
            t.link_state = uint_of(l["link_state"], t.link_state);
            t.speed = uint_of(l["speed"], a.speed);
            t.deskew = uint_of(l["deskew"], 0);
        }
    }
    c.changed = true;
    return QVT_STATUS_OK;
}

}  // namespace

const HandlerEntry qos_handlers[] = {
    {QVT_IOCMD_QOS_ENABLE, qos_enable},           {QVT_IOCMD_QOS_DISABLE, qos_disable},
    {QVT_IOCMD_QOS_GET_ATTR, qos_get_attr},       {QVT_IOCMD_QOS_GET_VC_ATTR, qos_get_vc_attr},
    {QVT_IOCMD_QOS_GET_STATS, qos_get_stats},     {QVT_IOCMD_QOS_RESET_STATS, qos_reset_stats},
    {QVT_IOCMD_QOS_SET_BW, qos_set_bw},           {QVT_IOCMD_RATELIM_ENABLE, ratelim_enable},
    {QVT_IOCMD_RATELIM_DISABLE, ratelim_disable}, {QVT_IOCMD_RATELIM_SET_SPEED, ratelim_set_speed},
    {QVT_IOCMD_TRUNK_ENABLE, trunk_enable},       {QVT_IOCMD_TRUNK_DISABLE, trunk_disable},
    {QVT_IOCMD_TRUNK_GET_ATTR, trunk_get_attr},
};
const size_t qos_handlers_len = sizeof qos_handlers / sizeof qos_handlers[0];

}  // namespace qvtsim
