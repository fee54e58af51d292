// The boot BIOS record a function starts with.
#include "sim_boot_record.h"

#include <string.h>

#include "sim_codec.h"

namespace qvtsim {

// Skipping offset 2 lets the sum be taken whether or not the checksum is already filled in. Bytes
// 34 12 form the word 0x1234; an odd last byte is left out.
uint16_t record_checksum(const void *rec, size_t len)
{
    const uint8_t *b = static_cast<const uint8_t *>(rec);
    uint16_t sum = 0;
    for (size_t i = 0; i + 1 < len; i += 2)
        if (i != 2)
            sum ^= (uint16_t)(b[i] | (b[i + 1] << 8));
    return sum;
}

uint16_t boot_record_checksum(const qvt_boot_cfg_t &cfg)
{
    return record_checksum(&cfg, sizeof cfg);
}

wwn_t boot_target(const Json::Value &fn)
{
    const Json::Value &rports = fn["rports"];
    return rports.isArray() && rports.size() ? wwn_of(rports[0]["pwwn"]) : 0;
}

qvt_boot_cfg_t default_boot_record(const Json::Value &fn)
{
    qvt_boot_cfg_t cfg;
    memset(&cfg, 0, sizeof cfg);
    cfg.version = QVT_BOOT_CFG_VERSION;
    cfg.enable = 1;
    cfg.speed = QVT_PORT_SPEED_AUTO;
    cfg.topology = QVT_PORT_TOPOLOGY_AUTO;
    cfg.bootopt = 2;
    cfg.nbluns = 1;
    cfg.bootup_delay = 5;
    cfg.blun[0].pwwn = boot_target(fn);
    cfg.blun_disc[0].pwwn = cfg.blun[0].pwwn;
    // Must come last, since any field set afterwards would make the checksum stale. The memset
    // above gives padding a fixed value in the sum.
    cfg.chksum = boot_record_checksum(cfg);
    return cfg;
}

qvt_ethboot_cfg_t default_ethboot_record(const Json::Value &fn)
{
    qvt_ethboot_cfg_t cfg;
    memset(&cfg, 0, sizeof cfg);
    // A function without a port number reads as port 0 and so gets the erased record, with its
    // checksum also zero.
    unsigned port = fn["port"].asUInt();
    if (port == 0)
        return cfg;
    cfg.version = QVT_ETHBOOT_CFG_VERSION;
    cfg.enable = 1;
    // Gives each port its own VLAN: port 1 gets 201, port 2 gets 202.
    cfg.vlan = (uint16_t)(200 + port);
    cfg.chksum = record_checksum(&cfg, sizeof cfg);
    return cfg;
}

}  // namespace qvtsim
