// Adapter diagnostics commands: the transceiver media.
#include "qvt_defs.h"
#include "qvtl_diag.h"
#include "../sim_commands.h"

namespace qvtsim {

namespace {

// The function's "sfp_media" (0-5).
uint32_t sfp_media(const Command &c, qvt_ioctl_sfp_media_t &r)
{
    r.media = c.fn().uint("sfp_media");
    return QVT_STATUS_OK;
}

const CommandRow kRows[] = {
    row<qvt_ioctl_sfp_media_t, sfp_media>(QVT_IOCMD_SFP_MEDIA, kNeedsFn),
};

}  // namespace

extern const AreaRows diag_area = {kRows, sizeof kRows / sizeof kRows[0]};

}  // namespace qvtsim
