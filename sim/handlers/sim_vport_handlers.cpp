// Virtual-port commands on the ports the fc_host vport_create file made.
#include "qvt_lport_records.h"
#include "sim_login_model.h"

namespace qvtsim {

namespace {

// The virtual port of `vpwwn`: false (30 for the caller) when there is none.
bool find_vport(const FunctionView &fn, wwn_t vpwwn, Lport *lp)
{
    // The order matters: a zero name is refused before any lookup, and `lp->base` is read only
    // once find_lport has filled `*lp`. The base port's own name is found too, but is turned down
    // here.
    return vpwwn != 0 && find_lport(fn, vpwwn, lp) && !lp->base;
}

uint32_t vport_get_attr(const Command &c, qvt_ioctl_vport_attr_t &r)
{
    Lport lp;
    if (!find_vport(c.fn(), r.pwwn, &lp))
        return QVT_STATUS_UNKNOWN_VWWN;
    fill_lport_attr(c.files_root(), c.fn(), lp, r.vport_attr.port_attr);
    r.vport_attr.vport_state = vport_state(c.fn(), lp);
    // Must follow fill_lport_attr, since it overwrites two fields of the record filled there: a
    // port that is not online reports address 0 and the offline state.
    if (r.vport_attr.vport_state != QVT_FCS_VPORT_ONLINE) {
        r.vport_attr.port_attr.pid = 0;
        r.vport_attr.port_attr.state = QVT_LPORT_OFFLINE;
    }
    return QVT_STATUS_OK;
}

uint32_t vport_get_stats(const Command &c, qvt_ioctl_vport_stats_t &r)
{
    Lport lp;
    if (!find_vport(c.fn(), r.pwwn, &lp))
        return QVT_STATUS_UNKNOWN_VWWN;
    // Reads the same counter that vport_reset_stats puts back to 0.
    fill_counters(&r.vport_stats, sizeof r.vport_stats, c.next_read(Counter::vport_stats));
    return QVT_STATUS_OK;
}

uint32_t vport_reset_stats(Command &c, qvt_ioctl_lport_reset_stats_t &r)
{
    Lport lp;
    if (!find_vport(c.fn(), r.pwwn, &lp))
        return QVT_STATUS_UNKNOWN_VWWN;
    c.reset_counter(Counter::vport_stats, 0);
    return QVT_STATUS_OK;
}

// `kStop` is a template argument so that start and stop share one body yet each give the table a
// distinct handler.
template <bool kStop>
uint32_t vport_start_stop(Command &c, qvt_ioctl_vport_t &r)
{
    Lport lp;
    if (!find_vport(c.fn(), r.vpwwn, &lp))
        return QVT_STATUS_UNKNOWN_VWWN;
    c.edit_fn().set_vport_stopped(lp.vport, kStop);
    return QVT_STATUS_OK;
}

const CommandRow kRows[] = {
    row<qvt_ioctl_vport_t, vport_start_stop<false>>(QVT_IOCMD_VPORT_START, kFcSide),
    row<qvt_ioctl_vport_t, vport_start_stop<true>>(QVT_IOCMD_VPORT_STOP, kFcSide),
    row<qvt_ioctl_vport_attr_t, vport_get_attr>(QVT_IOCMD_VPORT_GET_ATTR, kFcSide),
    row<qvt_ioctl_vport_stats_t, vport_get_stats>(QVT_IOCMD_VPORT_GET_STATS, kFcSide),
    row<qvt_ioctl_lport_reset_stats_t, vport_reset_stats>(QVT_IOCMD_VPORT_RESET_STATS, kFcSide),
};

}  // namespace

// Without `extern`, a const at namespace scope would have internal linkage and other sources could
// not link to it.
extern const AreaRows vport_area = {kRows, sizeof kRows / sizeof kRows[0]};

}  // namespace qvtsim
