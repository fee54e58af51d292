// ITN commands: one nexus per logical port and remote port, online while
// the port is up; the blocked target resets of the function.
#include <string.h>

#include "qvt_lport_records.h"
#include "sim_login_model.h"

namespace qvtsim {

namespace {

// Handles commands about one pair of WWNs, a logical port's and a remote port's, plus a query and
// a clear that cover the whole blocked list. Handlers that take a pair call locate first and
// return its status unchanged when it is not QVT_STATUS_OK. Reads use the const Command, while
// changes go through edit_fn or reset_counter. kRows ties each handler to its command code and
// request type, and itnim_area hands out the table.
uint32_t locate(const FunctionView &fn, wwn_t lpwwn, wwn_t rpwwn)
{
    Lport lp;
    if (!find_lport(fn, lpwwn, &lp))
        return QVT_STATUS_UNKNOWN_LWWN;
    // Address 0 makes find_rport match on the WWN alone. With both WWNs unknown, the logical
    // port's status wins because it is checked first.
    return find_rport(fn, rpwwn, 0) < 0 ? QVT_STATUS_UNKNOWN_RWWN : QVT_STATUS_OK;
}

uint32_t itnim_get_attr(const Command &c, qvt_ioctl_itnim_attr_t &r)
{
    const FunctionView fn = c.fn();
    uint32_t st = locate(fn, r.lpwwn, r.rpwwn);
    if (st != QVT_STATUS_OK)
        return st;
    Lport lp;
    // The result can be ignored because locate has just found the same WWN.
    find_lport(fn, r.lpwwn, &lp);
    memset(&r.attr, 0, sizeof r.attr);
    const Json::Value &rp = fn["rports"][(Json::ArrayIndex)find_rport(fn, r.rpwwn, 0)];
    if (rport_is_initiator(rp))
        r.attr.state = QVT_ITNIM_INITIATIOR;
    else
        r.attr.state = lport_pid(fn, lp) ? QVT_ITNIM_ONLINE : QVT_ITNIM_OFFLINE;
    r.attr.retry = 1;
    r.attr.task_retry_id = 1;
    r.attr.rec_support = 1;
    r.attr.conf_comp = 0;
    // Uses lp.pwwn, not r.lpwwn: a request may pass 0 for the base port, but the list holds its
    // real WWN.
    r.attr.trs_blocked = trs_blocked(fn, lp.pwwn, r.rpwwn) ? 1 : 0;
    return QVT_STATUS_OK;
}

uint32_t itnim_get_itnstats(const Command &c, qvt_ioctl_itnim_itnstats_t &r)
{
    uint32_t st = locate(c.fn(), r.lpwwn, r.rpwwn);
    if (st == QVT_STATUS_OK)
        fill_counters(&r.stats, sizeof r.stats, c.next_read(Counter::itnim_stats));
    return st;
}

uint32_t itnim_get_iostats(const Command &c, qvt_ioctl_itnim_iostats_t &r)
{
    uint32_t st = locate(c.fn(), r.lpwwn, r.rpwwn);
    // Draws on the same Counter::itnim_stats as itnim_get_itnstats, so itnim_reset_stats affects
    // both.
    if (st == QVT_STATUS_OK)
        fill_counters(&r.iostats, sizeof r.iostats, c.next_read(Counter::itnim_stats));
    return st;
}

uint32_t itnim_reset_stats(Command &c, qvt_ioctl_itnim_reset_stats_t &r)
{
    uint32_t st = locate(c.fn(), r.lpwwn, r.rpwwn);
    if (st == QVT_STATUS_OK)
        c.reset_counter(Counter::itnim_stats, 0);
    return st;
}

// Blocking resets is the "disable" command, so kRows pairs true with TRS_DISABLE and false with
// TRS_ENABLE.
template <bool kBlock>
uint32_t itnim_trs(Command &c, qvt_ioctl_itnim_attr_t &r)
{
    uint32_t st = locate(c.fn(), r.lpwwn, r.rpwwn);
    if (st != QVT_STATUS_OK)
        return st;
    Lport lp;
    find_lport(c.fn(), r.lpwwn, &lp);
    // The limit stops only a new pair. Blocking a pair again succeeds on a full list, since
    // set_trs_blocked replaces its entry.
    if (kBlock && !trs_blocked(c.fn(), lp.pwwn, r.rpwwn) &&
        c.fn()["trs_blocked"].size() >= QVT_TRS_LIST_MAX)
        return QVT_STATUS_FAILED;
    c.edit_fn().set_trs_blocked(wwn_text(lp.pwwn), wwn_text(r.rpwwn), kBlock);
    return QVT_STATUS_OK;
}

// The blocked pairs where `trs_list` points (at most 16).
uint32_t itnim_trs_query(const Command &c, qvt_ioctl_itnim_trs_cfg_t &r)
{
    const Json::Value &list = c.fn()["trs_blocked"];
    size_t n = list.size() < QVT_TRS_LIST_MAX ? list.size() : QVT_TRS_LIST_MAX;
    // Asks for room for the full list even when fewer pairs are blocked; without it trs_count
    // stays as it came.
    uint8_t *area = c.data_area(sizeof r, r.trs_list, sizeof(qvt_trs_list_t) * QVT_TRS_LIST_MAX);
    if (!area)
        return QVT_STATUS_EINVAL;
    for (Json::ArrayIndex i = 0; i < n; i++) {
        qvt_trs_list_t e;
        e.lpwwn = wwn_of(list[i]["lpwwn"]);
        e.rpwwn = wwn_of(list[i]["rpwwn"]);
        memcpy(area + sizeof e * i, &e, sizeof e);
    }
    r.trs_count = (uint16_t)n;
    return QVT_STATUS_OK;
}

uint32_t itnim_trs_clear(Command &c, qvt_ioctl_gen_t &)
{
    c.edit_fn().clear_trs_blocked();
    return QVT_STATUS_OK;
}

const CommandRow kRows[] = {
    row<qvt_ioctl_itnim_attr_t, itnim_get_attr>(QVT_IOCMD_ITNIM_GET_ATTR, kFcSide),
    row<qvt_ioctl_itnim_itnstats_t, itnim_get_itnstats>(QVT_IOCMD_ITNIM_GET_ITNSTATS, kFcSide),
    row<qvt_ioctl_itnim_iostats_t, itnim_get_iostats>(QVT_IOCMD_ITNIM_GET_IOSTATS, kFcSide),
    row<qvt_ioctl_itnim_reset_stats_t, itnim_reset_stats>(QVT_IOCMD_ITNIM_RESET_STATS, kFcSide),
    row<qvt_ioctl_itnim_attr_t, itnim_trs<false>>(QVT_IOCMD_ITNIM_TRS_ENABLE, kFcSide),
    row<qvt_ioctl_itnim_attr_t, itnim_trs<true>>(QVT_IOCMD_ITNIM_TRS_DISABLE, kFcSide),
    row<qvt_ioctl_itnim_trs_cfg_t, itnim_trs_query>(QVT_IOCMD_ITNIM_TRS_QUERY, kFcSide),
    row<qvt_ioctl_gen_t, itnim_trs_clear>(QVT_IOCMD_ITNIM_TRS_CLEAR, kFcSide),
};

}  // namespace

// A const at namespace scope is local to its file by default; extern makes the table linkable from
// others.
extern const AreaRows itnim_area = {kRows, sizeof kRows / sizeof kRows[0]};

}  // namespace qvtsim
