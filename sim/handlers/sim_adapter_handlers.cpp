// Adapter commands: name, personality and firmware reload.
#include <string.h>

#include "qvt_adapter_records.h"
#include "qvt_ioc_records.h"
#include "qvt_status.h"
#include "../sim_commands.h"

namespace qvtsim {

namespace {

uint32_t set_adapter_name(Command &c)
{
    if (!c.adapter)
        return QVT_STATUS_NODEV;
    auto &r = c.rec<qvt_ioctl_ioc_set_adapter_name_t>();
    (*c.adapter)["name"] = std::string(r.name, strnlen(r.name, sizeof r.name));
    c.changed = true;
    return QVT_STATUS_OK;
}

// The new personality is configured on every function of the adapter and
// takes effect at the next start.
uint32_t cfg_mode(Command &c)
{
    if (!c.adapter)
        return QVT_STATUS_NODEV;
    const auto &r = c.rec<qvt_ioctl_adapter_cfg_mode_t>();
    if (r.cfg.mode < QVT_MODE_HBA || r.cfg.mode > QVT_MODE_NIC)
        return QVT_STATUS_UNSUPP_MODE;
    for (Json::Value &fn : c.state["functions"])
        if (fn["adapter"] == (*c.fn)["adapter"])
            fn["port_mode_cfg"] = r.cfg.mode;
    (*c.adapter)["max_pf"] = r.cfg.max_pf;
    (*c.adapter)["max_vf"] = r.cfg.max_vf;
    c.changed = true;
    return QVT_STATUS_OK;
}

uint32_t reload_fw(Command &c)
{
    if (!c.adapter)
        return QVT_STATUS_NODEV;
    (*c.adapter)["fw_reloads"] = (*c.adapter).get("fw_reloads", 0).asUInt() + 1;
    c.changed = true;
    return QVT_STATUS_OK;
}

}  // namespace

const HandlerEntry adapter_handlers[] = {
    {QVT_IOCMD_ADAPTER_SET_NAME, set_adapter_name},
    {QVT_IOCMD_ADAPTER_CFG_MODE, cfg_mode},
    {QVT_IOCMD_ADAPTER_RELOAD_FW, reload_fw},
};
const size_t adapter_handlers_len = sizeof adapter_handlers / sizeof adapter_handlers[0];

}  // namespace qvtsim
