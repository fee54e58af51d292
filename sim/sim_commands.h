#ifndef QVTSIM_COMMANDS_H
#define QVTSIM_COMMANDS_H

// Driver commands as the simulated drivers serve them. Each object area has
// a file under handlers/ with its handlers and its rows; a row names the
// command code, the handler, the payload record type and the guards the
// dispatcher applies before the handler runs:
//
//   row<qvt_ioctl_ioc_info_t, get_info>(QVT_IOCMD_IOC_GET_INFO, kNeedsFn)
//
// A handler that takes `const Command &` only reads the state (a read-only
// row); one that takes `Command &` may change it through the edit views.
// The dispatcher checks that the payload holds the record before the
// handler sees it.

#include <json/json.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

#include "qvt_ioctl.h"
#include "qvt_status.h"
#include "sim_codec.h"
#include "sim_shared.h"
#include "sim_views.h"

namespace qvtsim {

enum class Transport {
    chr,
    bsg,
    eth
};

// One command being served: the addressed function and its adapter, the
// payload (an 8-byte aligned copy, written back afterwards) and the state.
class Command {
public:
    Command(const Json::Value &state, const FunctionIndex &index, Json::Value *edit_state,
            int fn_index, uint32_t code, uint8_t *payload, size_t len, Transport transport,
            const std::string &root, SharedArea &shared)
        : code(code), payload(payload), len(len), transport(transport), root_(root),
          shared_(shared), state_(state), index_(index), edit_(edit_state), fn_index_(fn_index)
    {}

    const uint32_t code;     // library command code (FC-side type byte)
    uint8_t *const payload;  // the record, header first
    const size_t len;        // bytes of the payload
    const Transport transport;
    bool changed = false;  // the state document was edited

    StateView state() const { return StateView(state_, &index_); }
    bool has_fn() const { return fn_index_ >= 0; }
    int fn_index() const { return fn_index_; }
    // The addressed function and its adapter; only when has_fn().
    FunctionView fn() const { return state().function((size_t)fn_index_); }
    AdapterView adapter() const { return state().adapter_of(fn()); }

    // Write access for handlers of rows that change the state; each marks
    // the state changed.
    StateEdit edit_state();
    FunctionEdit edit_fn() { return edit_state().function((size_t)fn_index_); }
    AdapterEdit edit_adapter() { return edit_state().adapter(fn().adapter_index()); }

    // A data area of `len` bytes behind the record at `offset`: inside the
    // payload when the payload carries it (bsg), else where `buf_ptr` points
    // (null when that is null).
    uint8_t *data_area(size_t offset, uint64_t buf_ptr, size_t len) const;

    // The simulated root, for contents kept in files beside the state (flash).
    const std::string &files_root() const
    {
        cacheable_ = false;
        return root_;
    }
    // Whether the reply depends on nothing but the state document, the
    // addressed function and the payload (no counter, file or memory
    // outside the payload was used), so it may be reused for the same
    // request until the state changes.
    bool cacheable() const { return cacheable_; }

    // A read counter of the addressed function: its base plus the reads
    // before this one; and starting it again from `base`.
    uint64_t next_read(Counter k) const;
    void reset_counter(Counter k, uint64_t base);

