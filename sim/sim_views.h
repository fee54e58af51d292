#ifndef QVTSIM_VIEWS_H
#define QVTSIM_VIEWS_H

// Typed views over the simulator's state document. Handlers read the state
// through the const views (whose lookups never create a member) and change
// it through the edit views' named setters only, so a mistyped key cannot
// create state. Every member a view reads is created at init from the
// defaults table (sim_defaults.h).

#include <json/json.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace qvtsim {

// A topology value of an adapter or a function: a member lookup that never
// creates the member (null when absent).
const Json::Value &member(const Json::Value &obj, const char *key);

// The configured values of a physical port ("pport"."cfg").
enum class PortCfg {
    topology,
    speed,
    trunked,
    qos_enabled,
    cfg_hardalpa,
    hardalpa,
    maxfrsize,
    rx_bbcredit,
    tx_bbcredit,
    ratelimit,
    trl_def_speed,
    bb_cr_enabled,
    bb_scn,
    faa_state,
    path_tov,
    q_depth,
};
// The member name of a configured value.
const char *port_cfg_key(PortCfg k);

// Counters that advance with every read, so that a test can tell two reads
// apart; each has a base that a reset sets.
enum class Counter {
    ioc_stats,
    port_stats,
    qos_stats,
    attr_reads,
    auth_stats,
    cee_stats,
    vnic_stats,
    trace_reads,
    dport_reads,  // D-port result reads since the test started
    lport_stats,
    rport_stats,
    vport_stats,
    itnim_stats,
    vf_stats,
    fcpim_stats,    // FCP initiator module statistics
    del_itn_stats,  // counters kept over deleted nexuses
    fw_stats,       // firmware statistics
};
const Counter kLastCounter = Counter::fw_stats;
const char *counter_key(Counter k);

struct QosBw {
    uint8_t high, med, low;
};

// A port's D-port mode and its test: what the start command stored and the
// outcome the topology sets ("dport").
struct DportState {
    bool enabled;               // in D-port mode
    bool started;               // a test was started
    uint32_t lpcnt, pat;        // as the start command gave them
    uint64_t start_time;        // seconds, when it started
    uint32_t inprogress_reads;  // result reads that see the test running
    uint32_t status, mode;      // the final result
    uint32_t latency, distance, buffers, frmsz;
};

// A function's FC-SP authentication settings ("auth"). The secret is kept
// only as its codes, never as clear text; `text_checked` tells whether the
// codes last set came with the clear text they were checked against.
struct AuthSettings {
    bool policy;
    uint32_t algo, group, source;
    std::vector<uint32_t> codes;
    bool text_checked;
};

// A function's physical port ("pport").
class PortView {
public:
    explicit PortView(const Json::Value &p) : p_(&p), cfg_(&member(p, "cfg")) {}
    uint32_t cfg(PortCfg k) const;
    uint32_t state() const;            // QVT_PORT_ST_*
    uint32_t speed_supported() const;  // QVT_PORT_SPEED_*
    uint32_t pid() const;
    uint32_t fec_state() const;
    uint32_t fcoe_vlan() const;
    uint32_t mtu() const;
    uint32_t pwwn_source() const;
    QosBw qos_bw() const;
    std::vector<uint8_t> rnid() const;  // the stored RNID record
    bool beacon() const;                // the port beacon is on
    bool link_e2e_beacon() const;       // the switch port's link beacon is on
    DportState dport() const;

protected:
    const Json::Value *p_;
    const Json::Value *cfg_;
};

class PortEdit : public PortView {
public:
    explicit PortEdit(Json::Value &p) : PortView(p), m_(&p) {}
    void set_cfg(PortCfg k, uint32_t v);
    void set_state(uint32_t v);
    void set_qos_bw(QosBw bw);
    void set_rnid(const void *rec, size_t len);
    void set_beacons(bool port, bool link_e2e);
    void set_dport_mode(bool on);
    // Records a started D-port test.
    void start_dport_test(uint32_t lpcnt, uint32_t pat, uint64_t start_time);

private:
    Json::Value *m_;
};

