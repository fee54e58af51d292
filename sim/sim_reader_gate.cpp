// A readers-writer lock with per-thread reader counters.
#include "sim_reader_gate.h"

#include <cassert>
#include <cstdlib>
#include <thread>

namespace qvtsim {

namespace {

// The counter this thread reads through, the same for every gate.
size_t thread_slot(size_t slots)
{
    static std::atomic<size_t> threads{0};
    static thread_local const size_t slot = threads.fetch_add(1, std::memory_order_relaxed);
    return slot % slots;
}

// The gates this thread holds a read of, and how many times.
struct Held {
    const ReaderGate *gate;
    unsigned depth;
};
thread_local Held t_held[ReaderGate::kHeldGates];

Held *held_of(const ReaderGate *gate)
{
    for (Held &h : t_held)
        if (h.gate == gate)
            return &h;
    return nullptr;
}

}  // namespace

void ReaderGate::lock_shared()
{
    if (Held *h = held_of(this)) {
        h->depth++;  // already counted: a writer waits for the outer read
        return;
    }
    Held *free = held_of(nullptr);
    if (!free)
        abort();  // more gates read at once than kHeldGates
    Slot &s = slots_[thread_slot(kSlots)];
    for (;;) {
        s.readers.fetch_add(1);
        if (!writing_.load())
            break;
        s.readers.fetch_sub(1);
        std::lock_guard<std::mutex> wait(writers_);  // until the writer is done
    }
    *free = Held{this, 1};
}

void ReaderGate::unlock_shared()
{
    Held *h = held_of(this);
    assert(h && h->depth > 0);
    if (--h->depth)
        return;
    h->gate = nullptr;
    slots_[thread_slot(kSlots)].readers.fetch_sub(1, std::memory_order_release);
}

void ReaderGate::lock()
{
    writers_.lock();
    writing_.store(true);
    for (Slot &s : slots_)
        while (s.readers.load() != 0)
            std::this_thread::yield();
}

void ReaderGate::unlock()
{
    writing_.store(false);
    writers_.unlock();
}

}  // namespace qvtsim
