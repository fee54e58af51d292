// Boot BIOS commands: the boot record (its checksum checked on a write) and
// the pre-boot record.
#include <string.h>

#include "qvt_boot_records.h"
#include "../sim_boot_record.h"
#include "../sim_commands.h"

namespace qvtsim {

namespace {

uint32_t bios_cfg(Command &c, qvt_ioctl_boot_t &r)
{
    if (r.cfg.chksum != boot_record_checksum(r.cfg))
        return QVT_STATUS_CHECKSUM_FAIL;
    c.edit_fn().set_bios(&r.cfg, sizeof r.cfg);
    return QVT_STATUS_OK;
}

// The stored record; 144 zero bytes stand for an erased one.
uint32_t bios_query(const Command &c, qvt_ioctl_boot_t &r)
{
    std::vector<uint8_t> saved = c.fn().bios();
    memset(&r.cfg, 0, sizeof r.cfg);
    if (!saved.empty())
        memcpy(&r.cfg, saved.data(), saved.size() < sizeof r.cfg ? saved.size() : sizeof r.cfg);
    return QVT_STATUS_OK;
}

uint32_t pbc_query(const Command &c, qvt_ioctl_preboot_t &r)
{
    qvt_boot_pbc_t &p = r.cfg;
    memset(&p, 0, sizeof p);
    p.enable = 1;
    p.speed = QVT_PORT_SPEED_16GBPS;
    p.topology = QVT_PORT_TOPOLOGY_P2P;
    p.nbluns = 1;
    p.pblun[0].pwwn = boot_target(c.fn().json());
    return QVT_STATUS_OK;
}

const CommandRow kRows[] = {
    row<qvt_ioctl_boot_t, bios_cfg>(QVT_IOCMD_BIOS_CFG, kFcSide),
    row<qvt_ioctl_boot_t, bios_query>(QVT_IOCMD_BIOS_QUERY, kFcSide),
    row<qvt_ioctl_preboot_t, pbc_query>(QVT_IOCMD_BIOS_PBC_QUERY, kNeedsFn),
};

}  // namespace

extern const AreaRows boot_area = {kRows, sizeof kRows / sizeof kRows[0]};

}  // namespace qvtsim
