// Logical-port, fabric and virtual-fabric commands.
#include <string.h>

#include "qvt_lport_records.h"
#include "sim_login_model.h"

namespace qvtsim {

namespace {

// Answers queries about logical ports by resolving the WWN in the request, then filling the reply
// from the function's JSON or from a counter. An unknown WWN returns QVT_STATUS_UNKNOWN_LWWN
// before the reply or a counter is touched. The two list commands use their count field both ways:
// the caller's capacity comes in and the total found goes out. The virtual-fabric commands name no
// port and skip the lookup.
uint32_t lport_get_attr(const Command &c, qvt_ioctl_lport_attr_t &r)
{
    Lport lp;
    if (!find_lport(c.fn(), r.pwwn, &lp))
        return QVT_STATUS_UNKNOWN_LWWN;
    fill_lport_attr(c.files_root(), c.fn(), lp, r.attr);
    return QVT_STATUS_OK;
}

uint32_t lport_get_stats(const Command &c, qvt_ioctl_lport_stats_t &r)
{
    Lport lp;
    if (!find_lport(c.fn(), r.pwwn, &lp))
        return QVT_STATUS_UNKNOWN_LWWN;
    fill_counters(&r.stats, sizeof r.stats, c.next_read(Counter::lport_stats));
    return QVT_STATUS_OK;
}

uint32_t lport_get_iostats(const Command &c, qvt_ioctl_lport_iostats_t &r)
{
    Lport lp;
    if (!find_lport(c.fn(), r.pwwn, &lp))
        return QVT_STATUS_UNKNOWN_LWWN;
    // Shares Counter::lport_stats with lport_get_stats, so lport_reset_stats resets the base of
    // both.
    fill_counters(&r.iostats, sizeof r.iostats, c.next_read(Counter::lport_stats));
    return QVT_STATUS_OK;
}

uint32_t lport_reset_stats(Command &c, qvt_ioctl_lport_reset_stats_t &r)
{
    Lport lp;
    if (!find_lport(c.fn(), r.pwwn, &lp))
        return QVT_STATUS_UNKNOWN_LWWN;
    c.reset_counter(Counter::lport_stats, 0);
    return QVT_STATUS_OK;
}

// Stores at most the capacity of qualifiers and counts them all.
uint32_t lport_get_rports(const Command &c, qvt_ioctl_lport_get_rports_t &r)
{
    const FunctionView fn = c.fn();
    Lport lp;
    if (!find_lport(fn, r.pwwn, &lp))
        return QVT_STATUS_UNKNOWN_LWWN;
    // Saved now because nrports is overwritten with the total at the end.
    uint32_t capacity = r.nrports;
    uint8_t *area =
        c.data_area(sizeof r, r.rports, sizeof(qvt_rport_qualifier_t) * (size_t)capacity);
    uint32_t n = 0;
    for (Json::ArrayIndex i = 0; i < fn["rports"].size(); i++) {
        if (!rport_listed(fn, i))
            continue;
        // A missing area or a full one is not an error; counting goes on. With five listed ports
        // and a capacity of 3, three are stored and nrports becomes 5, which tells the caller how
        // much room to bring.
        if (area && n < capacity) {
            qvt_rport_qualifier_t q;
            memset(&q, 0, sizeof q);
            q.pwwn = wwn_of(fn["rports"][i]["pwwn"]);
            q.pid = rport_pid(fn, i);
            // Placed by n, not i, so removed ports leave no gaps.
            memcpy(area + sizeof q * n, &q, sizeof q);
        }
        n++;
    }
    r.nrports = n;
    return QVT_STATUS_OK;
}

uint32_t fabric_get_lports(const Command &c, qvt_ioctl_fabric_get_lports_t &r)
{
    const FunctionView fn = c.fn();
    uint32_t capacity = r.nports;
    uint8_t *area = c.data_area(sizeof r, r.buf_ptr, sizeof(wwn_t) * (size_t)capacity);
    uint32_t n = 0;
    // Counts each WWN even when it cannot be stored, as lport_get_rports does.
    auto put = [&](wwn_t w) {
        if (area && n < capacity)
            memcpy(area + sizeof w * n, &w, sizeof w);
        n++;
    };
    // "no_base_lport": the base port has no logical port yet (not logged in).
    if (!fn.flag("no_base_lport"))
        put(wwn_of(fn["pwwn"]));
    // Virtual ports follow the base port in JSON order; under "no_base_lport" the first of them
    // takes slot 0.
    for (const Json::Value &v : fn["vports"])
        put(wwn_of_hex(v["pwwn"].asString()));
    r.nports = n;
    return QVT_STATUS_OK;
}

uint32_t vf_get_stats(const Command &c, qvt_ioctl_vf_stats_t &r)
{
    fill_counters(&r.stats, sizeof r.stats, c.next_read(Counter::vf_stats));
    return QVT_STATUS_OK;
}

uint32_t vf_reset_stats(Command &c, qvt_ioctl_gen_t &)
{
    c.reset_counter(Counter::vf_stats, 0);
    return QVT_STATUS_OK;
}

const CommandRow kRows[] = {
    row<qvt_ioctl_lport_attr_t, lport_get_attr>(QVT_IOCMD_LPORT_GET_ATTR, kFcSide),
    row<qvt_ioctl_lport_stats_t, lport_get_stats>(QVT_IOCMD_LPORT_GET_STATS, kFcSide),
    row<qvt_ioctl_lport_iostats_t, lport_get_iostats>(QVT_IOCMD_LPORT_GET_IOSTATS, kFcSide),
    row<qvt_ioctl_lport_reset_stats_t, lport_reset_stats>(QVT_IOCMD_LPORT_RESET_STATS, kFcSide),
    row<qvt_ioctl_lport_get_rports_t, lport_get_rports>(QVT_IOCMD_LPORT_GET_RPORTS, kFcSide),
    row<qvt_ioctl_fabric_get_lports_t, fabric_get_lports>(QVT_IOCMD_FABRIC_GET_LPORTS, kFcSide),
    row<qvt_ioctl_vf_stats_t, vf_get_stats>(QVT_IOCMD_VF_GET_STATS, kFcSide),
    row<qvt_ioctl_gen_t, vf_reset_stats>(QVT_IOCMD_VF_RESET_STATS, kFcSide),
};

}  // namespace

extern const AreaRows lport_area = {kRows, sizeof kRows / sizeof kRows[0]};

}  // namespace qvtsim
