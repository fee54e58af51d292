// Driver events: the fetch of a function's queued events for one
// application. Its payload has no common header: the function's instance
// leads it and the status sits at offset 12 (the devices serve it so).
#include <algorithm>

#include "qvt_aen_records.h"
#include "../sim_commands.h"
#include "../sim_events.h"

namespace qvtsim {

namespace {

// The fetch payload's fixed part; the entries follow it.
struct AenFetchHead {
    uint32_t qvtd_num;
    uint32_t aen_count;
    uint32_t app_id;
    uint32_t status;
    uint32_t block;
    uint32_t rsvd;
};
static_assert(sizeof(AenFetchHead) == offsetof(qvt_ioctl_aen_t, aen_list), "");

// Drains up to the room given (at most 64) from the front of the queue, in
// order, into the entries after the fixed part; the count says how many.
uint32_t aen_get(Command &c, AenFetchHead &r)
{
    size_t room = std::min<size_t>(r.aen_count, QVT_AEN_FETCH_MAX);
    room = std::min(room, (c.len - sizeof r) / sizeof(qvt_aen_entry_t));
    auto *entries = reinterpret_cast<qvt_aen_entry_t *>(c.payload + sizeof r);
    r.aen_count = (uint32_t)drain_events(c.files_root(), c.fn().pci(), r.app_id, entries, room);
    return QVT_STATUS_OK;
}

const CommandRow kRows[] = {
    sized_row<AenFetchHead, aen_get>(QVT_IOCMD_AEN_GET, QVT_AEN_FETCH_BYTES(QVT_AEN_FETCH_MAX),
                                     kNeedsFn),
};

}  // namespace

extern const AreaRows aen_area = {kRows, sizeof kRows / sizeof kRows[0]};

}  // namespace qvtsim
