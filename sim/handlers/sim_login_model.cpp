// The FC login model of a simulated function and the state setters of the
// login-model and debug handlers.
#include "sim_login_model.h"

#include <stdio.h>
#include <string.h>

#include <fstream>
#include <sstream>

#include "qvt_defs.h"

namespace qvtsim {

// Turns a function's JSON into the logical ports, remote ports, addresses and attributes that
// handlers report, and writes their changes back through FunctionEdit. Handlers resolve a WWN to
// an Lport with find_lport, then pass it to lport_pid, vport_state or fill_lport_attr. Remote
// ports are known by their index in "rports", which removal does not shift because it only sets a
// flag. WWNs and addresses keep wire order in memory, so they are converted by copying bytes, not
// by shifting whole integers.
std::string wwn_text(wwn_t w)
{
    uint8_t b[8];
    memcpy(b, &w, 8);
    char s[24];
    snprintf(s, sizeof s, "%02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x", b[0], b[1], b[2], b[3], b[4],
             b[5], b[6], b[7]);
    return s;
}

wwn_t wwn_of_hex(const std::string &hex)
{
    uint8_t b[8] = {0};
    // Stops at the first incomplete pair of digits, so short text leaves the remaining bytes zero:
    // "1000" gives 10 00 followed by six zero bytes. Digits past the sixteenth are ignored.
    for (size_t i = 0; i < 8 && 2 * i + 1 < hex.size(); i++)
        b[i] = (uint8_t)strtoul(hex.substr(2 * i, 2).c_str(), nullptr, 16);
    wwn_t w;
    memcpy(&w, b, 8);
    return w;
}

bool find_lport(const FunctionView &fn, wwn_t pwwn, Lport *out)
{
    wwn_t base = wwn_of(fn["pwwn"]);
    if (pwwn == 0 || pwwn == base) {
        *out = Lport();
        // The reset above restores base and clears the index and number, so an Lport reused from
        // an earlier lookup carries nothing over.
        out->pwwn = base;
        out->nwwn = wwn_of(fn["nwwn"]);
        return true;
    }
    const Json::Value &vports = fn["vports"];
    for (Json::ArrayIndex i = 0; i < vports.size(); i++) {
        if (wwn_of_hex(vports[i]["pwwn"].asString()) != pwwn)
            continue;
        // This path sets all five fields itself and needs no reset. When nothing matches, *out is
        // left untouched.
        out->base = false;
        // vport is the position in the JSON array, while number is the entry's own value; the two
        // need not agree.
        out->vport = i;
        out->pwwn = pwwn;
        out->nwwn = wwn_of_hex(vports[i]["nwwn"].asString());
        out->number = vports[i]["number"].asUInt();
        return true;
    }
    return false;
}

bool rport_is_initiator(const Json::Value &rport)
{
    return rport["role"].asString() == "initiator";
}

bool rport_listed(const FunctionView &fn, unsigned index)
{
    // An entry without "removed" counts as listed, since JsonCpp converts null to false.
    return !fn["rports"][index]["removed"].asBool();
}

uint32_t rport_pid(const FunctionView &fn, unsigned index)
{
    // The topology writes addresses as numbers 0xDDAAPP; the wire order puts
    // the domain first.
    uint32_t v = uint_of(fn["rports"][index]["pid"], 0);
    // For example, 0x010203 becomes the bytes 01 02 03 00, which a little-endian host reads as
    // 0x00030201.
    uint8_t b[4] = {(uint8_t)(v >> 16), (uint8_t)(v >> 8), (uint8_t)v, 0};
    uint32_t pid;
    memcpy(&pid, b, 4);
    return pid;
}

int find_rport(const FunctionView &fn, wwn_t rpwwn, uint32_t pid)
{
    const Json::Value &rports = fn["rports"];
    // With duplicate WWNs the lowest listed index wins, unless a nonzero pid tells them apart.
    for (Json::ArrayIndex i = 0; i < rports.size(); i++)
        if (rport_listed(fn, i) && wwn_of(rports[i]["pwwn"]) == rpwwn &&
            (pid == 0 || rport_pid(fn, i) == pid))
            return (int)i;
    return -1;
}

int find_by_address(const FunctionView &fn, const uint8_t addr[3])
{
    uint32_t want = 0;
    // Leaves the fourth byte zero, which is the layout rport_pid builds, so the two compare equal
    // on any byte order.
    memcpy(&want, addr, 3);
    // Address 0 must not match: ports made by add_rport hold "0x0" and would otherwise be found by
    // an all-zero address.
    for (Json::ArrayIndex i = 0; i < fn["rports"].size(); i++)
        if (rport_listed(fn, i) && rport_pid(fn, i) == want && want != 0)
            return (int)i;
    return -1;
}

uint32_t lport_pid(const FunctionView &fn, const Lport &lp)
{
    const PortView p = fn.port();
    if (p.state() != QVT_PORT_ST_LINKUP)
        return 0;
    if (lp.base)
        return p.pid();
    // Virtual ports take the next addresses of the base port's area.
    uint8_t b[4];
    uint32_t base = p.pid();
    memcpy(b, &base, 4);
    // b[2] is the last address byte in wire order. From base 01 02 00, number 0 gets 01 02 01 and
    // number 2 gets 01 02 03. The cast wraps at 256 without a carry into b[1].
    b[2] = (uint8_t)(b[2] + 1 + lp.number);
    uint32_t pid;
    memcpy(&pid, b, 4);
    return pid;
}

namespace {

std::string vport_symbolic_name(const std::string &root, const FunctionView &fn, const Lport &lp)
{
    std::ifstream in(root + "/sys/class/fc_vports/vport-" + std::to_string(fn.host()) + ":0-" +
                     std::to_string(lp.number) + "/symbolic_name");
    std::string name;
    // Takes the first line only; a file that cannot be opened leaves the name empty.
    std::getline(in, name);
    return name;
}

}  // namespace

void fill_lport_attr(const std::string &root, const FunctionView &fn, const Lport &lp,
                     qvt_lport_attr_t &a)
{
    memset(&a, 0, sizeof a);
    uint32_t pid = lport_pid(fn, lp);
    // A zero address doubles as the offline mark, so state and pid agree.
    a.state = pid ? QVT_LPORT_ONLINE : QVT_LPORT_OFFLINE;
    a.pid = pid;
    a.port_cfg.pwwn = lp.pwwn;
    a.port_cfg.nwwn = lp.nwwn;
    std::string name = lp.base ? fn.text("port_name") : vport_symbolic_name(root, fn, lp);
    // snprintf cuts a long name to the field and still ends it with a null byte.
    snprintf(a.port_cfg.sym_name, sizeof a.port_cfg.sym_name, "%s", name.c_str());
    snprintf(a.port_cfg.node_sym_name, sizeof a.port_cfg.node_sym_name, "%s",
             fn.text("pci").c_str());
    // FCP initiator unless the topology gives the base port ("lport_roles")
    // or a virtual port ("roles") others.
    a.port_cfg.roles = uint_of(lp.base ? fn["lport_roles"] : fn["vports"][lp.vport]["roles"],
                               QVT_LPORT_ROLE_FCP_IM);
    a.port_type = fn.flag("lport_p2p") ? QVT_PORT_TYPE_P2P
                  : lp.base            ? QVT_PORT_TYPE_NPORT
                                       : QVT_PORT_TYPE_VPORT;
    a.fabric_name = wwn_of(fn["fabric_name"]);
    a.authfail = 0;
    // An FCoE logical port logged in to the fabric carries its
    // fabric-provided MAC: the default FC-MAP followed by its FC address.
    if (fn.is_fcoe() && pid) {
        uint8_t id[4];
        memcpy(id, &pid, sizeof id);
        // Address bytes 01 02 03 give 0E:FC:00:01:02:03. Ports that do not qualify keep the zeros
        // from the memset.
        const uint8_t fpma[6] = {0x0E, 0xFC, 0x00, id[0], id[1], id[2]};
        memcpy(a.fpma_mac.mac, fpma, sizeof fpma);
    }
}

uint32_t vport_state(const FunctionView &fn, const Lport &lp)
{
    bool stopped = fn["vports"][lp.vport]["stopped"].asBool();
    return !stopped && lport_pid(fn, lp) ? QVT_FCS_VPORT_ONLINE : QVT_FCS_VPORT_OFFLINE;
}

bool trs_blocked(const FunctionView &fn, wwn_t lpwwn, wwn_t rpwwn)
{
    // Compares text, so entries must have the exact form of wwn_text: lower case with colons. A
    // WWN of 0 is not taken as the base port here.
    for (const Json::Value &e : fn["trs_blocked"])
        if (e["lpwwn"].asString() == wwn_text(lpwwn) && e["rpwwn"].asString() == wwn_text(rpwwn))
            return true;
    return false;
}

void fill_counters(void *block, size_t len, uint64_t base)
{
    auto *b = static_cast<uint8_t *>(block);
    for (size_t i = 0; i + 4 <= len; i += 4) {
        // With base 1 the words are 17, 18, 19 and so on; raising base by one raises each by 16.
        // Up to three bytes at the end of a block whose length is not a multiple of 4 stay
        // untouched.
        uint32_t v = (uint32_t)(base * 16 + i / 4 + 1);
        memcpy(b + i, &v, 4);
    }
}

void FunctionEdit::set_log_level(int module, uint32_t level)
{
    (*m_)["log_levels"][std::to_string(module)] = level;
}
void FunctionEdit::set_plog_enabled(bool on)
{
    (*m_)["plog_enabled"] = on;
}
void FunctionEdit::clear_plog()
{
    (*m_)["plog_records"] = 0u;
}
void FunctionEdit::set_drv_trace(bool on)
{
    (*m_)["drv_trace"] = on;
}
void FunctionEdit::count_fw_state_clear()
{
    (*m_)["fw_state_clears"] = member(*m_, "fw_state_clears").asUInt() + 1;
}
// The entry stays in the array, so indexes held elsewhere keep their meaning and the port can be
// listed again.
void FunctionEdit::set_rport_removed(unsigned index, bool removed)
{
    (*m_)["rports"][index]["removed"] = removed;
}
void FunctionEdit::set_rport_speed(unsigned index, uint32_t speed)
{
    (*m_)["rports"][index]["speed"] = speed;
}
// The new port has no address yet, so find_rport finds it by WWN with pid 0, but find_by_address
// does not.
void FunctionEdit::add_rport(const std::string &pwwn)
{
    Json::Value r;
    r["pwwn"] = pwwn;
    r["nwwn"] = "00:00:00:00:00:00:00:00";
    r["pid"] = "0x0";
    r["luns"] = Json::Value(Json::arrayValue);
    (*m_)["rports"].append(r);
    (*m_)["rport_names"][pwwn] = "QVTSIM-ADDED-" + pwwn;
}
void FunctionEdit::set_trs_blocked(const std::string &lpwwn, const std::string &rpwwn, bool blocked)
{
    Json::Value &list = (*m_)["trs_blocked"];
    // Rebuilds the list without the pair, then appends it when blocking. Blocking twice therefore
    // leaves one entry, and unblocking an absent pair changes nothing.
    Json::Value kept(Json::arrayValue);
    for (const Json::Value &e : list)
        if (e["lpwwn"].asString() != lpwwn || e["rpwwn"].asString() != rpwwn)
            kept.append(e);
    if (blocked) {
        Json::Value e;
        e["lpwwn"] = lpwwn;
        e["rpwwn"] = rpwwn;
        kept.append(e);
    }
    // list refers into the model, so this assignment is what stores the change.
    list = kept;
}
void FunctionEdit::clear_trs_blocked()
{
    (*m_)["trs_blocked"] = Json::Value(Json::arrayValue);
}
void FunctionEdit::set_vport_stopped(unsigned index, bool stopped)
{
    (*m_)["vports"][index]["stopped"] = stopped;
}

}  // namespace qvtsim
