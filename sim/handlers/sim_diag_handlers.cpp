// Adapter diagnostics commands: the transceiver media.
#include "qvt_defs.h"
#include "qvt_status.h"
#include "qvtl_diag.h"
#include "../sim_commands.h"

namespace qvtsim {

namespace {

// The function's "sfp_media" (0-5); short-wave optics on FC functions and
// copper on converged ones when the topology names none.
uint32_t sfp_media(Command &c)
{
    if (!c.fn)
        return QVT_STATUS_NODEV;
    const Json::Value &fn = *c.fn;
    uint32_t fallback = fn["type"].asString() == "fc" ? QVT_SFP_MEDIA_SW : QVT_SFP_MEDIA_CU;
    c.rec<qvt_ioctl_sfp_media_t>().media = uint_of(fn["sfp_media"], fallback);
    return QVT_STATUS_OK;
}

}  // namespace

const HandlerEntry diag_handlers[] = {
    {QVT_IOCMD_SFP_MEDIA, sfp_media},
};
const size_t diag_handlers_len = sizeof diag_handlers / sizeof diag_handlers[0];

}  // namespace qvtsim
