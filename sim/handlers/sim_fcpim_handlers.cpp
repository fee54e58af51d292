// FCP initiator module commands: the LUN-mask and IO throttle queries.
#include <string.h>

#include "qvt_fcpim_records.h"
#include "qvt_status.h"
#include "../sim_commands.h"

namespace qvtsim {

namespace {

bool is_fc_side(const Json::Value &fn)
{
    return fn["driver"].asString() == "qvt";
}

// Masking is on unless the function says "lunmask_enabled": false; the mask
// allows the first LUN above 0 of the function's first remote port.
uint32_t lunmask_query(Command &c)
{
    if (!c.fn)
        return QVT_STATUS_NODEV;
    const Json::Value &fn = *c.fn;
    if (!is_fc_side(fn))
        return QVT_STATUS_CMD_NOTSUPP;
    qvt_lunmask_cfg_t &m = c.rec<qvt_ioctl_fcpim_lunmask_query_t>().lun_mask;
    memset(&m, 0, sizeof m);
    m.status = fn.get("lunmask_enabled", true).asBool() ? 1 : 0;
    const Json::Value &rport = fn["rports"][0];
    for (const Json::Value &lun : rport["luns"]) {
        uint32_t n = lun.asUInt();
        if (n == 0)
            continue;
        qvt_lun_mask_t &e = m.lun_list[0];
        e.lp_wwn = wwn_of(fn["pwwn"]);
        e.rp_wwn = wwn_of(rport["pwwn"]);
        e.lun.lun[0] = (uint8_t)((n >> 8) & 0x3F);
        e.lun.lun[1] = (uint8_t)n;
        e.state = 1;
        break;
    }
    return QVT_STATUS_OK;
}

// The function's "throttle" {"max", "cur", "cfg"}, else 2048, 960 and 1024.
uint32_t throttle_query(Command &c)
{
    if (!c.fn)
        return QVT_STATUS_NODEV;
    if (!is_fc_side(*c.fn))
        return QVT_STATUS_CMD_NOTSUPP;
    const Json::Value &fn = *c.fn;
    const Json::Value &t = fn["throttle"];
    qvt_defs_fcpim_throttle_t &r = c.rec<qvt_ioctl_fcpim_throttle_t>().throttle;
    r.max_value = (uint16_t)uint_of(t["max"], 2048);
    r.cur_value = (uint16_t)uint_of(t["cur"], 960);
    r.cfg_value = (uint16_t)uint_of(t["cfg"], 1024);
    return QVT_STATUS_OK;
}

}  // namespace

const HandlerEntry fcpim_handlers[] = {
    {QVT_IOCMD_FCPIM_LUNMASK_QUERY, lunmask_query},
    {QVT_IOCMD_FCPIM_THROTTLE_QUERY, throttle_query},
};
const size_t fcpim_handlers_len = sizeof fcpim_handlers / sizeof fcpim_handlers[0];

}  // namespace qvtsim
