// The table of command codes the simulated drivers serve.
#include <stdio.h>
#include <string.h>

#include "qvt_ioctl.h"
#include "sim_commands.h"

namespace qvtsim {

namespace {

struct Area {
    const HandlerEntry *entries;
    const size_t *len;
};

// One line per object area.
const Area kAreas[] = {
    {ioc_handlers, &ioc_handlers_len},         {adapter_info_handlers, &adapter_info_handlers_len},
    {adapter_handlers, &adapter_handlers_len}, {port_handlers, &port_handlers_len},
    {qos_handlers, &qos_handlers_len},         {flash_handlers, &flash_handlers_len},
    {boot_handlers, &boot_handlers_len},       {vhba_handlers, &vhba_handlers_len},
    {diag_handlers, &diag_handlers_len},       {debug_handlers, &debug_handlers_len},
    {fcpim_handlers, &fcpim_handlers_len},
};

}  // namespace

Handler find_handler(uint32_t code)
{
    for (const Area &a : kAreas)
        for (size_t i = 0; i < *a.len; i++)
            if (a.entries[i].code == code)
                return a.entries[i].handler;
    return nullptr;
}

uint32_t code_for_eth_request(uint32_t request)
{
    uint32_t found = 0;
    for (const Area &a : kAreas)
        for (size_t i = 0; i < *a.len; i++) {
            uint32_t code = a.entries[i].code;
            if (((code & ~0xFF00u) | 0x4400u) != request)
                continue;
            if (((code >> 8) & 0xFF) == 0x43)
                return code;  // the common module first
            if (!found)
                found = code;
        }
    return found;
}

void put_text(char *dst, size_t cap, const Json::Value &v, const char *fallback)
{
    const char *s = v.isString() ? v.asCString() : fallback;
    snprintf(dst, cap, "%s", s);
}

uint64_t wwn_of(const Json::Value &v)
{
    uint8_t b[8] = {0};
    if (v.isString()) {
        unsigned x[8] = {0};
        if (sscanf(v.asCString(), "%x:%x:%x:%x:%x:%x:%x:%x", &x[0], &x[1], &x[2], &x[3], &x[4],
                   &x[5], &x[6], &x[7]) == 8)
            for (int i = 0; i < 8; i++)
                b[i] = (uint8_t)x[i];
    }
    uint64_t w;
    memcpy(&w, b, sizeof w);
    return w;
}

void mac_of(const Json::Value &v, uint8_t out[6])
{
    memset(out, 0, 6);
    if (!v.isString())
        return;
    unsigned x[6] = {0};
    if (sscanf(v.asCString(), "%x:%x:%x:%x:%x:%x", &x[0], &x[1], &x[2], &x[3], &x[4], &x[5]) == 6)
        for (int i = 0; i < 6; i++)
            out[i] = (uint8_t)x[i];
}

uint32_t uint_of(const Json::Value &v, uint32_t fallback)
{
    if (v.isUInt())
        return v.asUInt();
    if (v.isInt())
        return (uint32_t)v.asInt();
    if (v.isString())
        return (uint32_t)strtoul(v.asCString(), nullptr, 0);
    return fallback;
}

}  // namespace qvtsim

namespace qvtsim {

size_t payload_len(uint32_t code, uint32_t request)
{
    // QoS statistics: the whole FC port statistics block follows the header.
    if (code == 0xC050B605u)
        return 368;
    return QVT_IOCMD_SIZE(request);
}

}  // namespace qvtsim
