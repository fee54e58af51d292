// Running a command row: payload check, guards, handler.
#include "sim_commands.h"

namespace qvtsim {

// Handlers reach the simulated state and counters through these Command methods, which record side
// effects in changed and cacheable_. dispatch checks the payload length, the function's presence,
// its kind and any forced status, in that order, and runs the row's handler last.
StateEdit Command::edit_state()
{
    changed = true;
    return StateEdit(*edit_);
}

uint8_t *Command::data_area(size_t offset, uint64_t buf_ptr, size_t area_len) const
{
    // With offset 16 and area_len 32, a len of 48 keeps the area inside the payload, while 47
    // selects buf_ptr.
    if (len >= offset + area_len)
        return payload + offset;
    cacheable_ = false;  // the reply goes to memory outside the payload
    return reinterpret_cast<uint8_t *>((uintptr_t)buf_ptr);
}

uint64_t Command::next_read(Counter k) const
{
    cacheable_ = false;
    return fn().counter_base(k) + shared_.count_read((size_t)fn_index_, k);
}

void Command::reset_counter(Counter k, uint64_t base)
{
    edit_fn().set_counter_base(k, base);
    shared_.reset((size_t)fn_index_, k);
}

namespace {

// Whether the kind guards of a row let the function through.
bool kind_allowed(uint32_t guards, const FunctionView &fn)
{
    if ((guards & kFcSide) && !fn.is_fc_side())
        return false;
    if ((guards & kFcOnly) && !fn.is_fc())
        return false;
    if ((guards & kFcoeOnly) && !fn.is_fcoe())
        return false;
    if ((guards & kNotFc) && fn.is_fc())
        return false;
    return true;
}

}  // namespace

uint32_t dispatch(const CommandRow &row, Command &cmd)
{
    if (cmd.len < row.record)
        return QVT_STATUS_EINVAL;
    // This must precede the calls to cmd.fn() below. A row with none of these guards may run
    // without a function.
    if ((row.guards & (kNeedsFn | kFcSide | kFcOnly | kFcoeOnly | kNotFc | kForcible)) &&
        !cmd.has_fn())
        return QVT_STATUS_NODEV;
    if (cmd.has_fn()) {
        if (!kind_allowed(row.guards, cmd.fn()))
            return row.refusal;
        uint32_t forced;
        // A forced status replaces the handler, so none of its effects take place.
        if ((row.guards & kForcible) && cmd.fn().forced_status(cmd.code, &forced))
            return forced;
    }
    return row.run(cmd);
}

}  // namespace qvtsim
