// Remote-port commands: the topology's remote ports of a logical port.
#include <stdio.h>
#include <string.h>

#include <string>

#include "qvt_lport_records.h"
#include "qvt_port_records.h"
#include "sim_login_model.h"

namespace qvtsim {

namespace {

// The logical port and remote port a record names: 18 or 19 when unknown.
uint32_t locate(const FunctionView &fn, wwn_t pwwn, wwn_t rpwwn, uint32_t pid, int *index)
{
    // The logical port is checked first, so when both names are unknown the caller hears about the
    // logical one. Its details in lp are not used. *index may be unset or negative after a
    // failure, so callers may use it only on OK.
    Lport lp;
    if (!find_lport(fn, pwwn, &lp))
        return QVT_STATUS_UNKNOWN_LWWN;
    *index = find_rport(fn, rpwwn, pid);
    return *index < 0 ? QVT_STATUS_UNKNOWN_RWWN : QVT_STATUS_OK;
}

uint32_t rport_add(Command &c, qvt_ioctl_rport_t &r)
{
    Lport lp;
    if (!find_lport(c.fn(), r.pwwn, &lp))
        return QVT_STATUS_UNKNOWN_LWWN;
    // A port already in the topology only has its removed mark cleared and keeps its place in the
    // list. Appending it again would leave two entries with one name, so add_rport is reached only
    // for a name not found.
    const Json::Value &rports = c.fn()["rports"];
    for (Json::ArrayIndex i = 0; i < rports.size(); i++)
        if (wwn_of(rports[i]["pwwn"]) == r.rpwwn) {
            c.edit_fn().set_rport_removed(i, false);
            return QVT_STATUS_OK;
        }
    c.edit_fn().add_rport(wwn_text(r.rpwwn));
    return QVT_STATUS_OK;
}

uint32_t rport_remove(Command &c, qvt_ioctl_rport_t &r)
{
    int i;
    uint32_t st = locate(c.fn(), r.pwwn, r.rpwwn, 0, &i);
    // The port is marked, not erased, so later ports keep their index, which rport_scsi_addr hands
    // out as the SCSI target. rport_add can bring it back.
    if (st == QVT_STATUS_OK)
        c.edit_fn().set_rport_removed((unsigned)i, true);
    return st;
}

uint32_t rport_get_attr(const Command &c, qvt_ioctl_rport_attr_t &r)
{
    const FunctionView fn = c.fn();
    int i;
    // The record's pid takes part in the lookup here, while the other commands pass 0.
    uint32_t st = locate(fn, r.pwwn, r.rpwwn, r.pid, &i);
    if (st != QVT_STATUS_OK)
        return st;
    const Json::Value &rp = fn["rports"][(Json::ArrayIndex)i];
    bool up = fn.port().state() == QVT_PORT_ST_LINKUP;
    qvt_rport_attr_t &a = r.attr;
    memset(&a, 0, sizeof a);
    a.nwwn = wwn_of(rp["nwwn"]);
    a.pwwn = wwn_of(rp["pwwn"]);
    a.cos_supported = FC_CLASS_3;
    // Without a link the remote port has no address. It counts as online only with the link up and
    // a nonzero pid, so a port that got no address stays offline even on a live link.
    a.pid = up ? rport_pid(fn, (unsigned)i) : 0;
    a.df_sz = 2048;
    a.state = up && a.pid ? QVT_RPORT_ONLINE : QVT_RPORT_OFFLINE;
    a.fc_cos = FC_CLASS_3;
    // Symbolic names live in a separate table of the function, keyed by the port name as text.
    // snprintf cuts a long name to the field and still terminates it.
    std::string name = member(fn["rport_names"], rp["pwwn"].asString().c_str()).asString();
    snprintf(a.symname.symname, sizeof a.symname.symname, "%s", name.c_str());
    a.scsi_function = rport_is_initiator(rp) ? QVT_RPORT_INITIATOR : QVT_RPORT_TARGET;
    // The current speed is the local port's configured one, and the assigned speed is the remote
    // port's own entry, unknown if it has none.
    a.curr_speed = fn.port().cfg(PortCfg::speed);
    a.assigned_speed = uint_of(rp["speed"], QVT_PORT_SPEED_UNKNOWN);
    return QVT_STATUS_OK;
}

uint32_t rport_get_stats(const Command &c, qvt_ioctl_rport_stats_t &r)
{
    int i;
    uint32_t st = locate(c.fn(), r.pwwn, r.rpwwn, 0, &i);
    // The counter moves only when the lookup succeeded. It is requested without naming a remote
    // port, so reads of different ports advance it together.
    if (st == QVT_STATUS_OK)
        fill_counters(&r.stats, sizeof r.stats, c.next_read(Counter::rport_stats));
    return st;
}

uint32_t rport_reset_stats(Command &c, qvt_ioctl_rport_t &r)
{
    int i;
    uint32_t st = locate(c.fn(), r.pwwn, r.rpwwn, 0, &i);
    // The reset likewise names no remote port: the lookup only validates the request, and the
    // restart is not limited to the port addressed.
    if (st == QVT_STATUS_OK)
        c.reset_counter(Counter::rport_stats, 0);
    return st;
}

// (host, 0, k): k is the remote port's place in the topology, the k of its
// node rport-H:0-k.
uint32_t rport_scsi_addr(const Command &c, qvt_ioctl_rport_scsi_addr_t &r)
{
    int i;
    uint32_t st = locate(c.fn(), r.pwwn, r.rpwwn, 0, &i);
    if (st != QVT_STATUS_OK)
        return st;
    // On host 3, the remote port at index 2 gives host 3, bus 0, target 2, lun 0. The same
    // numbering is used for the SCSI device folders, so the two must change together.
    r.host = (uint32_t)c.fn().host();
    r.bus = 0;
    r.target = (uint32_t)i;
    r.lun = 0;
    return QVT_STATUS_OK;
}

uint32_t rport_set_speed(Command &c, qvt_ioctl_rport_set_speed_t &r)
{
    int i;
    uint32_t st = locate(c.fn(), r.pwwn, r.rpwwn, 0, &i);
    if (st == QVT_STATUS_OK)
        c.edit_fn().set_rport_speed((unsigned)i, r.speed);
    return st;
}

const CommandRow kRows[] = {
    row<qvt_ioctl_rport_t, rport_add>(QVT_IOCMD_RPORT_ADD, kFcSide),
    row<qvt_ioctl_rport_t, rport_remove>(QVT_IOCMD_RPORT_REMOVE, kFcSide),
    row<qvt_ioctl_rport_attr_t, rport_get_attr>(QVT_IOCMD_RPORT_GET_ATTR, kFcSide),
    row<qvt_ioctl_rport_stats_t, rport_get_stats>(QVT_IOCMD_RPORT_GET_STATS, kFcSide),
    row<qvt_ioctl_rport_t, rport_reset_stats>(QVT_IOCMD_RPORT_RESET_STATS, kFcSide),
    row<qvt_ioctl_rport_scsi_addr_t, rport_scsi_addr>(QVT_IOCMD_RPORT_GET_SCSI_ADDR, kFcSide),
    row<qvt_ioctl_rport_set_speed_t, rport_set_speed>(QVT_IOCMD_RPORT_SET_SPEED, kFcSide),
};

}  // namespace

extern const AreaRows rport_area = {kRows, sizeof kRows / sizeof kRows[0]};

}  // namespace qvtsim
