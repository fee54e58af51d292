// CEE counters and the Ethernet port's counters and offloads; the switch's
// LLDP identities of the CEE attributes.
#include <string.h>

#include "qvtl_cee.h"
#include "qvtl_ethport.h"
#include "sim_lldp.h"
#include "../sim_commands.h"

namespace qvtsim {

// Serves the CEE and Ethernet port commands out of the simulated function's topology and its read
// counters, and turns a topology value into an LLDP identity for code outside this unit. A handler
// gets its request record already typed, fills or checks it, and returns a status. The two
// statistics handlers take a base from their counter and number the words upward from it, so
// neighbouring fields hold different values. The row table ties handlers to command codes and is
// reached from outside through cee_area.
void put_lldp_id(qvt_cee_lldp_str_t &s, const Json::Value &id)
{
    std::vector<uint8_t> bytes;
    const Json::Value &hex = member(id, "hex");
    if (hex.isString()) {
        bytes = from_hex(hex.asString());
    } else {
        std::string text = member(id, "text").asString();
        bytes.assign(text.begin(), text.end());
    }
    // Longer identities are cut to the field. A "len" in the topology replaces only the reported
    // length, never the number of bytes copied.
    size_t n = bytes.size() < sizeof s.value ? bytes.size() : sizeof s.value;
    memset(&s, 0, sizeof s);
    s.sub_type = (uint8_t)uint_of(member(id, "subtype"), 0);
    s.len = (uint8_t)uint_of(member(id, "len"), (uint32_t)n);
    if (n)
        memcpy(s.value, bytes.data(), n);
}

namespace {

uint32_t cee_get_stats(const Command &c, qvt_ioctl_cee_stats_t &r)
{
    // The counters go to a data area beyond the record, so the caller's stated size is checked
    // before that area is looked up.
    if (r.buf_size < sizeof(qvt_cee_stats_t))
        return QVT_STATUS_EINVAL;
    uint8_t *area = c.data_area(sizeof r, r.buf_ptr, sizeof(qvt_cee_stats_t));
    if (!area)
        return QVT_STATUS_EINVAL;
    uint32_t words[sizeof(qvt_cee_stats_t) / 4];
    uint64_t base = c.next_read(Counter::cee_stats);
    // With a base of 100 the words read 100, 101, 102 and so on, cut to 32 bits.
    for (size_t i = 0; i < sizeof words / sizeof words[0]; i++)
        words[i] = (uint32_t)(base + i);
    memcpy(area, words, sizeof words);
    return QVT_STATUS_OK;
}

uint32_t cee_reset_stats(Command &c, qvt_ioctl_gen_t &)
{
    c.reset_counter(Counter::cee_stats, 0);
    return QVT_STATUS_OK;
}

// The port's counters: the port statistics reset clears them too.
uint32_t ethport_get_stats(const Command &c, qvt_ioctl_ethport_stats_t &r)
{
    uint64_t base = c.next_read(Counter::port_stats);
    uint64_t *words = reinterpret_cast<uint64_t *>(&r.stats);
    // The record is filled as 64-bit counters, unlike the 32-bit CEE ones.
    for (size_t i = 0; i < sizeof r.stats / 8; i++)
        words[i] = base + i;
    return QVT_STATUS_OK;
}

uint32_t ethport_get_cfg(const Command &c, qvt_ioctl_ethport_cfg_t &r)
{
    // A setting the topology leaves out reads as 0.
    const Json::Value &v = c.fn()["ethport_cfg"];
    r.cfg.lro = uint_of(member(v, "lro"), 0);
    r.cfg.lso_v4 = uint_of(member(v, "lso_v4"), 0);
    r.cfg.lso_v6 = uint_of(member(v, "lso_v6"), 0);
    r.cfg.ipv4_csum = uint_of(member(v, "ipv4_csum"), 0);
    r.cfg.ipv6_csum = uint_of(member(v, "ipv6_csum"), 0);
    r.cfg.opmode = uint_of(member(v, "opmode"), 0);
    r.cfg.promisc = uint_of(member(v, "promisc"), 0);
    return QVT_STATUS_OK;
}

const CommandRow kRows[] = {
    row<qvt_ioctl_cee_stats_t, cee_get_stats>(QVT_IOCMD_CEE_GET_STATS, kNotFc),
    row<qvt_ioctl_gen_t, cee_reset_stats>(QVT_IOCMD_CEE_RESET_STATS, kNotFc),
    row<qvt_ioctl_ethport_stats_t, ethport_get_stats>(QVT_IOCMD_ETHPORT_GET_STATS, kNeedsFn),
    row<qvt_ioctl_ethport_cfg_t, ethport_get_cfg>(QVT_IOCMD_ETHPORT_GET_CFG, kNeedsFn),
};

}  // namespace

// The extern is needed: a const object at namespace scope would otherwise have internal linkage.
extern const AreaRows cee_area = {kRows, sizeof kRows / sizeof kRows[0]};

}  // namespace qvtsim
