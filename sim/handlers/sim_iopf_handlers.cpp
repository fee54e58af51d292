// IO profiling commands of the FCP initiator module: profiles started per
// LUN of a nexus, kept in the function's "iopf" list, with latency buckets
// that follow from the LUN (all empty after a reset).
#include <string.h>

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

// The LUN numbers a start, stop or reset names: the listed ones, or with no
// list every LUN of the remote port for type "all" (start) and every
// profile of the nexus otherwise. Empty when the count is out of range.
std::vector<uint32_t> named_luns(const FunctionView &fn, const qvt_ioctl_fcpim_iopf_t &r,
                                 const std::string &lp, const std::string &rp, bool start)
{
    std::vector<uint32_t> out;
    if (r.flow_count > 0) {
        for (int32_t i = 0; i < r.flow_count; i++)
            out.push_back(number_of_lun(r.lun[i]));
        return out;
    }
    if (start) {
        if (r.all_range == QVT_FCPIM_IOPF_ALL)
            for (const Json::Value &rport : fn["rports"])
                if (wwn_of(rport["pwwn"]) == wwn_of(Json::Value(rp)))
                    for (const Json::Value &lun : rport["luns"])
                        out.push_back(lun.asUInt());
        return out;
    }
    for (const Json::Value &f : fn["iopf"])
        if (same_nexus(f, lp, rp))
            out.push_back(f["lun"].asUInt());
    return out;
}

int find_flow(const Json::Value &flows, const std::string &lp, const std::string &rp, uint32_t lun)
{
    for (Json::ArrayIndex i = 0; i < flows.size(); i++)
        if (same_nexus(flows[i], lp, rp) && flows[i]["lun"].asUInt() == lun)
            return (int)i;
    return -1;
}

enum class Op {
    start,
    stop,
    reset
};

template <Op kOp>
uint32_t iopf_change(Command &c, qvt_ioctl_fcpim_iopf_t &r)
{
    if (r.flow_count < 0 || r.flow_count > QVT_IOPF_MAX_LUNS)
        return QVT_STATUS_EINVAL;
    std::string lp, rp;
    uint32_t st = find_nexus(c.fn(), r.pwwn, r.rpwwn, &lp, &rp);
    if (st != QVT_STATUS_OK)
        return st;
    const std::vector<uint32_t> luns = named_luns(c.fn(), r, lp, rp, kOp == Op::start);
    Json::Value flows = c.fn()["iopf"];
    bool any = false;
    for (size_t i = 0; i < luns.size(); i++) {
        int at = find_flow(flows, lp, rp, luns[i]);
        if (kOp == Op::start) {
            if (at >= 0)
                continue;
            if (flows.size() >= QVT_IOPF_MAX_LUNS)
                return QVT_STATUS_MAX_ENTRY_REACHED;
            Json::Value f;
            f["lp"] = lp;
            f["rp"] = rp;
            f["lun"] = luns[i];
            f["type"] = r.all_range;
            f["lun_status"] = r.flow_count > 0 ? r.lun_status[i] : 0u;
            f["resets"] = 0u;
            flows.append(f);
        } else if (at >= 0 && kOp == Op::reset) {
            flows[at]["resets"] = flows[at]["resets"].asUInt() + 1;
        } else if (at >= 0) {
            Json::Value removed;
            flows.removeIndex((Json::ArrayIndex)at, &removed);
        }
        any = any || at >= 0;
    }
    if (kOp == Op::reset && !any)
        return QVT_STATUS_IOPF_NOT_EXISTS;
    if (kOp == Op::stop && !any && r.flow_count > 0)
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
    std::string lp, rp;
    uint32_t st = find_nexus(fn, r.pwwn, r.rpwwn, &lp, &rp);
    if (st != QVT_STATUS_OK)
        return st;
    const Json::Value &flows = fn["iopf"];
    const bool itn = r.itn_lun == QVT_FCPIM_IOPF_DATA_ITN;
    int at = -1;
    for (Json::ArrayIndex i = 0; i < flows.size() && at < 0; i++)
        if (same_nexus(flows[i], lp, rp) &&
            (itn || flows[i]["lun"].asUInt() == number_of_lun(r.lun)))
            at = (int)i;
    if (at < 0)
        return QVT_STATUS_IOPF_NOT_EXISTS;
    const Json::Value &f = flows[(Json::ArrayIndex)at];
    const uint32_t lun = itn ? 0 : f["lun"].asUInt();
    const bool reset = f["resets"].asUInt() != 0;
    qvt_fcpim_iopf_t &p = r.iopf;
    memset(&p, 0, sizeof p);
    p.rpwwn = wwn_of(f["rp"]);
    p.lpwwn = wwn_of(f["lp"]);
    p.lun = itn ? lun_t{} : lun_of_number(lun);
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
        e.lun_id = lun_of_number(f["lun"].asUInt());
        e.iopf_type = f["type"].asUInt();
        e.lun_status = (uint8_t)f["lun_status"].asUInt();
        memcpy(area + n * sizeof e, &e, sizeof e);
        n++;
    }
    r.flow_count = n;
    return QVT_STATUS_OK;
}

const CommandRow kRows[] = {
    row<qvt_ioctl_fcpim_iopf_t, iopf_change<Op::start>>(QVT_IOCMD_FCPIM_IOPF_START, kFcSide),
    row<qvt_ioctl_fcpim_iopf_t, iopf_change<Op::stop>>(QVT_IOCMD_FCPIM_IOPF_STOP, kFcSide),
    row<qvt_ioctl_fcpim_iopf_t, iopf_change<Op::reset>>(QVT_IOCMD_FCPIM_IOPF_RESET, kFcSide),
    row<qvt_ioctl_fcpim_iopf_show_t, iopf_show>(QVT_IOCMD_FCPIM_IOPF_SHOW, kFcSide),
    row<qvt_ioctl_fcpim_iopf_query_t, iopf_query>(QVT_IOCMD_FCPIM_IOPF_QUERY, kFcSide),
};

}  // namespace

extern const AreaRows iopf_area = {kRows, sizeof kRows / sizeof kRows[0]};

}  // namespace qvtsim
