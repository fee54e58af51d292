// QoS, target rate limiting and trunking commands; they live on FC port
// functions only.
#include <string.h>

#include "qvt_qos_records.h"
#include "../sim_commands.h"

namespace qvtsim {

namespace {

uint32_t qos_enable(Command &c, qvt_ioctl_gen_t &)
{
    // QoS and rate limiting exclude each other: each enable refuses while the other setting is on,
    // so callers must disable one before enabling the other. The test comes before the edit, so a
    // refusal changes nothing.
    if (c.fn().port().cfg(PortCfg::ratelimit))
        return QVT_STATUS_ERROR_TRL_ENABLED;
    c.edit_fn().port().set_cfg(PortCfg::qos_enabled, 1);
    return QVT_STATUS_OK;
}

uint32_t qos_disable(Command &c, qvt_ioctl_gen_t &)
{
    c.edit_fn().port().set_cfg(PortCfg::qos_enabled, 0);
    return QVT_STATUS_OK;
}

uint32_t qos_get_attr(const Command &c, qvt_ioctl_qos_attr_t &r)
{
    const PortView p = c.fn().port();
    qvt_qos_attr_t &a = r.attr;
    a.state = p.cfg(PortCfg::qos_enabled) ? QVT_QOS_ONLINE : QVT_QOS_DISABLED;
    a.total_bb_cr = 32;
    QosBw bw = p.qos_bw();
    // Configured and operating shares are the same, because no switch negotiates them down.
    // get_attr in the port commands reports these shares too.
    a.qos_bw = {1, bw.high, bw.med, bw.low};
    a.qos_bw_op = a.qos_bw;
    return QVT_STATUS_OK;
}

uint32_t qos_get_vc_attr(const Command &, qvt_ioctl_qos_vc_attr_t &r)
{
    qvt_qos_vc_attr_t &a = r.attr;
    a.total_vc_count = 4;
    a.shared_credit = 8;
    a.elp_opmode_flags = 3;
    // The first member counts 4 to 7 and the second 0 to 3. The priority cycles through three
    // values from QVT_QOS_HIGH, so the fourth entry (i = 3) is back at QVT_QOS_HIGH.
    for (int i = 0; i < 4; i++)
        a.vc_info[i] = {(uint8_t)(4 + i), (uint8_t)i, (uint8_t)(QVT_QOS_HIGH + (i % 3)), 0};
    return QVT_STATUS_OK;
}

// The statistics fill the whole FC port statistics block, not the 80 bytes
// the command code carries.
uint32_t qos_get_stats(const Command &c, qvt_ioctl_qos_stats_t &r)
{
    // The counter is read once per command, and the words follow from it: a base of 10 gives 10,
    // 11, 12 and so on. QoS has its own counter, so port statistics reads and resets do not
    // disturb it.
    uint64_t base = c.next_read(Counter::qos_stats);
    for (size_t i = 0; i < sizeof r.stats.words / sizeof r.stats.words[0]; i++)
        r.stats.words[i] = base + i;
    return QVT_STATUS_OK;
}

uint32_t qos_reset_stats(Command &c, qvt_ioctl_gen_t &)
{
    c.reset_counter(Counter::qos_stats, 1);
    return QVT_STATUS_OK;
}

uint32_t qos_set_bw(Command &c, qvt_ioctl_qos_bw_t &r)
{
    const qvt_qos_bw_t &bw = r.qos_bw;
    // The shares must add up to exactly 100 and must not rise from high to low. 60/30/10 and
    // 40/30/30 pass, as equal neighbours are allowed; 50/20/30 adds up but is refused because low
    // exceeds medium.
    if (bw.high + bw.med + bw.low != 100 || bw.high < bw.med || bw.med < bw.low)
        return QVT_STATUS_QOS_BW_INVALID;
    c.edit_fn().port().set_qos_bw({bw.high, bw.med, bw.low});
    return QVT_STATUS_OK;
}

uint32_t ratelim_enable(Command &c, qvt_ioctl_gen_t &)
{
    // The counterpart of the test in qos_enable. Dropping either one would let both settings be on
    // at once.
    if (c.fn().port().cfg(PortCfg::qos_enabled))
        return QVT_STATUS_ERROR_QOS_ENABLED;
    c.edit_fn().port().set_cfg(PortCfg::ratelimit, 1);
    return QVT_STATUS_OK;
}

uint32_t ratelim_disable(Command &c, qvt_ioctl_gen_t &)
{
    c.edit_fn().port().set_cfg(PortCfg::ratelimit, 0);
    return QVT_STATUS_OK;
}

uint32_t ratelim_set_speed(Command &c, qvt_ioctl_trl_speed_t &r)
{
    c.edit_fn().port().set_cfg(PortCfg::trl_def_speed, r.speed);
    return QVT_STATUS_OK;
}

uint32_t trunk_enable(Command &c, qvt_ioctl_gen_t &)
{
    // Marks only the addressed function. Whether the trunk as a whole is online is worked out in
    // trunk_get_attr from all FC functions of the adapter, so each must be enabled in turn.
    c.edit_fn().port().set_cfg(PortCfg::trunked, 1);
    return QVT_STATUS_OK;
}

uint32_t trunk_disable(Command &c, qvt_ioctl_gen_t &)
{
    c.edit_fn().port().set_cfg(PortCfg::trunked, 0);
    return QVT_STATUS_OK;
}

// The trunk over the FC port functions of the addressed function's adapter;
// a topology may describe its links as the switch sees them ("trunk").
uint32_t trunk_get_attr(const Command &c, qvt_ioctl_trunk_attr_t &r)
{
    qvt_trunk_attr_t &a = r.attr;
    // Cleared first, so a link without an FC function behind it reads as zeros.
    memset(&a, 0, sizeof a);
    int links = 0, trunked = 0;
    uint32_t speed = 0;
    const StateView s = c.state();
    for (size_t i = 0; i < s.function_count(); i++) {
        const FunctionView fn = s.function(i);
        // Functions of other adapters and non-FC functions do not count towards the trunk. The
        // addressed function only selects the adapter and may itself be of another kind.
        if (fn.adapter_index() != c.fn().adapter_index() || !fn.is_fc())
            continue;
        const PortView p = fn.port();
        bool t = p.cfg(PortCfg::trunked) != 0;
        trunked += t;
        // Only the first two FC functions have room in link_attr. Later ones are still counted in
        // links and trunked, so they do affect the overall state.
        if (links < 2) {
            qvt_trunk_link_attr_t &l = a.link_attr[links];
            l.trunk_wwn = wwn_of(fn["pwwn"]);
            l.fctl = p.cfg(PortCfg::qos_enabled) ? QVT_TRUNK_LINK_FCTL_VC_QOS
                                                 : QVT_TRUNK_LINK_FCTL_NORMAL;
            l.link_state = t ? QVT_TRUNK_LINK_STATE_UP : QVT_TRUNK_LINK_STATE_DN_LINKDN;
            l.speed = p.cfg(PortCfg::speed);
            l.deskew = 12 + links;
            // The last link recorded wins, so with two links the trunk speed is that of the
            // second.
            speed = l.speed;
        }
        links++;
    }
    // Zero is tested first, so an adapter without FC functions is disabled and not online by 0 ==
    // 0. With two links, none trunked is disabled, one is offline and both are online.
    a.state = trunked == 0       ? QVT_TRUNK_DISABLED
              : trunked == links ? QVT_TRUNK_ONLINE
                                 : QVT_TRUNK_OFFLINE;
    a.speed = trunked ? speed : QVT_PORT_SPEED_UNKNOWN;
    a.port_id = 0;
    const Json::Value &topo = c.adapter()["trunk"];
    // The topology's description overrides the computed values only while at least one port is
    // trunked. A disabled trunk stays disabled however it is described.
    if (a.state != QVT_TRUNK_DISABLED && topo.isObject()) {
        a.speed = uint_of(topo["speed"], a.speed);
        // The FC address in wire order: first address byte lowest.
        uint32_t addr = uint_of(topo["port_id"], 0x0A0B0C);
        // Swaps the first and third address bytes: 0x0A0B0C becomes 0x0C0B0A, which a
        // little-endian host stores as 0A 0B 0C.
        a.port_id = ((addr >> 16) & 0xFF) | (addr & 0xFF00) | ((addr & 0xFF) << 16);
        // Stops at the two link records or at the end of the described list. A link beyond a
        // shorter list keeps its computed values.
        for (Json::ArrayIndex i = 0; i < 2 && i < topo["links"].size(); i++) {
            const Json::Value &l = topo["links"][i];
            qvt_trunk_link_attr_t &t = a.link_attr[i];
            t.trunk_wwn = wwn_of(l["wwn"]);
            // Control and state missing from the topology keep what was computed above. A missing
            // speed falls back to the trunk's speed and a missing deskew to 0, while the wwn is
            // replaced in any case.
            t.fctl = uint_of(l["fctl"], t.fctl);
            t.link_state = uint_of(l["link_state"], t.link_state);
            t.speed = uint_of(l["speed"], a.speed);
            t.deskew = uint_of(l["deskew"], 0);
        }
    }
    return QVT_STATUS_OK;
}

const uint32_t kQos = kFcOnly | kForcible;

// The statistics row states its size through sized_row, since the size in its command code is
// smaller than the record. The trunk query asks only for a function, because trunk_get_attr gives
// a meaningful answer for non-FC functions as well.
const CommandRow kRows[] = {
    row<qvt_ioctl_gen_t, qos_enable>(QVT_IOCMD_QOS_ENABLE, kQos, QVT_STATUS_QOS_FC_ONLY),
    row<qvt_ioctl_gen_t, qos_disable>(QVT_IOCMD_QOS_DISABLE, kQos, QVT_STATUS_QOS_FC_ONLY),
    row<qvt_ioctl_qos_attr_t, qos_get_attr>(QVT_IOCMD_QOS_GET_ATTR, kFcOnly,
                                            QVT_STATUS_QOS_FC_ONLY),
    row<qvt_ioctl_qos_vc_attr_t, qos_get_vc_attr>(QVT_IOCMD_QOS_GET_VC_ATTR, kFcOnly,
                                                  QVT_STATUS_QOS_FC_ONLY),
    sized_row<qvt_ioctl_qos_stats_t, qos_get_stats>(
        QVT_IOCMD_QOS_GET_STATS, sizeof(qvt_ioctl_qos_stats_t), kFcOnly, QVT_STATUS_QOS_FC_ONLY),
    row<qvt_ioctl_gen_t, qos_reset_stats>(QVT_IOCMD_QOS_RESET_STATS, kFcOnly,
                                          QVT_STATUS_QOS_FC_ONLY),
    row<qvt_ioctl_qos_bw_t, qos_set_bw>(QVT_IOCMD_QOS_SET_BW, kFcOnly, QVT_STATUS_QOS_FC_ONLY),
    row<qvt_ioctl_gen_t, ratelim_enable>(QVT_IOCMD_RATELIM_ENABLE, kFcOnly,
                                         QVT_STATUS_RLIM_FC_ONLY),
    row<qvt_ioctl_gen_t, ratelim_disable>(QVT_IOCMD_RATELIM_DISABLE, kFcOnly,
                                          QVT_STATUS_RLIM_FC_ONLY),
    row<qvt_ioctl_trl_speed_t, ratelim_set_speed>(QVT_IOCMD_RATELIM_SET_SPEED, kFcOnly,
                                                  QVT_STATUS_RLIM_FC_ONLY),
    row<qvt_ioctl_gen_t, trunk_enable>(QVT_IOCMD_TRUNK_ENABLE, kFcOnly | kForcible,
                                       QVT_STATUS_TRUNK_UNSUPP_CNA),
    row<qvt_ioctl_gen_t, trunk_disable>(QVT_IOCMD_TRUNK_DISABLE, kFcOnly | kForcible,
                                        QVT_STATUS_TRUNK_UNSUPP_CNA),
    row<qvt_ioctl_trunk_attr_t, trunk_get_attr>(QVT_IOCMD_TRUNK_GET_ATTR, kNeedsFn),
};

}  // namespace

extern const AreaRows qos_area = {kRows, sizeof kRows / sizeof kRows[0]};

}  // namespace qvtsim
