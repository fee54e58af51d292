#include "AgtLibLifecycle.h"

#include <pthread.h>

#include <cassert>
#include <condition_variable>
#include <mutex>
#include <new>
#include <thread>

#include "AgtLibEventState.h"
#include "AgtLibInventory.h"
#include "AgtLibLog.h"

namespace {

// The lock's state. Made once and never destroyed: calls may still run while
// the process exits.
struct Lifecycle {
    std::mutex mutex;                 // guards the members below
    std::condition_variable changed;  // the holder left, or began to stop events
    std::thread::id holder;           // none while the lock is free
    bool stoppingEvents = false;      // the holder waits for the event thread
};

Lifecycle &lifecycle()
{
    static Lifecycle *state = new Lifecycle();
    return *state;
}

const char kInsideCall[] = "called inside a call of the library on the same thread";
const char kStoppingEvents[] = "called from an event callback while another call stops event "
                               "delivery and waits for that callback to return";

// Takes the lock for the calling thread, waiting for the holder to leave;
// null, or the reason it must not wait (the lock is not taken then).
const char *take()
{
    Lifecycle &l = lifecycle();
    const std::thread::id self = std::this_thread::get_id();
    std::unique_lock<std::mutex> hold(l.mutex);
    if (l.holder == self || agtEventRegistryHeld() || agtInventoryHeld())
        return kInsideCall;
    while (l.holder != std::thread::id()) {
        if (l.stoppingEvents && agtInEventCallback())
            return kStoppingEvents;
        l.changed.wait(hold);
    }
    l.holder = self;
    return nullptr;
}

void give()
{
    Lifecycle &l = lifecycle();
    {
        std::lock_guard<std::mutex> hold(l.mutex);
        assert(l.holder == std::this_thread::get_id());
        l.holder = std::thread::id();
        l.stoppingEvents = false;
    }
    l.changed.notify_all();
}

void markStoppingEvents(bool stopping)
{
    Lifecycle &l = lifecycle();
    {
        std::lock_guard<std::mutex> hold(l.mutex);
        assert(l.holder == std::this_thread::get_id());
        l.stoppingEvents = stopping;
    }
    l.changed.notify_all();
}

// Whether the fork in progress on this thread took the lock.
thread_local bool forkTookLifecycle = false;

// Before a fork: no start or end call and no registration change is half
// done in the copy. Where a call would be refused the fork goes on without
// the lifecycle lock: its holder then waits for this thread and changes
// nothing meanwhile.
void prepareFork()
{
    forkTookLifecycle = take() == nullptr;
    agtEventRegistryForkPrepare();
}

void parentAfterFork()
{
    agtEventRegistryForkParent();
    if (forkTookLifecycle)
        give();
}

// The child has the forking thread alone: every lock is made afresh, held
// only where this thread held it before the fork.
void childAfterFork()
{
    Lifecycle &l = lifecycle();
    new (&l.mutex) std::mutex();
    new (&l.changed) std::condition_variable();
    if (forkTookLifecycle || l.holder != std::this_thread::get_id()) {
        l.holder = std::thread::id();
        l.stoppingEvents = false;
    }
    agtEventRegistryForkChild();
    agtInventoryForkChild();
}

[[maybe_unused]] const int forkHandler =
    pthread_atfork(prepareFork, parentAfterFork, childAfterFork);

}  // namespace

AgtLifecycleHold::AgtLifecycleHold(const char *call) : refusal_(take())
{
    if (refusal_)
        AGT_LOG(AGT_LOG_ERROR, "%s refused: %s", call, refusal_);
}

AgtLifecycleHold::~AgtLifecycleHold()
{
    if (!refusal_)
        give();
}

AgtEventThreadStop::AgtEventThreadStop(const AgtLifecycleHold &hold)
{
    assert(!hold.refusal());
    (void)hold;
    markStoppingEvents(true);
}

AgtEventThreadStop::~AgtEventThreadStop()
{
    markStoppingEvents(false);
}
