// Typed views over the simulator's state document.
#include "sim_views.h"

#include <stdio.h>
#include <string.h>

#include "sim_codec.h"

namespace qvtsim {

namespace {

// Gives typed access to the JSON state document: views read from it and edits write into it. Reads
// go mostly through member(), which answers a missing key with the shared null value returned
// here, and jsoncpp converts that null to 0, false or an empty string. Being static, it stays
// valid for callers that keep the reference. Edits create missing members as they write, so a view
// reading the same keys sees the change. StateView finds functions through a FunctionIndex when it
// has one and by scanning otherwise; both ways are written to give the same answer.
const Json::Value &null_value()
{
    static const Json::Value v;
    return v;
}

// Indexed by the PortCfg value, so the order must follow that enum. The assertion below catches a
// wrong count but not two swapped names, which would silently exchange two settings.
const char *const kPortCfgKeys[] = {
    "topology",  "speed",       "trunked",     "qos_enabled", "cfg_hardalpa",  "hardalpa",
    "maxfrsize", "rx_bbcredit", "tx_bbcredit", "ratelimit",   "trl_def_speed", "bb_cr_enabled",
    "bb_scn",    "faa_state",   "path_tov",    "q_depth",
};
static_assert(sizeof kPortCfgKeys / sizeof kPortCfgKeys[0] == (size_t)PortCfg::q_depth + 1,
              "one key per configured value");

// Indexed by the Counter value under the same ordering rule. The strings are also the keys that
// set_counter_base writes into the document, so renaming one loses the bases stored under the old
// name.
const char *const kCounterKeys[] = {
    "ioc_stats",   "port_stats",  "qos_stats",   "attr_reads",    "auth_stats",  "cee_stats",
    "vnic_stats",  "trace_reads", "dport_reads", "lport_stats",   "rport_stats", "vport_stats",
    "itnim_stats", "vf_stats",    "fcpim_stats", "del_itn_stats", "fw_stats"};
static_assert(sizeof kCounterKeys / sizeof kCounterKeys[0] == (size_t)kLastCounter + 1,
              "one key per counter");

}  // namespace

// Looks a key up without inserting it, and accepts an `obj` that is not an object. That lets
// lookups be nested: a missing outer member gives null, and a lookup in null gives null again. The
// result refers into `obj` and must not outlive it.
const Json::Value &member(const Json::Value &obj, const char *key)
{
    if (!obj.isObject())
        return null_value();
    const Json::Value *v = obj.find(key, key + strlen(key));
    return v ? *v : null_value();
}

// No range check is made; the argument must be one of the values the table covers.
const char *port_cfg_key(PortCfg k)
{
    return kPortCfgKeys[(size_t)k];
}

const char *counter_key(Counter k)
{
    return kCounterKeys[(size_t)k];
}

// An unset value reads as 0. Text or a negative number is not turned into 0: jsoncpp raises an
// error for it.
uint32_t PortView::cfg(PortCfg k) const
{
    return member(*cfg_, port_cfg_key(k)).asUInt();
}
uint32_t PortView::state() const
{
    return member(*p_, "state").asUInt();
}
uint32_t PortView::speed_supported() const
{
    return member(*p_, "speed_supported").asUInt();
}
uint32_t PortView::pid() const
{
    return member(*p_, "pid").asUInt();
}
uint32_t PortView::fec_state() const
{
    return member(*p_, "fec_state").asUInt();
}
uint32_t PortView::fcoe_vlan() const
{
    return member(*p_, "fcoe_vlan").asUInt();
}
uint32_t PortView::mtu() const
{
    return member(*p_, "mtu").asUInt();
}
uint32_t PortView::pwwn_source() const
{
    return member(*p_, "pwwn_source").asUInt();
}
// Each share is cut to 8 bits, so a stored 256 would read as 0.
QosBw PortView::qos_bw() const
{
    const Json::Value &bw = member(*p_, "qos_bw");
    return {(uint8_t)member(bw, "high").asUInt(), (uint8_t)member(bw, "med").asUInt(),
            (uint8_t)member(bw, "low").asUInt()};
}
// Decodes the hex text that set_rnid stores, as binary records have no form of their own in JSON.
std::vector<uint8_t> PortView::rnid() const
{
    return from_hex(member(*p_, "rnid").asString());
}
bool PortView::beacon() const
{
    return member(*p_, "beacon").asBool();
}
bool PortView::link_e2e_beacon() const
{
    return member(*p_, "link_e2e_beacon").asBool();
}
// The initializers are positional, so their order must match the members of DportState. start_time
// is read as 64 bits, the width start_dport_test stores.
DportState PortView::dport() const
{
    const Json::Value &d = member(*p_, "dport");
    auto u = [&](const char *k) { return member(d, k).asUInt(); };
    return {member(d, "enabled").asBool(),
            member(d, "started").asBool(),
            u("lpcnt"),
            u("pat"),
            member(d, "start_time").asUInt64(),
            u("inprogress_reads"),
            u("status"),
            u("mode"),
            u("latency"),
            u("distance"),
            u("buffers"),
            u("frmsz")};
}

void PortEdit::set_cfg(PortCfg k, uint32_t v)
{
    (*m_)["cfg"][port_cfg_key(k)] = v;
}
void PortEdit::set_state(uint32_t v)
{
    (*m_)["state"] = v;
}
// Writing through a reference to "qos_bw" creates the object if it is missing and leaves other
// members in it alone.
void PortEdit::set_qos_bw(QosBw bw)
{
    Json::Value &b = (*m_)["qos_bw"];
    b["high"] = bw.high;
    b["med"] = bw.med;
    b["low"] = bw.low;
}
void PortEdit::set_rnid(const void *rec, size_t len)
{
    (*m_)["rnid"] = to_hex(rec, len);
}
void PortEdit::set_beacons(bool port, bool link_e2e)
{
    (*m_)["beacon"] = port;
    (*m_)["link_e2e_beacon"] = link_e2e;
}
// Switching the mode off also ends a running test by clearing "started". Switching it on leaves
// "started" as it was, and neither direction touches the parameters of the last test.
void PortEdit::set_dport_mode(bool on)
{
    Json::Value &d = (*m_)["dport"];
    d["enabled"] = on;
    if (!on)
        d["started"] = false;
}
// Records the test's parameters and start time but does not set "enabled"; that belongs to
// set_dport_mode.
void PortEdit::start_dport_test(uint32_t lpcnt, uint32_t pat, uint64_t start_time)
{
    Json::Value &d = (*m_)["dport"];
    d["started"] = true;
    d["lpcnt"] = lpcnt;
    d["pat"] = pat;
    // uint64_t can be a different type from Json::UInt64, which would make the conversion to a
    // JSON value ambiguous without the cast.
    d["start_time"] = (Json::UInt64)start_time;
}

unsigned AdapterView::index() const
{
    return member(*a_, "index").asUInt();
}
uint32_t AdapterView::uint(const char *key) const
{
    return uint_of((*this)[key], 0);
}

// Instance 0 is the layout in force and any other number the configured one. The result is null
// when the adapter has no such layout.
const Json::Value &AdapterView::pcifn_layout(unsigned inst) const
{
    return member((*this)["pcifn_cfg"], inst == 0 ? "active" : "configured");
}

// Replaces an existing slot and ignores other ids: with 8 entries, id 7 is written and id 8
// changes nothing. Without the size test, indexing the array would grow it. The caller is not told
// when an id is ignored.
void AdapterEdit::set_configured_pcifn(unsigned id, const Json::Value &entry)
{
    const Json::Value &have = member(pcifn_layout(1), "pfs");
    if (have.isArray() && id < have.size())
        (*m_)["pcifn_cfg"]["configured"]["pfs"][id] = entry;
}
// Copies the configured layout over the active one, so later edits to the configured layout do not
// show in the active one until this runs again. Without a configured layout the active one stays.
void AdapterEdit::activate_pcifn_layout()
{
    if (pcifn_layout(1).isObject())
        (*m_)["pcifn_cfg"]["active"] = pcifn_layout(1);
}
void AdapterEdit::set_name(const std::string &name)
{
    (*m_)["name"] = name;
}
void AdapterEdit::set_nw_part(bool on)
{
    (*m_)["nw_part"] = on;
}
void AdapterEdit::set_optrom_enabled(bool on)
{
    (*m_)["optrom_enabled"] = on;
}
void AdapterEdit::set_mode_limits(uint32_t max_pf, uint32_t max_vf)
{
    (*m_)["max_pf"] = max_pf;
    (*m_)["max_vf"] = max_vf;
}
// A missing count reads as 0, so the first reload stores 1.
void AdapterEdit::count_fw_reload()
{
    (*m_)["fw_reloads"] = member(*m_, "fw_reloads").asUInt() + 1;
}
void AdapterEdit::set_last_fw_file(const std::string &name, unsigned mode)
{
    (*m_)["last_fw_file"] = name;
    (*m_)["last_fw_file_mode"] = mode;
}

// The type test comes first because asCString is an error on a value that is not a string.
static bool is_text(const Json::Value &v, const char *text)
{
    return v.isString() && strcmp(v.asCString(), text) == 0;
}
bool FunctionView::is_fc() const
{
    return is_text((*this)["type"], "fc");
}
bool FunctionView::is_fcoe() const
{
    return is_text((*this)["type"], "fcoe");
}
// Judges by driver, so it holds for fc and fcoe functions alike; is_fc and is_fcoe tell those two
// apart.
bool FunctionView::is_fc_side() const
{
    return is_text((*this)["driver"], "qvt");
}
bool FunctionView::is_rzn() const
{
    return is_text((*this)["driver"], "rzn");
}
std::string FunctionView::pci() const
{
    return text("pci");
}
unsigned FunctionView::adapter_index() const
{
    return (*this)["adapter"].asUInt();
}
unsigned FunctionView::port_number() const
{
    return (*this)["port"].asUInt();
}
// Gives -1 for a missing or non-integer host, the same value topology_to_state stores for a
// function without one.
int FunctionView::host() const
{
    const Json::Value &h = (*this)["host"];
    return h.isInt() ? h.asInt() : -1;
}
// The member's presence carries the meaning, since instance() returns 0 both for instance 0 and
// for none. Test this before using that number.
bool FunctionView::has_instance() const
{
    return (*this)["instance"].isUInt();
}
unsigned FunctionView::instance() const
{
    return (*this)["instance"].asUInt();
}
uint32_t FunctionView::uint(const char *key) const
{
    return uint_of((*this)[key], 0);
}
// Looks under "force" for the code's key. `*status` is written just when true is returned, so the
// caller's own value survives otherwise.
bool FunctionView::forced_status(uint32_t code, uint32_t *status) const
{
    const Json::Value &f = member((*this)["force"], code_key(code).c_str());
    if (!f.isMember("status"))
        return false;
    *status = f["status"].asUInt();
    return true;
}
uint64_t FunctionView::counter_base(Counter k) const
{
    return member((*this)["counters"], counter_key(k)).asUInt64();
}
// Lower-case hex without a prefix or leading zeros: 0x1A20 becomes "1a20". reg and set_reg must
// share this form, or written values would not be found again.
static std::string reg_key(uint32_t addr)
{
    char key[16];
    snprintf(key, sizeof key, "%x", addr);
    return key;
}
uint32_t FunctionView::reg(uint32_t addr) const
{
    const Json::Value &v = member((*this)["regs"], reg_key(addr).c_str());
    // A register nobody has set reads as a pattern that shows its address: 0x1A20 gives
    // 0xA5001A20.
    return v.isUInt() ? v.asUInt() : 0xA5000000u | addr;
}
std::vector<uint8_t> FunctionView::bios() const
{
    return from_hex(text("bios"));
}
AuthSettings FunctionView::auth() const
{
    const Json::Value &a = (*this)["auth"];
    AuthSettings out{member(a, "policy").asBool(),
                     member(a, "algo").asUInt(),
                     member(a, "group").asUInt(),
                     member(a, "source").asUInt(),
                     {},
                     member(a, "text_checked").asBool()};
    for (const Json::Value &code : member(a, "codes"))
        out.codes.push_back(code.asUInt());
    return out;
}
std::vector<uint8_t> FunctionView::ethboot() const
{
    return from_hex(text("ethboot"));
}

void FunctionEdit::set_ioc_state(uint32_t v)
{
    (*m_)["state"] = v;
}
void FunctionEdit::set_port_name(const std::string &name)
{
    (*m_)["port_name"] = name;
}
void FunctionEdit::set_port_mode_cfg(uint32_t mode)
{
    (*m_)["port_mode_cfg"] = mode;
}
void FunctionEdit::set_intr(bool coalesce, uint32_t latency, uint32_t delay)
{
    Json::Value &intr = (*m_)["intr"];
    intr["coalesce"] = coalesce;
    intr["latency"] = latency;
    intr["delay"] = delay;
}
// Also counts the writes, so storing the same record twice leaves a trace in "bios_writes".
void FunctionEdit::set_bios(const void *rec, size_t len)
{
    (*m_)["bios"] = to_hex(rec, len);
    (*m_)["bios_writes"] = member(*m_, "bios_writes").asUInt() + 1;
}
// Builds a new object and replaces the old one whole, so codes from an earlier setting do not
// linger.
void FunctionEdit::set_auth(const AuthSettings &a)
{
    Json::Value v(Json::objectValue);
    v["policy"] = a.policy;
    v["algo"] = a.algo;
    v["group"] = a.group;
    v["source"] = a.source;
    v["codes"] = Json::Value(Json::arrayValue);
    for (uint32_t code : a.codes)
        v["codes"].append(code);
    v["text_checked"] = a.text_checked;
    (*m_)["auth"] = v;
}
void FunctionEdit::set_ethboot(const void *rec, size_t len)
{
    (*m_)["ethboot"] = to_hex(rec, len);
}
void FunctionEdit::set_counter_base(Counter k, uint64_t base)
{
    (*m_)["counters"][counter_key(k)] = (Json::UInt64)base;
}

// Compares the text exactly; a different letter case or added colons make it a different name.
// Returns -1 when there is no match.
int FunctionView::vport_number(const std::string &pwwn) const
{
    for (const Json::Value &v : (*this)["vports"])
        if (v["pwwn"].asString() == pwwn)
            return (int)v["number"].asUInt();
    return -1;
}
size_t FunctionView::vport_count() const
{
    return (*this)["vports"].size();
}

// Starts at the stored "next_vport" and moves past larger numbers: with none stored and ports 0
// and 3 present, n goes 0, 1, 4; 4 is returned and 5 stored. As remove_vport leaves "next_vport"
// alone, a removed port's number is not handed out again. Duplicate names are not checked for.
unsigned FunctionEdit::add_vport(const std::string &pwwn, const std::string &nwwn)
{
    // Past every number in use, those of the topology's virtual ports too.
    unsigned n = member(*m_, "next_vport").asUInt();
    for (const Json::Value &v : (*m_)["vports"])
        if (v["number"].asUInt() >= n)
            n = v["number"].asUInt() + 1;
    (*m_)["next_vport"] = n + 1;
    Json::Value v;
    v["pwwn"] = pwwn;
    v["nwwn"] = nwwn;
    v["number"] = n;
    (*m_)["vports"].append(v);
    return n;
}
// Rebuilds the list without the entries that match, so duplicates of the name go together and an
// unknown name changes nothing in the list.
void FunctionEdit::remove_vport(const std::string &pwwn)
{
    Json::Value kept(Json::arrayValue);
    for (const Json::Value &v : (*m_)["vports"])
        if (v["pwwn"].asString() != pwwn)
            kept.append(v);
    (*m_)["vports"] = kept;
}

void FunctionEdit::set_reg(uint32_t addr, uint32_t value)
{
    (*m_)["regs"][reg_key(addr)] = value;
}

size_t StateView::function_count() const
{
    return member(*s_, "functions").size();
}
// An index past the end gives a view of a null value, not an error.
FunctionView StateView::function(size_t i) const
{
    return FunctionView(member(*s_, "functions")[(Json::ArrayIndex)i]);
}
AdapterView StateView::adapter(unsigned index) const
{
    return AdapterView(member(*s_, "adapters")[index]);
}
void FunctionIndex::build(const Json::Value &state)
{
    *this = FunctionIndex();
    StateView view(state);
    // Walks backwards so that a lower index overwrites a higher one, which matches the forward
    // scans in StateView. Testing before the decrement also ends the loop correctly for an empty
    // list, as size_t cannot go below 0.
    for (size_t i = view.function_count(); i-- > 0;) {  // the first of equals wins
        FunctionView f = view.function(i);
        pci_[f.pci()] = (int)i;
        // Such a function is already entered by PCI address and can be found that way alone.
        if (!f.has_instance())
            continue;
        (f.is_rzn() ? rzn_instance_ : fc_instance_)[f.instance()] = (int)i;
        if (f.is_fc_side())
            host_[f.host()] = (int)i;
    }
}

static int found(const std::unordered_map<int, int> &m, int key)
{
    auto it = m.find(key);
    return it == m.end() ? -1 : it->second;
}
int FunctionIndex::by_host(int host) const
{
    return found(host_, host);
}
// Each driver has a map of its own because both number their instances from 0.
int FunctionIndex::by_instance(bool rzn, unsigned instance) const
{
    const auto &m = rzn ? rzn_instance_ : fc_instance_;
    auto it = m.find(instance);
    return it == m.end() ? -1 : it->second;
}
int FunctionIndex::by_pci(const std::string &pci) const
{
    auto it = pci_.find(pci);
    return it == pci_.end() ? -1 : it->second;
}

// An unknown name gives 0, which adds nothing when build combines the bits.
unsigned ControlFacts::driver_bit(const char *driver)
{
    if (strcmp(driver, "qvt") == 0)
        return kQvt;
    return strcmp(driver, "rzn") == 0 ? (unsigned)kRzn : 0u;
}

// Reduces the control object to plain fields. Values of the wrong kind fall back instead of
// raising an error: a non-string in "absent" is skipped, and a negative or textual "delay_ms"
// becomes 0.
void ControlFacts::build(const Json::Value &state)
{
    const Json::Value &control = member(state, "control");
    absent = 0;
    for (const Json::Value &d : member(control, "absent"))
        if (d.isString())
            absent |= driver_bit(d.asCString());
    const Json::Value &on = member(control, "journal");
    journal = on.isConvertibleTo(Json::booleanValue) && on.asBool();
    forced = !member(control, "force").empty();
    const Json::Value &delay = member(control, "delay_ms");
    delay_ms = delay.isConvertibleTo(Json::uintValue) ? delay.asUInt() : 0;
}

int StateView::find_by_pci(const std::string &pci) const
{
    if (index_)
        return index_->by_pci(pci);
    for (size_t i = 0; i < function_count(); i++)
        if (function(i).pci() == pci)
            return (int)i;
    return -1;
}
// The scan repeats the conditions under which FunctionIndex::build fills host_; change both
// together. The index holds positions from when it was built, so it must be rebuilt after
// functions, hosts or instances change.
int StateView::find_by_host(int host) const
{
    if (index_)
        return index_->by_host(host);
    for (size_t i = 0; i < function_count(); i++)
        if (function(i).is_fc_side() && function(i).has_instance() && function(i).host() == host)
            return (int)i;
    return -1;
}
int StateView::find_by_instance(bool rzn, unsigned instance) const
{
    if (index_)
        return index_->by_instance(rzn, instance);
    for (size_t i = 0; i < function_count(); i++) {
        FunctionView f = function(i);
        if (f.is_rzn() == rzn && f.has_instance() && f.instance() == instance)
            return (int)i;
    }
    return -1;
}
// Scans even when an index is present, as FunctionIndex keeps no map of names.
int StateView::find_by_eth_name(const std::string &name) const
{
    for (size_t i = 0; i < function_count(); i++)
        if (function(i).is_rzn() && function(i).text("eth_name") == name)
            return (int)i;
    return -1;
}

// Keep `i` below the function count: unlike the read-only view, indexing a writable array past its
// end adds an element.
FunctionEdit StateEdit::function(size_t i)
{
    return FunctionEdit((*m_)["functions"][(Json::ArrayIndex)i]);
}
AdapterEdit StateEdit::adapter(unsigned index)
{
    return AdapterEdit((*m_)["adapters"][index]);
}

}  // namespace qvtsim
