// FCP initiator module commands: the LUN-mask and IO throttle queries.
#include <string.h>

#include "qvt_fcpim_records.h"
#include "../sim_commands.h"

namespace qvtsim {

namespace {

// Masking as the function's "lunmask_enabled" says; the mask allows the
// first LUN above 0 of the function's first remote port.
uint32_t lunmask_query(const Command &c, qvt_ioctl_fcpim_lunmask_query_t &r)
{
    const FunctionView fn = c.fn();
    qvt_lunmask_cfg_t &m = r.lun_mask;
    memset(&m, 0, sizeof m);
    m.status = fn.flag("lunmask_enabled") ? 1 : 0;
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

// The function's "throttle" {"max", "cur", "cfg"}.
uint32_t throttle_query(const Command &c, qvt_ioctl_fcpim_throttle_t &r)
{
    const Json::Value &t = c.fn()["throttle"];
    r.throttle.max_value = (uint16_t)t["max"].asUInt();
    r.throttle.cur_value = (uint16_t)t["cur"].asUInt();
    r.throttle.cfg_value = (uint16_t)t["cfg"].asUInt();
    return QVT_STATUS_OK;
}

const CommandRow kRows[] = {
    row<qvt_ioctl_fcpim_lunmask_query_t, lunmask_query>(QVT_IOCMD_FCPIM_LUNMASK_QUERY, kFcSide),
    row<qvt_ioctl_fcpim_throttle_t, throttle_query>(QVT_IOCMD_FCPIM_THROTTLE_QUERY, kFcSide),
};

}  // namespace

extern const AreaRows fcpim_area = {kRows, sizeof kRows / sizeof kRows[0]};

}  // namespace qvtsim
