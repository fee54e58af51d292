// IO profiling commands of the FCP initiator module: profiles started per
// LUN of a nexus, or for the nexus as a whole, kept in the function's "iopf"
// list with the LUN statuses sent, with latency buckets that follow from the
// LUN (all empty after a reset). A second start answers
// QVT_STATUS_ENTRY_EXISTS; a stop, clear, show or reset of a missing profile
// QVT_STATUS_IOPF_NOT_EXISTS.
#include <string.h>

#include <algorithm>

#include "qvt_iopf_records.h"
#include "sim_fcpim_model.h"

namespace qvtsim {

namespace {

// The driver's clock ratio; not 1, so that the library's conversion shows.
const uint32_t kClockMul = 1000, kClockDiv = 3;

bool same_nexus(const Json::Value &flow, const std::string &lp, const std::string &rp)
{
    return wwn_of(flow["lp"]) == wwn_of(Json::Value(lp)) &&
           wwn_of(flow["rp"]) == wwn_of(Json::Value(rp));
}

// A profile of the whole nexus (LUN type none) carries no LUN.
bool is_nexus_flow(const Json::Value &flow)
{
    return flow["nexus"].asBool();
}

// The LUN numbers a start, stop or reset names: the listed ones, or with no
// list every LUN of the remote port for type "all" (start). Empty when
// nothing is listed otherwise: a start of the nexus, or a stop or reset of
// every profile in scope.
std::vector<uint32_t> named_luns(const FunctionView &fn, const qvt_ioctl_fcpim_iopf_t &r,
                                 const std::string &rp, bool start)
{
    std::vector<uint32_t> out;
    if (r.flow_count > 0) {
        for (int32_t i = 0; i < r.flow_count; i++)
            out.push_back(number_of_lun(r.lun[i]));
        return out;
    }
    if (start && r.all_range == QVT_FCPIM_IOPF_ALL)
        for (const Json::Value &rport : fn["rports"])
            if (wwn_of(rport["pwwn"]) == wwn_of(Json::Value(rp)))
                for (const Json::Value &lun : rport["luns"])
                    out.push_back(lun.asUInt());
    return out;
}

int find_flow(const Json::Value &flows, const std::string &lp, const std::string &rp, uint32_t lun)
{
    for (Json::ArrayIndex i = 0; i < flows.size(); i++)
        if (same_nexus(flows[i], lp, rp) && !is_nexus_flow(flows[i]) &&
            flows[i]["lun"].asUInt() == lun)
            return (int)i;
    return -1;
}

int find_nexus_flow(const Json::Value &flows, const std::string &lp, const std::string &rp)
{
    for (Json::ArrayIndex i = 0; i < flows.size(); i++)
        if (same_nexus(flows[i], lp, rp) && is_nexus_flow(flows[i]))
            return (int)i;
    return -1;
}

// What a show or reset addresses: a nexus, or without a remote port every
// profile of the logical port, or without either every profile of the
// function. Empty texts stand for "any".
struct Scope {
    std::string lp, rp;
    bool matches(const Json::Value &flow) const
    {
        return (lp.empty() || wwn_of(flow["lp"]) == wwn_of(Json::Value(lp))) &&
               (rp.empty() || wwn_of(flow["rp"]) == wwn_of(Json::Value(rp)));
    }
};

uint32_t find_scope(const FunctionView &fn, wwn_t lpwwn, wwn_t rpwwn, Scope *scope)
{
    if (rpwwn != 0)
        return find_nexus(fn, lpwwn, rpwwn, &scope->lp, &scope->rp);
    if (lpwwn == 0)
        return QVT_STATUS_OK;
    Lport port;
    if (!find_lport(fn, lpwwn, &port))
        return QVT_STATUS_UNKNOWN_LWWN;
    scope->lp = wwn_text(port.pwwn);
    return QVT_STATUS_OK;
}

Json::Value new_flow(const std::string &lp, const std::string &rp, uint32_t type)
{
    Json::Value f;
    f["lp"] = lp;
    f["rp"] = rp;
    f["type"] = type;
    f["lun_status"] = 0u;
    f["resets"] = 0u;
    return f;
}

// Start: one profile per named LUN, or one of the nexus when no LUN is
// named; QVT_STATUS_ENTRY_EXISTS when every one of them is already on.
uint32_t iopf_start(Command &c, qvt_ioctl_fcpim_iopf_t &r)
{
    if (r.flow_count < 0 || r.flow_count > QVT_IOPF_MAX_LUNS)
        return QVT_STATUS_EINVAL;
    std::string lp, rp;
    uint32_t st = find_nexus(c.fn(), r.pwwn, r.rpwwn, &lp, &rp);
    if (st != QVT_STATUS_OK)
        return st;
    const std::vector<uint32_t> luns = named_luns(c.fn(), r, rp, true);
    Json::Value flows = c.fn()["iopf"];
    bool added = false;
    if (luns.empty() && r.all_range != QVT_FCPIM_IOPF_ALL) {
        if (find_nexus_flow(flows, lp, rp) < 0) {
            if (flows.size() >= QVT_IOPF_MAX_LUNS)
                return QVT_STATUS_MAX_ENTRY_REACHED;
            Json::Value f = new_flow(lp, rp, r.all_range);
            f["nexus"] = true;
            flows.append(f);
            added = true;
        }
    }
    for (size_t i = 0; i < luns.size(); i++) {
        if (find_flow(flows, lp, rp, luns[i]) >= 0)
            continue;
        if (flows.size() >= QVT_IOPF_MAX_LUNS)
            return QVT_STATUS_MAX_ENTRY_REACHED;
        Json::Value f = new_flow(lp, rp, r.all_range);
        f["lun"] = luns[i];
        f["lun_status"] = r.flow_count > 0 ? r.lun_status[i] : 0u;
        flows.append(f);
        added = true;
    }
    if (!added)
        return QVT_STATUS_ENTRY_EXISTS;
    c.edit_fn().set_iopf_flows(flows);
    return QVT_STATUS_OK;
}

// Stop: the named LUNs' profiles, or with no LUN named every profile of the
// nexus (the clear); QVT_STATUS_IOPF_NOT_EXISTS when none was on.
uint32_t iopf_stop(Command &c, qvt_ioctl_fcpim_iopf_t &r)
{
    if (r.flow_count < 0 || r.flow_count > QVT_IOPF_MAX_LUNS)
        return QVT_STATUS_EINVAL;
    std::string lp, rp;
    uint32_t st = find_nexus(c.fn(), r.pwwn, r.rpwwn, &lp, &rp);
    if (st != QVT_STATUS_OK)
        return st;
    const std::vector<uint32_t> luns = named_luns(c.fn(), r, rp, false);
    const Json::Value &old = c.fn()["iopf"];
    Json::Value kept(Json::arrayValue);
    for (const Json::Value &f : old) {
        bool named = same_nexus(f, lp, rp);
        if (named && !luns.empty())
            named = !is_nexus_flow(f) &&
                    std::find(luns.begin(), luns.end(), f["lun"].asUInt()) != luns.end();
        if (!named)
            kept.append(f);
    }
    if (kept.size() == old.size())
        return QVT_STATUS_IOPF_NOT_EXISTS;
    c.edit_fn().set_iopf_flows(kept);
    return QVT_STATUS_OK;
}

// Reset: empties the buckets of the profiles in scope (with LUNs listed,
// only theirs); QVT_STATUS_IOPF_NOT_EXISTS when there is none.
uint32_t iopf_reset(Command &c, qvt_ioctl_fcpim_iopf_t &r)
{
    if (r.flow_count < 0 || r.flow_count > QVT_IOPF_MAX_LUNS)
        return QVT_STATUS_EINVAL;
    Scope scope;
    uint32_t st = find_scope(c.fn(), r.pwwn, r.rpwwn, &scope);
    if (st != QVT_STATUS_OK)
        return st;
    const std::vector<uint32_t> luns = named_luns(c.fn(), r, scope.rp, false);
    Json::Value flows = c.fn()["iopf"];
    bool any = false;
    for (Json::Value &f : flows) {
        bool named = scope.matches(f);
        if (named && !luns.empty())
            named = !is_nexus_flow(f) &&
                    std::find(luns.begin(), luns.end(), f["lun"].asUInt()) != luns.end();
        if (named) {
            f["resets"] = f["resets"].asUInt() + 1;
            any = true;
        }
    }
    if (!any)
        return QVT_STATUS_IOPF_NOT_EXISTS;
    c.edit_fn().set_iopf_flows(flows);
    return QVT_STATUS_OK;
}

// Buckets in the driver's clock units: bucket 3 empty (min all ones), the
// others with count IOs whose total lies between count × min and count ×
// max. A reset profile has every bucket empty.
void fill_latency(qvt_itnim_latency_t &lat, uint32_t lun, bool reset)
{
    memset(&lat, 0, sizeof lat);
    for (int i = 0; i < QVT_IOPF_BUCKETS; i++) {
        if (reset || i == 3) {
            lat.min[i] = ~(uint64_t)0;
            continue;
        }
        lat.min[i] = 100u * (i + 1) + lun;
        lat.max[i] = lat.min[i] * 3;
        lat.count[i] = 4u + i + lun;
        lat.avg[i] = lat.count[i] * (lat.min[i] + lat.max[i]) / 2;
        lat.iocomps[i] = (uint32_t)lat.count[i];
    }
    lat.clock_res_mul = kClockMul;
    lat.clock_res_div = kClockDiv;
    lat.iopf_start_time = 1700000000u;
}

uint32_t iopf_show(const Command &c, qvt_ioctl_fcpim_iopf_show_t &r)
{
    const FunctionView fn = c.fn();
    Scope scope;
    const bool whole_port = r.itn_lun == QVT_FCPIM_IOPF_DATA_NONE;
    uint32_t st = whole_port ? QVT_STATUS_OK : find_scope(fn, r.pwwn, r.rpwwn, &scope);
    if (st != QVT_STATUS_OK)
        return st;
    const Json::Value &flows = fn["iopf"];
    const bool one_lun = r.itn_lun == QVT_FCPIM_IOPF_DATA_LUN;
    int at = -1;
    for (Json::ArrayIndex i = 0; i < flows.size() && at < 0; i++)
        if (scope.matches(flows[i]) &&
            (!one_lun ||
             (!is_nexus_flow(flows[i]) && flows[i]["lun"].asUInt() == number_of_lun(r.lun))))
            at = (int)i;
    if (at < 0)
        return QVT_STATUS_IOPF_NOT_EXISTS;
    const Json::Value &f = flows[(Json::ArrayIndex)at];
    const uint32_t lun = one_lun ? f["lun"].asUInt() : 0;
    const bool reset = f["resets"].asUInt() != 0;
    qvt_fcpim_iopf_t &p = r.iopf;
    memset(&p, 0, sizeof p);
    p.rpwwn = wwn_of(f["rp"]);
    p.lpwwn = wwn_of(f["lp"]);
    p.lun = one_lun ? lun_of_number(lun) : lun_t{};
    p.id = (uint16_t)at;
    p.lun_status = (uint8_t)f["lun_status"].asUInt();
    p.show_done = 1;
    p.iopf_type = f["type"].asUInt();
    fill_latency(p.io_lat, lun, reset);
    if (!reset)
        fill_counters(&p.io_st, sizeof p.io_st, 10u * (lun + 1));
    return QVT_STATUS_OK;
}

// The running profiles, written where `iopf_cfg` points.
uint32_t iopf_query(const Command &c, qvt_ioctl_fcpim_iopf_query_t &r)
{
    const Json::Value &flows = c.fn()["iopf"];
    uint8_t *area =
        c.data_area(sizeof r, r.iopf_cfg, QVT_IOPF_MAX_LUNS * sizeof(qvt_fcpim_iopf_cfg_t));
    if (!area)
        return QVT_STATUS_EINVAL;
    uint32_t n = 0;
    for (const Json::Value &f : flows) {
        if (n == QVT_IOPF_MAX_LUNS)
            break;
        qvt_fcpim_iopf_cfg_t e;
        memset(&e, 0, sizeof e);
        e.rpwwn = wwn_of(f["rp"]);
        e.lpwwn = wwn_of(f["lp"]);
        e.lun_id = is_nexus_flow(f) ? lun_t{} : lun_of_number(f["lun"].asUInt());
        e.iopf_type = f["type"].asUInt();
        e.lun_status = (uint8_t)f["lun_status"].asUInt();
        memcpy(area + n * sizeof e, &e, sizeof e);
        n++;
    }
    r.flow_count = n;
    return QVT_STATUS_OK;
}

const CommandRow kRows[] = {
    row<qvt_ioctl_fcpim_iopf_t, iopf_start>(QVT_IOCMD_FCPIM_IOPF_START, kFcSide),
    row<qvt_ioctl_fcpim_iopf_t, iopf_stop>(QVT_IOCMD_FCPIM_IOPF_STOP, kFcSide),
    row<qvt_ioctl_fcpim_iopf_t, iopf_reset>(QVT_IOCMD_FCPIM_IOPF_RESET, kFcSide),
    row<qvt_ioctl_fcpim_iopf_show_t, iopf_show>(QVT_IOCMD_FCPIM_IOPF_SHOW, kFcSide),
    row<qvt_ioctl_fcpim_iopf_query_t, iopf_query>(QVT_IOCMD_FCPIM_IOPF_QUERY, kFcSide),
};

}  // namespace

extern const AreaRows iopf_area = {kRows, sizeof kRows / sizeof kRows[0]};

}  // namespace qvtsim