    // The payload as its record; the dispatcher has checked its size.
    template <class T>
    T &record() const
    {
        return *reinterpret_cast<T *>(payload);
    }

private:
    const std::string &root_;
    SharedArea &shared_;
    const Json::Value &state_;
    const FunctionIndex &index_;
    Json::Value *edit_;
    int fn_index_;
    mutable bool cacheable_ = true;
};

typedef uint32_t (*Handler)(Command &cmd);
// Blanks, in the journal's copy of a payload, what the journal must not
// keep (a secret's clear text), leaving the length as it is.
typedef void (*JournalScrub)(uint8_t *payload, size_t len);

// Guards a row asks the dispatcher to apply, in this order.
enum Guard : uint32_t {
    kNeedsFn = 1u << 0,   // no addressed function: QVT_STATUS_NODEV
    kFcSide = 1u << 1,    // FC driver functions (FC and FCoE) only
    kFcOnly = 1u << 2,    // FC port functions only
    kFcoeOnly = 1u << 3,  // FCoE functions only
    kNotFc = 1u << 4,     // converged functions only (FCoE, Ethernet)
    kForcible = 1u << 5,  // a status forced on the function answers first
};

struct CommandRow {
    uint32_t code;
    Handler run;
    size_t record;   // bytes of the record type
    size_t payload;  // bytes exchanged on the character and Ethernet devices
    bool declared;   // payload declared by the row, not the code's size field
    uint32_t guards;
    uint32_t refusal;  // status of a function the kind guards refuse
    bool read_only;
    JournalScrub journal_scrub = nullptr;
};

namespace detail {

template <class Rec, auto F>
uint32_t invoke(Command &c)
{
    return F(c, c.record<Rec>());
}

template <class Rec, auto F>
constexpr bool reads_only()
{
    static_assert(std::is_invocable_r_v<uint32_t, decltype(F), Command &, Rec &>,
                  "a handler takes (Command &, Rec &) or (const Command &, Rec &)");
    return std::is_invocable_v<decltype(F), const Command &, Rec &>;
}

}  // namespace detail

// A row whose payload is the code's size field.
template <class Rec, auto F>
constexpr CommandRow row(uint32_t code, uint32_t guards = 0,
                         uint32_t refusal = QVT_STATUS_CMD_NOTSUPP)
{
    return {code,    &detail::invoke<Rec, F>,     sizeof(Rec), QVT_IOCMD_SIZE(code), false, guards,
            refusal, detail::reads_only<Rec, F>()};
}

// A row whose payload the driver defines otherwise than the size field.
template <class Rec, auto F>
constexpr CommandRow sized_row(uint32_t code, size_t payload, uint32_t guards = 0,
                               uint32_t refusal = QVT_STATUS_CMD_NOTSUPP)
{
    return {code,    &detail::invoke<Rec, F>,     sizeof(Rec), payload, true, guards,
            refusal, detail::reads_only<Rec, F>()};
}

// A row whose journal line keeps its payload with `scrub` applied.
constexpr CommandRow journal_scrubbed(CommandRow r, JournalScrub scrub)
{
    r.journal_scrub = scrub;
    return r;
}

struct AreaRows {
    const CommandRow *rows;
    size_t count;
};

// The object areas, each with a file handlers/sim_<area>_handlers.cpp that
// defines <area>_area. This list yields their declarations and the table.
#define QVTSIM_AREAS(X)                                                                            \
    X(ioc)                                                                                         \
    X(adapter_info)                                                                                \
    X(adapter)                                                                                     \
    X(port)                                                                                        \
    X(qos)                                                                                         \
    X(flash)                                                                                       \
    X(boot)                                                                                        \
    X(vhba)                                                                                        \
    X(diag)                                                                                        \
    X(diag_test)                                                                                   \
    X(diag_port)                                                                                   \
    X(debug)                                                                                       \
    X(fcpim)                                                                                       \
    X(auth)                                                                                        \
    X(ethboot)                                                                                     \
    X(lport)                                                                                       \
    X(rport)                                                                                       \
    X(vport)                                                                                       \
    X(itnim)                                                                                       \
    X(plog)                                                                                        \
    X(pcifn)                                                                                       \
    X(cee)                                                                                         \
    X(aen)                                                                                         \
    X(iopf)

#define QVTSIM_DECLARE_AREA(name) extern const AreaRows name##_area;
QVTSIM_AREAS(QVTSIM_DECLARE_AREA)
#undef QVTSIM_DECLARE_AREA

// Every row of every area, in area order.
const CommandRow *const *all_rows(size_t *count);
// The row of a library command code, or null.
const CommandRow *find_row(uint32_t code);
// The library code served on the Ethernet driver's device for an ioctl
// request whose type byte is 0x44 (the common module's code first), or 0.
uint32_t code_for_eth_request(uint32_t request);
// The library code of a bsg vendor command number (the library's bsg map,
// looked up in a table made once), or 0.
uint32_t code_for_bsg_number(uint32_t number);

// Runs a row on a command: checks the payload against the record, applies
// the guards, then the handler. Returns the status word.
uint32_t dispatch(const CommandRow &row, Command &cmd);

}  // namespace qvtsim

#endif
