// Boot BIOS commands: the boot record (its checksum checked on a write) and
// the pre-boot record.
#include <string.h>

#include "qvt_boot_records.h"
#include "qvt_status.h"
#include "../sim_adapter_state.h"
#include "../sim_commands.h"

namespace qvtsim {

namespace {

uint16_t checksum(const qvt_boot_cfg_t &cfg)
{
    const uint8_t *b = reinterpret_cast<const uint8_t *>(&cfg);
    uint16_t sum = 0;
    for (size_t i = 0; i + 1 < sizeof cfg; i += 2)
        if (i != 2)
            sum ^= (uint16_t)(b[i] | (b[i + 1] << 8));
    return sum;
}

// The first remote port of the function, the boot target.
wwn_t boot_target(const Json::Value &fn)
{
    const Json::Value &rports = fn["rports"];
    return rports.isArray() && rports.size() ? wwn_of(rports[0]["pwwn"]) : 0;
}

qvt_boot_cfg_t stored_record(const Json::Value &fn)
{
    qvt_boot_cfg_t cfg;
    memset(&cfg, 0, sizeof cfg);
    std::vector<uint8_t> saved = from_hex(fn["bios"].asString());
    if (saved.size() == sizeof cfg) {
        memcpy(&cfg, saved.data(), sizeof cfg);
        return cfg;
    }
    cfg.version = QVT_BOOT_CFG_VERSION;
    cfg.enable = 1;
    cfg.speed = QVT_PORT_SPEED_AUTO;
    cfg.topology = QVT_PORT_TOPOLOGY_AUTO;
    cfg.bootopt = 2;
    cfg.nbluns = 1;
    cfg.bootup_delay = 5;
    cfg.blun[0].pwwn = boot_target(fn);
    cfg.blun_disc[0].pwwn = cfg.blun[0].pwwn;
    cfg.chksum = checksum(cfg);
    return cfg;
}

uint32_t bios_cfg(Command &c)
{
    if (!c.fn)
        return QVT_STATUS_NODEV;
    if ((*c.fn)["driver"].asString() != "qvt")
        return QVT_STATUS_CMD_NOTSUPP;
    const qvt_boot_cfg_t &cfg = c.rec<qvt_ioctl_boot_t>().cfg;
    if (cfg.chksum != checksum(cfg))
        return QVT_STATUS_CHECKSUM_FAIL;
    (*c.fn)["bios"] = to_hex(reinterpret_cast<const uint8_t *>(&cfg), sizeof cfg);
    (*c.fn)["bios_writes"] = c.fn->get("bios_writes", 0).asUInt() + 1;
    c.changed = true;
    return QVT_STATUS_OK;
}

uint32_t bios_query(Command &c)
{
    if (!c.fn)
        return QVT_STATUS_NODEV;
    if ((*c.fn)["driver"].asString() != "qvt")
        return QVT_STATUS_CMD_NOTSUPP;
    c.rec<qvt_ioctl_boot_t>().cfg = stored_record(*c.fn);
    return QVT_STATUS_OK;
}

uint32_t pbc_query(Command &c)
{
    if (!c.fn)
        return QVT_STATUS_NODEV;
    qvt_boot_pbc_t &p = c.rec<qvt_ioctl_preboot_t>().cfg;
    memset(&p, 0, sizeof p);
    p.enable = 1;
    p.speed = QVT_PORT_SPEED_16GBPS;
    p.topology = QVT_PORT_TOPOLOGY_P2P;
    p.nbluns = 1;
    p.pblun[0].pwwn = boot_target(*c.fn);
    return QVT_STATUS_OK;
}

}  // namespace

const HandlerEntry boot_handlers[] = {
    {QVT_IOCMD_BIOS_CFG, bios_cfg},
    {QVT_IOCMD_BIOS_QUERY, bios_query},
    {QVT_IOCMD_BIOS_PBC_QUERY, pbc_query},
};
const size_t boot_handlers_len = sizeof boot_handlers / sizeof boot_handlers[0];

}  // namespace qvtsim
