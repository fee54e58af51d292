// vHBA commands: the attributes of the FC side of a PCI function.
#include "qvt_defs.h"
#include "qvt_status.h"
#include "qvtl_pcifn.h"
#include "../sim_adapter_state.h"
#include "../sim_commands.h"

namespace qvtsim {

namespace {

// WWNs from the topology; the path time-out is the port's configured one;
// the port log is on unless the function says "plog_enabled": false.
uint32_t vhba_get_attr(Command &c)
{
    if (!c.fn)
        return QVT_STATUS_NODEV;
    Json::Value &fn = *c.fn;
    if (fn["driver"].asString() != "qvt")
        return QVT_STATUS_CMD_NOTSUPP;
    Json::Value &p = port_state(c.state, fn);
    qvt_ioctl_vhba_attr_t &r = c.rec<qvt_ioctl_vhba_attr_t>();
    r.attr.nwwn = wwn_of(fn["nwwn"]);
    r.attr.pwwn = wwn_of(fn["pwwn"]);
    r.attr.pid = p["state"].asUInt() == QVT_PORT_ST_LINKUP ? p["pid"].asUInt() : 0;
    r.attr.io_profile = fn.get("io_profile", false).asBool() ? QVT_TRUE : QVT_FALSE;
    r.attr.plog_enabled = fn.get("plog_enabled", true).asBool() ? QVT_TRUE : QVT_FALSE;
    r.attr.path_tov = (uint16_t)p["cfg"]["path_tov"].asUInt();
    c.changed = true;  // the port object may have been created
    return QVT_STATUS_OK;
}

}  // namespace

const HandlerEntry vhba_handlers[] = {
    {QVT_IOCMD_VHBA_GET_ATTR, vhba_get_attr},
};
const size_t vhba_handlers_len = sizeof vhba_handlers / sizeof vhba_handlers[0];

}  // namespace qvtsim
