#include "fault_script.h"

#include <errno.h>

#include <cstring>

namespace qvtfault {

namespace {

const size_t kRuleBytes = 6;

uint64_t all_ones(size_t width)
{
    return width >= 8 ? ~0ull : (1ull << (8 * width)) - 1;
}

size_t width_of(Action action)
{
    switch (action) {
    case Action::set16:
        return 2;
    case Action::set32:
        return 4;
    case Action::set64:
        return 8;
    default:
        return 1;
    }
}

// Stores the low `width` bytes of `v` at `at`, little-endian as the
// records are laid out.
void store(uint8_t *at, uint64_t v, size_t width)
{
    for (size_t i = 0; i < width; i++)
        at[i] = (uint8_t)(v >> (8 * i));
}

}  // namespace

Kind kind_of(Part part)
{
    switch (part) {
    case Part::file:
    case Part::fail_read:
        return Kind::read;
    case Part::link:
        return Kind::link;
    default:
        return Kind::command;
    }
}

size_t parse(const uint8_t *data, size_t size, std::vector<Rule> *rules)
{
    rules->clear();
    if (size == 0)
        return 0;
    size_t wanted = data[0] & 7u;
    size_t at = 1;
    for (; wanted > 0 && at + kRuleBytes <= size; wanted--, at += kRuleBytes) {
        const uint8_t *b = data + at;
        Rule r;
        r.part = (Part)(b[0] & 7u);
        r.by_code = (b[0] & 8u) != 0;
        r.which = b[1];
        r.action = (Action)(b[2] % (uint8_t)Action::count);
        r.offset = (uint16_t)(b[3] | b[4] << 8);
        r.value = b[5];
        rules->push_back(r);
    }
    return at;
}

uint64_t value_of(const Rule &rule, size_t room)
{
    switch (rule.value & 0x0F) {
    case 0:
        return 0;
    case 1:
        return 1;
    case 2:
        return ~0ull;
    case 3:
        return 0x7FFFFFFFFFFFFFFFull;
    case 4:
        return 0x8000000000000000ull;
    case 5:
        return room;
    case 6:
        return room + 1;
    case 7:
        return 2 * (uint64_t)room;
    case 8:
        return 0x10000;
    case 9:
        return 64;
    case 10:
        return 512;
    case 11:
        return 4096;
    default:
        return rule.value >> 4;
    }
}

void strike(const Rule &rule, uint8_t *bytes, size_t room)
{
    const size_t width = width_of(rule.action);
    if (!bytes || room < width)
        return;
    uint8_t *at = bytes + rule.offset % (room - width + 1);
    switch (rule.action) {
    case Action::flip:
        *at ^= rule.value ? rule.value : 0xFF;
        break;
    case Action::set8:
        *at = rule.value;
        break;
    default:
        store(at, value_of(rule, room), width);
        break;
    }
}

void strike_field(const Rule &rule, void *field, size_t width, size_t room)
{
    uint8_t *at = static_cast<uint8_t *>(field);
    uint64_t v = 0;
    for (size_t i = 0; i < width; i++)
        v |= (uint64_t)at[i] << (8 * i);
    switch (rule.action) {
    case Action::flip:
        v ^= rule.value ? rule.value : all_ones(width);
        break;
    case Action::set8:
        v = rule.value;
        break;
    default:
        v = value_of(rule, room);
        // The signed extremes of the field's own width.
        if ((rule.value & 0x0F) == 3)
            v = all_ones(width) >> 1;
        else if ((rule.value & 0x0F) == 4)
            v = (all_ones(width) >> 1) + 1;
        break;
    }
    store(at, v, width);
}

int errno_of(const Rule &rule)
{
    static const int errnos[] = {EIO, EINVAL, ENOMEM, EBUSY, ENODEV, EAGAIN, EFAULT, ENOTTY};
    return errnos[rule.value % (sizeof errnos / sizeof errnos[0])];
}

}  // namespace qvtfault
