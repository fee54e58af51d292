#ifndef QVTSIM_SHARED_H
#define QVTSIM_SHARED_H

// A small file beside the state (.qvtsim/shared) that every process of a
// root maps: the state's generation (bumped by every change, so a process
// re-reads the state document only after a real change), the epoch of the
// SCSI device folders, the read counters of every function (advanced in
// place, so a read never rewrites the state) and the journal's buffer
// (sim_journal_buffer.h).

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "sim_views.h"

namespace qvtsim {

const size_t kMaxFunctions = 4096;
const size_t kCounterKinds = (size_t)kLastCounter + 1;
// Bytes of the shared file kept for the journal's buffer: its lines and
// their bookkeeping.
const size_t kJournalAreaBytes = (256u << 10) + 4096;

class SharedArea {
public:
    SharedArea() = default;
    ~SharedArea();
    SharedArea(const SharedArea &) = delete;
    SharedArea &operator=(const SharedArea &) = delete;

    // Maps the root's shared file, creating it when missing. False with
    // errno when it cannot.
    bool map(const std::string &root);
    bool mapped() const { return area_ != nullptr; }

    uint64_t generation() const;
    void bump_generation();
    // The journal buffer's bytes (zeros in a new file).
    void *journal_area();
    // Moves once the simulator changed the SCSI device folders after init.
    uint64_t tree_epoch() const;
    void bump_tree_epoch();

    // The reads of a counter so far, counting this one.
    uint64_t count_read(size_t fn, Counter k);
    // Starts a counter again from no reads.
    void reset(size_t fn, Counter k);
    // Every counter back to no reads (a fresh topology).
    void reset_all();

private:
    struct Area;
    Area *area_ = nullptr;
};

}  // namespace qvtsim

#endif
