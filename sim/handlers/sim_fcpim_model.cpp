// The FCP initiator module's state: LUN form, nexus lookup and the setters
// of the LUN mask, the IO throttle and the IO profiles.
#include "sim_fcpim_model.h"

namespace qvtsim {

lun_t lun_of_number(uint32_t n)
{
    lun_t l{};
    l.lun[0] = (uint8_t)((n >> 8) & 0x3F);
    l.lun[1] = (uint8_t)n;
    return l;
}

uint32_t number_of_lun(const lun_t &lun)
{
    return (uint32_t)(lun.lun[0] & 0x3F) << 8 | lun.lun[1];
}

uint32_t find_nexus(const FunctionView &fn, wwn_t lpwwn, wwn_t rpwwn, std::string *lp,
                    std::string *rp)
{
    Lport port;
    if (!find_lport(fn, lpwwn, &port))
        return QVT_STATUS_UNKNOWN_LWWN;
    int r = find_rport(fn, rpwwn, 0);
    if (r < 0)
        return QVT_STATUS_UNKNOWN_RWWN;
    *lp = wwn_text(port.pwwn);
    *rp = fn["rports"][(Json::ArrayIndex)r]["pwwn"].asString();
    return QVT_STATUS_OK;
}

void FunctionEdit::set_lunmask_enabled(bool on)
{
    (*m_)["lunmask_enabled"] = on;
}
void FunctionEdit::set_lunmask(const Json::Value &entries)
{
    (*m_)["lunmask"] = entries;
}
void FunctionEdit::set_throttle_cfg(uint32_t value)
{
    (*m_)["throttle"]["cfg"] = value;
}
void FunctionEdit::set_iopf_flows(const Json::Value &flows)
{
    (*m_)["iopf"] = flows;
}

}  // namespace qvtsim
