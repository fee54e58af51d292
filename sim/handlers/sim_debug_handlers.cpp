// Driver log level commands.
#include <string>

#include "qvt_defs.h"
#include "qvt_status.h"
#include "qvtl_debug.h"
#include "../sim_commands.h"

namespace qvtsim {

namespace {

// The log-level record carries the driver instance at offset 8, not in the
// common header, so the function is found here rather than by the table.
Json::Value *log_function(Command &c)
{
    if (c.transport == Transport::bsg)
        return c.fn;
    const uint16_t instance = c.rec<qvt_ioctl_log_t>().qvtd_num;
    const bool want_eth = c.transport == Transport::eth;
    for (Json::Value &fn : c.state["functions"])
        if ((fn["driver"].asString() == "rzn") == want_eth && fn["instance"].isUInt() &&
            fn["instance"].asUInt() == instance)
            return &fn;
    return nullptr;
}

// The function's "log_levels" by module number; warnings for the FC module
// and info for every other when the topology names none.
uint32_t log_get_level(Command &c)
{
    const Json::Value *fn = log_function(c);
    if (!fn)
        return QVT_STATUS_NODEV;
    qvt_ioctl_log_t &r = c.rec<qvt_ioctl_log_t>();
    uint32_t fallback = r.mod_id == QVT_LOG_MODULE_FC ? QVT_LOG_WARNING : QVT_LOG_INFO;
    r.log_level = uint_of((*fn)["log_levels"][std::to_string(r.mod_id)], fallback);
    return QVT_STATUS_OK;
}

}  // namespace

const HandlerEntry debug_handlers[] = {
    {QVT_IOCMD_LOG_GET_LEVEL, log_get_level},
};
const size_t debug_handlers_len = sizeof debug_handlers / sizeof debug_handlers[0];

}  // namespace qvtsim
