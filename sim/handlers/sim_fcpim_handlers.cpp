// FCP initiator module commands: path time-out and queue depth (the port's
// configured values), module statistics, the LUN mask and the IO throttle.
#include <string.h>

#include "qvt_fcpim_records.h"
#include "sim_fcpim_model.h"

namespace qvtsim {

namespace {

// Serves the FCP initiator commands by reading and editing the addressed function's state. Reads
// go through c.fn() and writes through c.edit_fn(), with limits and lookups checked before an
// edit, so a refused command leaves the configuration as it was. The LUN mask handlers share one
// "lunmask" list: add, delete and clear replace it whole, and the query turns it into slots. The
// module statistics come from read counters instead of stored values.
uint32_t fast_failover(Command &c, qvt_ioctl_fcpim_t &r)
{
    if (r.path_tov > QVT_FCPIM_PATHTOV_MAX)
        return QVT_STATUS_EINVAL_TOV;
    c.edit_fn().port().set_cfg(PortCfg::path_tov, r.path_tov);
    return QVT_STATUS_OK;
}

uint32_t qdepth(Command &c, qvt_ioctl_fcpim_qdepth_t &r)
{
    // The maximum itself is accepted; only a larger depth is refused.
    if (r.q_depth > QVT_FCPIM_QDEPTH_MAX)
        return QVT_STATUS_EINVAL_QDEPTH;
    c.edit_fn().port().set_cfg(PortCfg::q_depth, r.q_depth);
    return QVT_STATUS_OK;
}

uint32_t get_modstats(const Command &c, qvt_ioctl_fcpim_modstats_t &r)
{
    // The base comes from the counter that clr_modstats resets.
    fill_counters(&r.modstats, sizeof r.modstats, c.next_read(Counter::fcpim_stats));
    return QVT_STATUS_OK;
}

uint32_t clr_modstats(Command &c, qvt_ioctl_gen_t &)
{
    c.reset_counter(Counter::fcpim_stats, 0);
    return QVT_STATUS_OK;
}

uint32_t get_del_itn_stats(const Command &c, qvt_ioctl_fcpim_del_itn_stats_t &r)
{
    // These statistics have a counter of their own, so clearing the module statistics does not
    // restart them.
    fill_counters(&r.modstats, sizeof r.modstats, c.next_read(Counter::del_itn_stats));
    return QVT_STATUS_OK;
}

// Masking as the function's "lunmask_enabled" says; its "lunmask" entries in
// the first slots.
uint32_t lunmask_query(const Command &c, qvt_ioctl_fcpim_lunmask_query_t &r)
{
    const FunctionView fn = c.fn();
    qvt_lunmask_cfg_t &m = r.lun_mask;
    // Slots past the last entry stay zero, which leaves their state at 0 against 1 for a used
    // slot.
    memset(&m, 0, sizeof m);
    m.status = fn.flag("lunmask_enabled") ? 1 : 0;
    unsigned slot = 0;
    for (const Json::Value &e : fn["lunmask"]) {
        // Entries beyond the record's capacity are left out, and the bound keeps the write inside
        // lun_list.
        if (slot == QVT_LUNMASK_ENTRIES)
            break;
        qvt_lun_mask_t &out = m.lun_list[slot];
        out.lp_wwn = wwn_of(e["lp"]);
        out.rp_wwn = wwn_of(e["rp"]);
        out.lun = lun_of_number(e["lun"].asUInt());
        // Tags follow the position and start at 1: the entry in slot 0 gets tag 1, the one in slot
        // 2 gets tag 3.
        out.rp_tag = (uint16_t)(slot + 1);
        out.state = 1;
        slot++;
    }
    return QVT_STATUS_OK;
}

// One body serves both enable and disable; the table picks the value. The entry list is not passed
// along, as masking is switched separately from it.
template <bool kOn>
uint32_t lunmask_switch(Command &c, qvt_ioctl_gen_t &)
{
    c.edit_fn().set_lunmask_enabled(kOn);
    return QVT_STATUS_OK;
}

// The slot of the entry (lp, rp, lun) in `entries`, -1 when none.
int find_entry(const Json::Value &entries, const std::string &lp, const std::string &rp,
               uint32_t lun)
{
    for (Json::ArrayIndex i = 0; i < entries.size(); i++) {
        const Json::Value &e = entries[i];
        // Both sides go through wwn_of, so names are compared as WWN values and not as text. All
        // three parts must match, so one port pair can hold several entries with different LUNs.
        if (wwn_of(e["lp"]) == wwn_of(Json::Value(lp)) &&
            wwn_of(e["rp"]) == wwn_of(Json::Value(rp)) && e["lun"].asUInt() == lun)
            return (int)i;
    }
    return -1;
}

// Adds (kAdd) or deletes an entry; a logical port of 0 is the base port,
// whose WWN goes back in the record.
template <bool kAdd>
uint32_t lunmask_entry(Command &c, qvt_ioctl_fcpim_lunmask_t &r)
{
    std::string lp, rp;
    // Turns the request's two WWNs into the names stored in an entry; a failed lookup ends the
    // command with its own status.
    uint32_t st = find_nexus(c.fn(), r.pwwn, r.rpwwn, &lp, &rp);
    if (st != QVT_STATUS_OK)
        return st;
    // Done ahead of the entry checks, so the record carries the resolved WWN even when the add or
    // delete is then refused.
    r.pwwn = wwn_of(Json::Value(lp));
    uint32_t lun = number_of_lun(r.lun);
    const Json::Value &entries = c.fn()["lunmask"];
    int at = find_entry(entries, lp, rp, lun);
    // The new list is built apart from the stored one, which stays untouched until set_lunmask.
    Json::Value kept(Json::arrayValue);
    if (kAdd) {
        // Duplicates are tested before capacity, so adding a known entry to a full list reports
        // that it exists, not that the list is full.
        if (at >= 0)
            return QVT_STATUS_ENTRY_EXISTS;
        // Keeps additions within the number of slots lunmask_query can return.
        if (entries.size() >= QVT_LUNMASK_ENTRIES)
            return QVT_STATUS_MAX_ENTRY_REACHED;
        kept = entries;
        Json::Value e;
        e["lp"] = lp;
        e["rp"] = rp;
        e["lun"] = lun;
        kept.append(e);
    } else {
        if (at < 0)
            return QVT_STATUS_ENTRY_NOT_EXISTS;
        // The order of the others is kept but they close up: deleting B from A, B, C moves C from
        // slot 2 to slot 1, and its queried tag from 3 to 2.
        for (Json::ArrayIndex i = 0; i < entries.size(); i++)
            if ((int)i != at)
                kept.append(entries[i]);
    }
    c.edit_fn().set_lunmask(kept);
    return QVT_STATUS_OK;
}

uint32_t lunmask_clear(Command &c, qvt_ioctl_gen_t &)
{
    // Stores an empty array and makes no call to change the enabled flag.
    c.edit_fn().set_lunmask(Json::Value(Json::arrayValue));
    return QVT_STATUS_OK;
}

// The function's "throttle" {"max", "cur", "cfg"}.
uint32_t throttle_query(const Command &c, qvt_ioctl_fcpim_throttle_t &r)
{
    const Json::Value &t = c.fn()["throttle"];
    // The record's fields are 16 bits wide, so a larger topology number keeps only its low 16
    // bits: 65537 reads as 1.
    r.throttle.max_value = (uint16_t)t["max"].asUInt();
    r.throttle.cur_value = (uint16_t)t["cur"].asUInt();
    r.throttle.cfg_value = (uint16_t)t["cfg"].asUInt();
    return QVT_STATUS_OK;
}

uint32_t throttle_set(Command &c, qvt_ioctl_fcpim_throttle_t &r)
{
    // Only the configured value is taken from the request; its maximum and current values are
    // ignored.
    c.edit_fn().set_throttle_cfg(r.throttle.cfg_value);
    return QVT_STATUS_OK;
}

// Each template instance needs its own row, since the command code alone decides between enable
// and disable or add and delete.
const CommandRow kRows[] = {
    row<qvt_ioctl_fcpim_t, fast_failover>(QVT_IOCMD_FCPIM_FAST_FAILOVER, kFcSide),
    row<qvt_ioctl_fcpim_qdepth_t, qdepth>(QVT_IOCMD_FCPIM_QDEPTH, kFcSide),
    row<qvt_ioctl_fcpim_modstats_t, get_modstats>(QVT_IOCMD_FCPIM_MODSTATS, kFcSide),
    row<qvt_ioctl_gen_t, clr_modstats>(QVT_IOCMD_FCPIM_MODSTATS_CLR, kFcSide),
    row<qvt_ioctl_fcpim_del_itn_stats_t, get_del_itn_stats>(QVT_IOCMD_FCPIM_DEL_ITN_STATS, kFcSide),
    row<qvt_ioctl_fcpim_lunmask_query_t, lunmask_query>(QVT_IOCMD_FCPIM_LUNMASK_QUERY, kFcSide),
    row<qvt_ioctl_gen_t, lunmask_switch<true>>(QVT_IOCMD_FCPIM_LUNMASK_ENABLE, kFcSide),
    row<qvt_ioctl_gen_t, lunmask_switch<false>>(QVT_IOCMD_FCPIM_LUNMASK_DISABLE, kFcSide),
    row<qvt_ioctl_fcpim_lunmask_t, lunmask_entry<true>>(QVT_IOCMD_FCPIM_LUNMASK_ADD, kFcSide),
    row<qvt_ioctl_fcpim_lunmask_t, lunmask_entry<false>>(QVT_IOCMD_FCPIM_LUNMASK_DELETE, kFcSide),
    row<qvt_ioctl_gen_t, lunmask_clear>(QVT_IOCMD_FCPIM_LUNMASK_CLEAR, kFcSide),
    row<qvt_ioctl_fcpim_throttle_t, throttle_query>(QVT_IOCMD_FCPIM_THROTTLE_QUERY, kFcSide),
    row<qvt_ioctl_fcpim_throttle_t, throttle_set>(QVT_IOCMD_FCPIM_THROTTLE_SET, kFcSide),
};

}  // namespace

// The row count is computed from the array, so a new row needs no other change here.
extern const AreaRows fcpim_area = {kRows, sizeof kRows / sizeof kRows[0]};

}  // namespace qvtsim
