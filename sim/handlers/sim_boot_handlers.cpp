// Boot BIOS commands: the boot record (its checksum checked on a write) and
// the pre-boot record.
#include <stdio.h>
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

// The LUN number of a topology value: "0001-0000-0000-0000" (the eight
// bytes in order) or a single-level LUN number.
lun_t preboot_lun(const Json::Value &v)
{
    lun_t lun;
    memset(&lun, 0, sizeof lun);
    if (v.isString()) {
        unsigned b[8] = {};
        if (sscanf(v.asCString(), "%2x%2x-%2x%2x-%2x%2x-%2x%2x", &b[0], &b[1], &b[2], &b[3], &b[4],
                   &b[5], &b[6], &b[7]) == 8)
            for (int i = 0; i < 8; i++)
                lun.lun[i] = (uint8_t)b[i];
    } else if (v.isUInt()) {
        lun.lun[1] = (uint8_t)v.asUInt();
    }
    return lun;
}

// The function's "preboot" {"enable", "speed", "luns": [{"pwwn", "lun"}]}
// of the topology, else a default record naming the first remote port.
uint32_t pbc_query(const Command &c, qvt_ioctl_preboot_t &r)
{
    qvt_boot_pbc_t &p = r.cfg;
    memset(&p, 0, sizeof p);
    const Json::Value &given = c.fn().json()["preboot"];
    if (given.isObject()) {
        p.enable = given["enable"].asBool() ? 1 : 0;
        p.speed = (uint8_t)given["speed"].asUInt();
        p.topology = QVT_PORT_TOPOLOGY_P2P;
        const Json::Value &luns = given["luns"];
        for (Json::ArrayIndex i = 0; luns.isArray() && i < luns.size() && i < QVT_BOOT_MAX_PBLUNS;
             i++) {
            p.pblun[i].pwwn = wwn_of(luns[i]["pwwn"]);
            p.pblun[i].lun = preboot_lun(luns[i]["lun"]);
            p.nbluns = i + 1;
        }
        return QVT_STATUS_OK;
    }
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
