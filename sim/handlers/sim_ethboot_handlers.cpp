// Network boot commands: the record of a port's Ethernet function (its
// checksum checked on a write). The FCoE function of the same port reaches
// the same record; FC port functions have none.
#include <string.h>

#include "qvt_ethboot_records.h"
#include "../sim_boot_record.h"
#include "../sim_commands.h"

namespace qvtsim {

namespace {

// The Ethernet function of the addressed function's port, -1 when none.
int ethernet_function(const Command &c)
{
    if (c.fn().is_rzn())
        return c.fn_index();
    StateView s = c.state();
    for (size_t i = 0; i < s.function_count(); i++) {
        FunctionView f = s.function(i);
        if (f.is_rzn() && f.adapter_index() == c.fn().adapter_index() &&
            f.port_number() == c.fn().port_number())
            return (int)i;
    }
    return -1;
}

uint32_t ethboot_cfg(Command &c, qvt_ioctl_ethboot_t &r)
{
    int eth = ethernet_function(c);
    if (eth < 0)
        return QVT_STATUS_CMD_NOTSUPP;
    if (r.cfg.chksum != record_checksum(&r.cfg, sizeof r.cfg))
        return QVT_STATUS_CHECKSUM_FAIL;
    c.edit_state().function((size_t)eth).set_ethboot(&r.cfg, sizeof r.cfg);
    return QVT_STATUS_OK;
}

// The stored record; 8 zero bytes stand for an erased one.
uint32_t ethboot_query(const Command &c, qvt_ioctl_ethboot_t &r)
{
    int eth = ethernet_function(c);
    if (eth < 0)
        return QVT_STATUS_CMD_NOTSUPP;
    std::vector<uint8_t> saved = c.state().function((size_t)eth).ethboot();
    memset(&r.cfg, 0, sizeof r.cfg);
    memcpy(&r.cfg, saved.data(), saved.size() < sizeof r.cfg ? saved.size() : sizeof r.cfg);
    return QVT_STATUS_OK;
}

const CommandRow kRows[] = {
    row<qvt_ioctl_ethboot_t, ethboot_cfg>(QVT_IOCMD_ETHBOOT_CFG, kNotFc | kForcible),
    row<qvt_ioctl_ethboot_t, ethboot_query>(QVT_IOCMD_ETHBOOT_QUERY, kNotFc),
};

}  // namespace

extern const AreaRows ethboot_area = {kRows, sizeof kRows / sizeof kRows[0]};

}  // namespace qvtsim