// An adapter of the topology.
class AdapterView {
public:
    explicit AdapterView(const Json::Value &a) : a_(&a) {}
    unsigned index() const;
    // A topology value (null when absent), its text and its number.
    const Json::Value &operator[](const char *key) const { return member(*a_, key); }
    std::string text(const char *key) const { return (*this)[key].asString(); }
    uint32_t uint(const char *key) const;
    bool flag(const char *key) const { return (*this)[key].asBool(); }
    const Json::Value &json() const { return *a_; }
    // One instance of the PCI-function layout ("pcifn_cfg"): 0 the active,
    // 1 the configured one; {"nports", "max_pfs", "pfs": 16 entries,
    // "ports": 2 entries}, each entry an object of the record's field names.
    const Json::Value &pcifn_layout(unsigned inst) const;

protected:
    const Json::Value *a_;
};

class AdapterEdit : public AdapterView {
public:
    explicit AdapterEdit(Json::Value &a) : AdapterView(a), m_(&a) {}
    void set_name(const std::string &name);
    void set_nw_part(bool on);
    void set_optrom_enabled(bool on);
    void set_mode_limits(uint32_t max_pf, uint32_t max_vf);
    void count_fw_reload();
    void set_last_fw_file(const std::string &name, unsigned mode);
    // Replaces entry `id` (0..15) of the configured layout.
    void set_configured_pcifn(unsigned id, const Json::Value &entry);
    // The configured layout becomes the active one (an adapter reload).
    void activate_pcifn_layout();

private:
    Json::Value *m_;
};

// A PCI function of the topology and what its commands keep.
class FunctionView {
public:
    explicit FunctionView(const Json::Value &f) : f_(&f) {}
    bool is_fc() const;       // an FC port function
    bool is_fcoe() const;     // the FCoE function of a converged port
    bool is_fc_side() const;  // served by the FC driver (FC or FCoE)
    bool is_rzn() const;      // served by the Ethernet driver
    std::string pci() const;
    unsigned adapter_index() const;
    unsigned port_number() const;
    int host() const;  // SCSI host, -1 when none
    bool has_instance() const;
    unsigned instance() const;
    // A topology value (null when absent), its text and its number.
    const Json::Value &operator[](const char *key) const { return member(*f_, key); }
    std::string text(const char *key) const { return (*this)[key].asString(); }
    uint32_t uint(const char *key) const;
    bool flag(const char *key) const { return (*this)[key].asBool(); }
    PortView port() const { return PortView(member(*f_, "pport")); }
    // The status a test forced on this function for `code` ("force":
    // {"0xC008C201": {"status": 13}}); true with the status when forced.
    bool forced_status(uint32_t code, uint32_t *status) const;
    std::vector<uint8_t> bios() const;  // the stored boot record
    AuthSettings auth() const;
    std::vector<uint8_t> ethboot() const;  // the stored network-boot record
    uint64_t counter_base(Counter k) const;
    // The virtual ports created on this function: the number of the one
    // with `pwwn` (-1 when none) and how many there are.
    int vport_number(const std::string &pwwn) const;
    size_t vport_count() const;
    // A register word: the value last written, else 0xA5000000 | address.
    uint32_t reg(uint32_t addr) const;
    const Json::Value &json() const { return *f_; }

protected:
    const Json::Value *f_;
};

