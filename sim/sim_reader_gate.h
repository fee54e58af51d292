#ifndef QVTSIM_READER_GATE_H
#define QVTSIM_READER_GATE_H

// A readers-writer lock whose readers share no cache line: each thread
// counts itself in one of a few padded counters (picked once per thread), so
// that threads reading at once on different cores do not pass one lock word
// between them as a shared mutex's readers do. A writer closes the gate and
// waits for the counters to drain; readers that find it closed wait for the
// writer. Writers go first; a thread may take a read it already holds again
// (up to kHeldGates gates at once).
//
// Meets the SharedMutex requirements used by std::shared_lock and
// std::unique_lock.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

namespace qvtsim {

class ReaderGate {
public:
    static const size_t kHeldGates = 8;  // gates one thread may read at once

    void lock_shared();
    void unlock_shared();
    void lock();
    void unlock();

private:
    static const size_t kSlots = 16;
    struct alignas(64) Slot {
        std::atomic<uint32_t> readers{0};
    };
    Slot slots_[kSlots];
    alignas(64) std::atomic<bool> writing_{false};
    std::mutex writers_;  // held by the writer; readers wait on it
};

}  // namespace qvtsim

#endif
