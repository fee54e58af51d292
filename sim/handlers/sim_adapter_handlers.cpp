// Adapter commands: name, personality and firmware reload.
#include <string.h>

#include "qvt_adapter_records.h"
#include "qvt_ioc_records.h"
#include "../sim_commands.h"

namespace qvtsim {

namespace {

uint32_t set_adapter_name(Command &c, qvt_ioctl_ioc_set_adapter_name_t &r)
{
    c.edit_adapter().set_name(std::string(r.name, strnlen(r.name, sizeof r.name)));
    return QVT_STATUS_OK;
}

// The new personality is configured on every function of the adapter and
// takes effect at the next start.
uint32_t cfg_mode(Command &c, qvt_ioctl_adapter_cfg_mode_t &r)
{
    if (r.cfg.mode < QVT_MODE_HBA || r.cfg.mode > QVT_MODE_NIC)
        return QVT_STATUS_UNSUPP_MODE;
    unsigned adapter = c.fn().adapter_index();
    StateEdit s = c.edit_state();
    for (size_t i = 0; i < s.function_count(); i++)
        if (s.StateView::function(i).adapter_index() == adapter)
            s.function(i).set_port_mode_cfg(r.cfg.mode);
    s.adapter(adapter).set_mode_limits(r.cfg.max_pf, r.cfg.max_vf);
    return QVT_STATUS_OK;
}

uint32_t reload_fw(Command &c, qvt_ioctl_gen_t &)
{
    AdapterEdit a = c.edit_adapter();
    a.count_fw_reload();
    a.activate_pcifn_layout();  // the layout stored for the next start now runs
    return QVT_STATUS_OK;
}

const CommandRow kRows[] = {
    row<qvt_ioctl_ioc_set_adapter_name_t, set_adapter_name>(QVT_IOCMD_ADAPTER_SET_NAME, kNeedsFn),
    row<qvt_ioctl_adapter_cfg_mode_t, cfg_mode>(QVT_IOCMD_ADAPTER_CFG_MODE, kNeedsFn),
    row<qvt_ioctl_gen_t, reload_fw>(QVT_IOCMD_ADAPTER_RELOAD_FW, kNeedsFn),
};

}  // namespace

extern const AreaRows adapter_area = {kRows, sizeof kRows / sizeof kRows[0]};

}  // namespace qvtsim