class FunctionEdit : public FunctionView {
public:
    explicit FunctionEdit(Json::Value &f) : FunctionView(f), m_(&f) {}
    PortEdit port() { return PortEdit((*m_)["pport"]); }
    void set_ioc_state(uint32_t v);
    void set_port_name(const std::string &name);
    void set_port_mode_cfg(uint32_t mode);
    void set_intr(bool coalesce, uint32_t latency, uint32_t delay);
    void set_bios(const void *rec, size_t len);
    void set_auth(const AuthSettings &a);
    void set_ethboot(const void *rec, size_t len);
    void set_counter_base(Counter k, uint64_t base);
    void set_reg(uint32_t addr, uint32_t value);
    // Adds a virtual port (numbered after every earlier one) and returns its
    // number; removes the one with `pwwn`.
    unsigned add_vport(const std::string &pwwn, const std::string &nwwn);
    void remove_vport(const std::string &pwwn);
    // The login model and debug state (handlers/sim_login_model.cpp).
    void set_log_level(int module, uint32_t level);
    void set_plog_enabled(bool on);
    void clear_plog();
    void set_drv_trace(bool on);
    void count_fw_state_clear();
    // A remote port by its topology index: taken out of (or back into) the
    // lists, its assigned speed; a new one by WWN text, without an address.
    void set_rport_removed(unsigned index, bool removed);
    void set_rport_speed(unsigned index, uint32_t speed);
    void add_rport(const std::string &pwwn);
    void set_trs_blocked(const std::string &lpwwn, const std::string &rpwwn, bool blocked);
    void clear_trs_blocked();
    void set_vport_stopped(unsigned index, bool stopped);
    // The FCP initiator module (handlers/sim_fcpim_model.cpp): LUN masking
    // on or off, its entries, the configured IO throttle and the running
    // IO profiles.
    void set_lunmask_enabled(bool on);
    void set_lunmask(const Json::Value &entries);
    void set_throttle_cfg(uint32_t value);
    void set_iopf_flows(const Json::Value &flows);

private:
    Json::Value *m_;
};

// Functions by SCSI host, by driver instance and by PCI address, built once
// for a state document so that a command finds its function without a scan.
class FunctionIndex {
public:
    void build(const Json::Value &state);
    int by_host(int host) const;
    int by_instance(bool rzn, unsigned instance) const;
    int by_pci(const std::string &pci) const;

private:
    std::unordered_map<int, int> host_;
    std::unordered_map<unsigned, int> fc_instance_, rzn_instance_;
    std::unordered_map<std::string, int> pci_;
};

// What every command looks up in the state's control object, read once per
// state document.
struct ControlFacts {
    // Drivers the state marks absent ("absent": ["qvt", "rzn"]).
    enum Driver : unsigned {
        kQvt = 1,
        kRzn = 2
    };
    unsigned absent = 0;
    bool journal = false;   // "journal": commands are journalled
    bool forced = false;    // "force" names a code (forced results)
    unsigned delay_ms = 0;  // "delay_ms": each command's answer waits
    // Set by the store, which knows the environment: whether lines carry
    // payload bytes, and the journal's size limit.
    bool journal_payload = true;
    uint64_t journal_max = 0;

    void build(const Json::Value &state);
    // The bit of driver "qvt" or "rzn", 0 for any other name.
    static unsigned driver_bit(const char *driver);
};

// The whole state.
class StateView {
public:
    // `index`, when given, is the index of `s`.
    explicit StateView(const Json::Value &s, const FunctionIndex *index = nullptr)
        : s_(&s), index_(index)
    {}
    size_t function_count() const;
    FunctionView function(size_t i) const;
    AdapterView adapter(unsigned index) const;
    AdapterView adapter_of(const FunctionView &fn) const { return adapter(fn.adapter_index()); }
    // A function found by PCI address, by SCSI host (FC side), by driver
    // instance on one driver's side, or by Ethernet interface name; -1 when none.
    int find_by_pci(const std::string &pci) const;
    int find_by_host(int host) const;
    int find_by_instance(bool rzn, unsigned instance) const;
    int find_by_eth_name(const std::string &name) const;
    // The control object (forced results, delay, absent drivers, knobs).
    const Json::Value &control() const { return member(*s_, "control"); }
    const Json::Value &json() const { return *s_; }

protected:
    const Json::Value *s_;
    const FunctionIndex *index_;
};

class StateEdit : public StateView {
public:
    explicit StateEdit(Json::Value &s) : StateView(s), m_(&s) {}
    FunctionEdit function(size_t i);
    AdapterEdit adapter(unsigned index);

private:
    Json::Value *m_;
};

}  // namespace qvtsim

#endif
