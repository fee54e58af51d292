// PCI-function layout commands and the vHBA and vNIC functions: the layout is
// kept per adapter in two instances; create, delete, bandwidth, personality,
// enable and disable change the configured one, which an adapter reload makes
// the active one.
#include <string.h>

#include "qvt_status.h"
#include "qvtl_pcifn.h"
#include "../sim_commands.h"

namespace qvtsim {

namespace {

// Serves the PCI-function layout from the adapter's JSON, where layout 0 is the active instance
// and layout 1 the configured one. Handlers that change an entry check it, edit a copy and write
// it back with set_configured_pcifn, so a refused request alters nothing. The vHBA and vNIC enable
// and disable commands take the same path with the addressed function's own "pcifn" as id. The
// vNIC queries build a local record and copy it to the caller's buffer. These keys match the ones
// entry_of reads, so a new field belongs in both places.
const char *const kEntryKeys[] = {"pers",        "port_id", "optrom",  "valid",
                                  "sriov",       "max_vfs", "enabled", "num_qpairs",
                                  "num_vectors", "bw_min",  "bw_max"};

// The 0 passed to uint_of is the fallback, so an entry lacking a usable "valid" is reported as not
// valid. Values are narrowed to the width of their field.
qvt_ablk_cfg_pf_t entry_of(const Json::Value &e)
{
    qvt_ablk_cfg_pf_t pf;
    memset(&pf, 0, sizeof pf);
    pf.pers = (uint16_t)uint_of(member(e, "pers"), 0);
    pf.port_id = (uint8_t)uint_of(member(e, "port_id"), 0);
    pf.optrom = (uint8_t)uint_of(member(e, "optrom"), 0);
    pf.valid = (uint8_t)uint_of(member(e, "valid"), 0);
    pf.sriov = (uint8_t)uint_of(member(e, "sriov"), 0);
    pf.max_vfs = (uint8_t)uint_of(member(e, "max_vfs"), 0);
    pf.enabled = (uint8_t)uint_of(member(e, "enabled"), 0);
    pf.num_qpairs = (uint16_t)uint_of(member(e, "num_qpairs"), 0);
    pf.num_vectors = (uint16_t)uint_of(member(e, "num_vectors"), 0);
    pf.bw_min = (uint16_t)uint_of(member(e, "bw_min"), 0);
    pf.bw_max = (uint16_t)uint_of(member(e, "bw_max"), 0);
    return pf;
}

void fill_instance(const Json::Value &l, qvt_ablk_cfg_inst_t &inst)
{
    inst.nports = (uint8_t)uint_of(member(l, "nports"), 0);
    inst.max_pfs = (uint8_t)uint_of(member(l, "max_pfs"), 0);
    const Json::Value &pfs = member(l, "pfs");
    // Stops at the shorter of the JSON array and the record. Slots past the end are not written,
    // so the caller must have zeroed the instance.
    for (Json::ArrayIndex i = 0; pfs.isArray() && i < pfs.size() && i < QVT_MAX_PCIFN; i++)
        inst.pf_cfg[i] = entry_of(pfs[i]);
    const Json::Value &ports = member(l, "ports");
    for (Json::ArrayIndex i = 0; ports.isArray() && i < ports.size() && i < QVT_ABLK_MAX_PORTS;
         i++) {
        const Json::Value &p = ports[i];
        inst.port_cfg[i].mode = (uint8_t)uint_of(member(p, "mode"), 0);
        inst.port_cfg[i].type = (uint8_t)uint_of(member(p, "type"), 0);
        inst.port_cfg[i].max_pfs = (uint8_t)uint_of(member(p, "max_pfs"), 0);
        inst.port_cfg[i].nw_part = (uint8_t)uint_of(member(p, "nw_part"), 0);
    }
}

// Entry `id` of the configured layout (null when out of range).
const Json::Value &configured(const Command &c, unsigned id)
{
    const Json::Value &pfs = member(c.adapter().pcifn_layout(1), "pfs");
    // Static because the function returns a reference, which has to outlive the call.
    static const Json::Value none;
    return pfs.isArray() && id < pfs.size() ? pfs[id] : none;
}

bool valid_class(uint32_t pers)
{
    return pers == QVI_PCIFN_CLASS_FC || pers == QVI_PCIFN_CLASS_ETH;
}

// QVT_STATUS_OK when entry `id` of the configured layout is a function on
// `port` of personality `pers`.
uint32_t check_entry(const Command &c, unsigned id, unsigned port, uint32_t pers)
{
    // An id out of range yields the null entry, whose "valid" falls back to 0, so it ends as
    // QVT_STATUS_INV_PCIFN without a separate bounds check.
    const Json::Value &e = configured(c, id);
    if (!uint_of(member(e, "valid"), 0) || uint_of(member(e, "port_id"), 0) != port ||
        uint_of(member(e, "pers"), 0) != pers)
        return QVT_STATUS_INV_PCIFN;
    return QVT_STATUS_OK;
}

uint32_t check_bw(unsigned bw_min, unsigned bw_max)
{
    // Accepts 0 to 100 with the minimum not above the maximum: 0/0 and 50/50 pass, while 60/50 and
    // 10/101 are refused.
    return bw_max > 100 || bw_min > bw_max ? QVT_STATUS_INVALID_BW : QVT_STATUS_OK;
}

uint32_t pcifn_cfg_get(const Command &c, qvt_ioctl_pcifn_cfg_t &r)
{
    // fill_instance writes only the slots that the JSON has, so this makes the rest read as not
    // valid.
    memset(&r.pcifn_cfg, 0, sizeof r.pcifn_cfg);
    fill_instance(c.adapter().pcifn_layout(0), r.pcifn_cfg.inst[QVT_ABLK_ACTIVE]);
    fill_instance(c.adapter().pcifn_layout(1), r.pcifn_cfg.inst[QVT_ABLK_CONFIGURED]);
    return QVT_STATUS_OK;
}

// The new function takes the lowest free id of the configured layout.
uint32_t pcifn_create(Command &c, qvt_ioctl_pcifn_t &r)
{
    if (!valid_class(r.pcifn_class))
        return QVT_STATUS_EINVAL;
    if (check_bw(r.bw_min, r.bw_max) != QVT_STATUS_OK)
        return QVT_STATUS_INVALID_BW;
    unsigned id = 0;
    // An id past the end of the list also reads as free, so the list can grow up to QVT_MAX_PCIFN.
    // With 0 and 1 valid and 2 deleted, the new function gets id 2.
    while (id < QVT_MAX_PCIFN && uint_of(member(configured(c, id), "valid"), 0))
        id++;
    if (id == QVT_MAX_PCIFN)
        return QVT_STATUS_MAXPF;
    // The class sets the option-ROM, queue-pair and vector values here. A later pcifn_cfg_type
    // changes "pers" alone and leaves these as they are.
    bool eth = r.pcifn_class == QVI_PCIFN_CLASS_ETH;
    Json::Value e;
    e["pers"] = r.pcifn_class;
    e["port_id"] = r.port;
    e["optrom"] = eth ? 0u : 1u;
    e["valid"] = 1u;
    e["sriov"] = 0u;
    e["max_vfs"] = 0u;
    e["enabled"] = 1u;
    e["num_qpairs"] = eth ? 4u : 2u;
    e["num_vectors"] = eth ? 9u : 4u;
    e["bw_min"] = r.bw_min;
    e["bw_max"] = r.bw_max;
    c.edit_adapter().set_configured_pcifn(id, e);
    // Hands the chosen id back, since delete and the other changes address the function by it.
    r.pcifn_id = (uint16_t)id;
    return QVT_STATUS_OK;
}

uint32_t pcifn_delete(Command &c, qvt_ioctl_pcifn_t &r)
{
    // The port and class must match as well as the id, so a request with an outdated idea of the
    // entry is refused.
    uint32_t st = check_entry(c, r.pcifn_id, r.port, r.pcifn_class);
    if (st != QVT_STATUS_OK)
        return st;
    Json::Value e;
    // Writes zeros instead of removing the entry, so higher ids do not shift. The zero "valid" is
    // what lets pcifn_create use the slot again.
    for (const char *k : kEntryKeys)
        e[k] = 0u;
    c.edit_adapter().set_configured_pcifn(r.pcifn_id, e);
    return QVT_STATUS_OK;
}

uint32_t pcifn_set_bw(Command &c, qvt_ioctl_pcifn_t &r)
{
    uint32_t st = check_entry(c, r.pcifn_id, r.port, r.pcifn_class);
    // The entry is checked first, so a wrong function with a bad bandwidth reports
    // QVT_STATUS_INV_PCIFN.
    if (st == QVT_STATUS_OK)
        st = check_bw(r.bw_min, r.bw_max);
    if (st != QVT_STATUS_OK)
        return st;
    // A copy of the whole entry, because set_configured_pcifn is given a full entry and the other
    // keys must survive.
    Json::Value e = configured(c, r.pcifn_id);
    e["bw_min"] = r.bw_min;
    e["bw_max"] = r.bw_max;
    c.edit_adapter().set_configured_pcifn(r.pcifn_id, e);
    return QVT_STATUS_OK;
}

// Sets `key` of a valid configured entry.
uint32_t set_entry(Command &c, unsigned id, const char *key, unsigned value)
{
    // Works on a copy, as configured gives only a const reference. Unlike check_entry, this tests
    // neither port nor personality.
    Json::Value e = configured(c, id);
    if (!uint_of(member(e, "valid"), 0))
        return QVT_STATUS_INV_PCIFN;
    e[key] = value;
    c.edit_adapter().set_configured_pcifn(id, e);
    return QVT_STATUS_OK;
}

uint32_t pcifn_enable(Command &c, qvt_ioctl_pcifn_t &r)
{
    return set_entry(c, r.pcifn_id, "enabled", 1);
}

uint32_t pcifn_disable(Command &c, qvt_ioctl_pcifn_t &r)
{
    return set_entry(c, r.pcifn_id, "enabled", 0);
}

uint32_t pcifn_cfg_type(Command &c, qvt_ioctl_pcifn_t &r)
{
    // Refuses an unknown class before the entry is looked at, so "pers" never receives one through
    // this command.
    if (!valid_class(r.pcifn_class))
        return QVT_STATUS_EINVAL;
    return set_entry(c, r.pcifn_id, "pers", r.pcifn_class);
}

// The addressed function's own entry.
uint32_t own_enable(Command &c, unsigned on)
{
    return set_entry(c, c.fn().uint("pcifn"), "enabled", on);
}

// A vHBA's own entry, and its IOC state at once, so that the function's
// attributes show the change.
uint32_t vhba_enable(Command &c, qvt_ioctl_gen_t &)
{
    uint32_t st = own_enable(c, 1);
    // The IOC state follows only an accepted change; with no valid entry the function keeps its
    // state.
    if (st == QVT_STATUS_OK)
        c.edit_fn().set_ioc_state(QVT_IOC_OPERATIONAL);
    return st;
}

uint32_t vhba_disable(Command &c, qvt_ioctl_gen_t &)
{
    uint32_t st = own_enable(c, 0);
    if (st == QVT_STATUS_OK)
        c.edit_fn().set_ioc_state(QVT_IOC_DISABLED);
    return st;
}

// vNIC commands are the Ethernet driver's.
bool is_vnic(const Command &c)
{
    return c.fn().is_rzn();
}

uint32_t vnic_enable(Command &c, qvt_ioctl_gen_t &)
{
    return is_vnic(c) ? own_enable(c, 1) : QVT_STATUS_CMD_NOTSUPP;
}

uint32_t vnic_disable(Command &c, qvt_ioctl_gen_t &)
{
    return is_vnic(c) ? own_enable(c, 0) : QVT_STATUS_CMD_NOTSUPP;
}

// vnic_get_stats passes its own request type here too, so that type has to stay convertible to
// qvt_ioctl_vnic_attr_t, whose size is the one given to data_area.
uint8_t *vnic_area(const Command &c, const qvt_ioctl_vnic_attr_t &r, size_t need)
{
    // A buffer larger than needed is fine. A short one gives null, just as a missing area does,
    // and both callers turn null into QVT_STATUS_EINVAL.
    if (r.bufsz < need)
        return nullptr;
    return c.data_area(sizeof r, r.buf_ptr, need);
}

uint32_t vnic_get_attr(const Command &c, qvt_ioctl_vnic_attr_t &r)
{
    if (!is_vnic(c))
        return QVT_STATUS_CMD_NOTSUPP;
    uint8_t *area = vnic_area(c, r, sizeof(qvt_vnic_attr_t));
    if (!area)
        return QVT_STATUS_EINVAL;
    const FunctionView fn = c.fn();
    const Json::Value &v = fn["vnic"];
    qvt_vnic_attr_t a;
    memset(&a, 0, sizeof a);
    a.mtu = (uint16_t)fn.port().mtu();
    a.iscsi_prio = (uint16_t)uint_of(member(v, "iscsi_prio"), 0);
    a.def_nw_prio = (uint16_t)uint_of(member(v, "def_nw_prio"), 0);
    a.num_txf = (uint16_t)uint_of(member(v, "num_txf"), 0);
    a.num_rxf = (uint16_t)uint_of(member(v, "num_rxf"), 0);
    a.offloads = (uint16_t)uint_of(member(v, "offloads"), 0);
    mac_of(fn["mac"], a.tables);  // the first MAC of the address list
    // Copied as bytes because area is a plain byte pointer with no alignment promised for the
    // record.
    memcpy(area, &a, sizeof a);
    return QVT_STATUS_OK;
}

// Offsets of the vNIC counters' count words (the descriptor table's layout).
constexpr size_t kTxfOff = 616, kTxfSize = 112, kTxqCountOff = 104, kTxfRoom = 8;
// The path count of receive function 1 is at 2736 + 96 + 88 = 2920, word 365. Sixteen functions of
// 96 bytes end at 4272, exactly where kRxpOff starts, so these values must change together.
constexpr size_t kRxfOff = 2736, kRxfSize = 96, kRxpCountOff = 88, kRxfRoom = 16;
// The queue count of path 2 is at 4272 + 2 * 256 + 24 = 4808, word 601.
constexpr size_t kRxpOff = 4272, kRxpSize = 256, kRxqCountOff = 24, kRxpRoom = 16;

// A count as the driver writes it: a signed topology number in 64 bits.
uint64_t count_word(const Json::Value &v)
{
    // Negative numbers keep their sign across 64 bits, so -1 becomes all ones. The unsigned branch
    // takes values too large for a signed 64-bit number, and anything that is not an integer gives
    // 0.
    return v.isInt64() ? (uint64_t)v.asInt64() : (v.isUInt64() ? v.asUInt64() : 0);
}

// Builds {"txf": [2, 1], "rxf": [[2, 2]]}: two transmit functions with 2 and 1 queues, and one
// receive function with two paths of 2 queues each. append turns a null value into an array.
Json::Value default_stats_layout()
{
    Json::Value l;
    l["txf"].append(2u);
    l["txf"].append(1u);
    Json::Value paths;
    paths.append(2u);
    paths.append(2u);
    l["rxf"].append(paths);
    return l;
}

// Writes the function, queue and path counts of `layout` into the record.
void put_vnic_counts(qvt_vnic_stats_t &s, const Json::Value &layout)
{
    // Maps a byte offset to its 64-bit word. Offsets must be multiples of 8, since the division
    // drops any remainder.
    auto word = [&s](size_t off) -> uint64_t & { return s.words[off / 8]; };
    const Json::Value &txf = member(layout, "txf");
    const Json::Value &rxf = member(layout, "rxf");
    const Json::ArrayIndex ntx = txf.isArray() ? txf.size() : 0;
    const Json::ArrayIndex nrx = rxf.isArray() ? rxf.size() : 0;
    // An explicit "num_txf" or "num_rxf" overrides the array length, so the reported count can
    // differ from the entries that follow, and may even be negative.
    word(QVT_VNIC_STATS_TXF_COUNT_OFF) =
        layout.isMember("num_txf") ? count_word(layout["num_txf"]) : ntx;
    word(QVT_VNIC_STATS_RXF_COUNT_OFF) =
        layout.isMember("num_rxf") ? count_word(layout["num_rxf"]) : nrx;
    for (Json::ArrayIndex f = 0; f < ntx && f < kTxfRoom; f++)
        word(kTxfOff + kTxfSize * f + kTxqCountOff) = count_word(txf[f]);
    // Not reset for each function, because all paths share one packed table. With "rxf" [[2, 2],
    // [3]], function 0 fills paths 0 and 1, and function 1 fills path 2.
    size_t path = 0;
    for (Json::ArrayIndex f = 0; f < nrx && f < kRxfRoom; f++) {
        const Json::Value &paths = rxf[f];
        const Json::ArrayIndex np = paths.isArray() ? paths.size() : 0;
        // Records the full number of paths, even when kRxpRoom cuts the loop below short.
        word(kRxfOff + kRxfSize * f + kRxpCountOff) = np;
        for (Json::ArrayIndex p = 0; p < np && path < kRxpRoom; p++, path++)
            word(kRxpOff + kRxpSize * path + kRxqCountOff) = count_word(paths[p]);
    }
}

uint32_t vnic_get_stats(const Command &c, qvt_ioctl_vnic_stats_t &r)
{
    if (!is_vnic(c))
        return QVT_STATUS_CMD_NOTSUPP;
    uint8_t *area = vnic_area(c, r, sizeof(qvt_vnic_stats_t));
    if (!area)
        return QVT_STATUS_EINVAL;
    const Json::Value &layout = c.fn()["vnic_stats_layout"];
    qvt_vnic_stats_t s;
    // Taken only after both checks, so a refused request does not draw a read from the counter.
    uint64_t base = c.next_read(Counter::vnic_stats);
    // Gives each word a distinct value: base 5 yields 5, 6, 7 and so on. This has to run before
    // put_vnic_counts, which overwrites the count words; the other order would lose them.
    for (size_t i = 0; i < sizeof s.words / sizeof s.words[0]; i++)
        s.words[i] = base + i;
    // The conditional yields a temporary Json::Value in either case, and it lives until the call
    // returns.
    put_vnic_counts(s, layout.isObject() ? layout : default_stats_layout());
    memcpy(area, &s, sizeof s);
    return QVT_STATUS_OK;
}

uint32_t vnic_clear_stats(Command &c, qvt_ioctl_gen_t &)
{
    if (!is_vnic(c))
        return QVT_STATUS_CMD_NOTSUPP;
    c.reset_counter(Counter::vnic_stats, 0);
    return QVT_STATUS_OK;
}

// The vHBA rows carry kFcSide, while the vNIC rows carry only kNeedsFn, so the vNIC handlers have
// to test is_vnic themselves.
const CommandRow kRows[] = {
    row<qvt_ioctl_pcifn_cfg_t, pcifn_cfg_get>(QVT_IOCMD_PCIFN_CFG_GET, kNeedsFn),
    row<qvt_ioctl_pcifn_t, pcifn_create>(QVT_IOCMD_PCIFN_CREATE, kNeedsFn | kForcible),
    row<qvt_ioctl_pcifn_t, pcifn_delete>(QVT_IOCMD_PCIFN_DELETE, kNeedsFn | kForcible),
    row<qvt_ioctl_pcifn_t, pcifn_enable>(QVT_IOCMD_PCIFN_ENABLE, kNeedsFn | kForcible),
    row<qvt_ioctl_pcifn_t, pcifn_disable>(QVT_IOCMD_PCIFN_DISABLE, kNeedsFn | kForcible),
    row<qvt_ioctl_pcifn_t, pcifn_cfg_type>(QVT_IOCMD_PCIFN_CFG_TYPE, kNeedsFn | kForcible),
    row<qvt_ioctl_pcifn_t, pcifn_set_bw>(QVT_IOCMD_PCIFN_SET_BW, kNeedsFn | kForcible),
    row<qvt_ioctl_gen_t, vhba_enable>(QVT_IOCMD_VHBA_ENABLE, kFcSide),
    row<qvt_ioctl_gen_t, vhba_disable>(QVT_IOCMD_VHBA_DISABLE, kFcSide),
    row<qvt_ioctl_gen_t, vnic_enable>(QVT_IOCMD_VNIC_ENABLE, kNeedsFn),
    row<qvt_ioctl_gen_t, vnic_disable>(QVT_IOCMD_VNIC_DISABLE, kNeedsFn),
    row<qvt_ioctl_vnic_attr_t, vnic_get_attr>(QVT_IOCMD_VNIC_GET_ATTR, kNeedsFn),
    row<qvt_ioctl_vnic_stats_t, vnic_get_stats>(QVT_IOCMD_VNIC_GET_STATS, kNeedsFn),
    row<qvt_ioctl_gen_t, vnic_clear_stats>(QVT_IOCMD_VNIC_CLEAR_STATS, kNeedsFn),
};

}  // namespace

extern const AreaRows pcifn_area = {kRows, sizeof kRows / sizeof kRows[0]};

}  // namespace qvtsim
