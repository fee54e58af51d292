// Driver log level commands.
#include <string>

#include "qvt_defs.h"
#include "qvtl_debug.h"
#include "../sim_commands.h"

namespace qvtsim {

namespace {

// The log-level record carries the driver instance at offset 8, not in the
// common header, so the function is found here rather than by the table.
int log_function(const Command &c, const qvt_ioctl_log_t &r)
{
    if (c.transport == Transport::bsg)
        return c.fn_index();
    return c.state().find_by_instance(c.transport == Transport::eth, r.qvtd_num);
}

// The function's "log_levels" by module number, "log_level" for a module it
// does not name.
uint32_t log_get_level(const Command &c, qvt_ioctl_log_t &r)
{
    int i = log_function(c, r);
    if (i < 0)
        return QVT_STATUS_NODEV;
    const FunctionView fn = c.state().function((size_t)i);
    r.log_level =
        uint_of(member(fn["log_levels"], std::to_string(r.mod_id).c_str()), fn.uint("log_level"));
    return QVT_STATUS_OK;
}

// Stores the level of module `mod_id` in the function's "log_levels".
uint32_t log_set_level(Command &c, qvt_ioctl_log_t &r)
{
    int i = log_function(c, r);
    if (i < 0)
        return QVT_STATUS_NODEV;
    if (r.log_level > QVT_LOG_NONE)
        return QVT_STATUS_EINVAL;
    c.edit_state().function((size_t)i).set_log_level(r.mod_id, r.log_level);
    return QVT_STATUS_OK;
}

const CommandRow kRows[] = {
    row<qvt_ioctl_log_t, log_get_level>(QVT_IOCMD_LOG_GET_LEVEL),
    row<qvt_ioctl_log_t, log_set_level>(QVT_IOCMD_LOG_SET_LEVEL),
};

}  // namespace

extern const AreaRows debug_area = {kRows, sizeof kRows / sizeof kRows[0]};

}  // namespace qvtsim
