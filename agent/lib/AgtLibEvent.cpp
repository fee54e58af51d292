#include "AgtLibEvent.h"

#include <atomic>

namespace {
// Set on the daemon's start-up thread, read later by the event thread.
std::atomic<eventProcessingCallback *> eventCb{nullptr};
}  // namespace

extern "C" void registerEventProcessingCb(eventProcessingCallback *cb)
{
    eventCb.store(cb, std::memory_order_release);
}

eventProcessingCallback *agtGetEventProcessingCb()
{
    return eventCb.load(std::memory_order_acquire);
}

int hba_registerForEvents(bool /*dropOldEvents*/)
{
    return 0;
}

void hba_deRegisterEvents() {}
