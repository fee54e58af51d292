// vHBA commands: the attributes of the FC side of a PCI function.
#include "qvt_defs.h"
#include "qvtl_pcifn.h"
#include "../sim_commands.h"

namespace qvtsim {

namespace {

// WWNs from the topology; the path time-out is the port's configured one.
uint32_t vhba_get_attr(const Command &c, qvt_ioctl_vhba_attr_t &r)
{
    const FunctionView fn = c.fn();
    const PortView p = fn.port();
    r.attr.nwwn = wwn_of(fn["nwwn"]);
    r.attr.pwwn = wwn_of(fn["pwwn"]);
    r.attr.pid = p.state() == QVT_PORT_ST_LINKUP ? p.pid() : 0;
    r.attr.io_profile = fn.flag("io_profile") ? QVT_TRUE : QVT_FALSE;
    r.attr.plog_enabled = fn.flag("plog_enabled") ? QVT_TRUE : QVT_FALSE;
    r.attr.path_tov = (uint16_t)p.cfg(PortCfg::path_tov);
    return QVT_STATUS_OK;
}

const CommandRow kRows[] = {
    row<qvt_ioctl_vhba_attr_t, vhba_get_attr>(QVT_IOCMD_VHBA_GET_ATTR, kFcSide),
};

}  // namespace

extern const AreaRows vhba_area = {kRows, sizeof kRows / sizeof kRows[0]};

}  // namespace qvtsim
