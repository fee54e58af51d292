// The lock of the start and end calls (init_hba_lib, free_hba_lib,
// register_for_events, unregister_for_events), and the library's fork
// handler.
//
// The calls run one at a time: a second one waits for the first to end. The
// lock is first in the library's lock order (then the event state's, then
// the inventory's). Requests never take it, so its holder may wait for them
// and for the event thread to end. Event callbacks hand their events to the
// daemon holding no lock of the library (AgtLibEventOutbox.h), so the
// daemon's callback may make these calls as well. A call never waits where
// the wait could not end; it is refused instead (logged, and answered as an
// error):
// - on a thread already inside a call of the library (come back through the
//   log callback): the holder may wait for what this thread holds;
// - in an event callback while the holder stops event delivery: the holder
//   waits for that callback to return.
//
// The fork handler, installed when the library is loaded, takes this lock
// and the event state's over a fork (as a call would, proceeding without the
// first where a call would be refused), and gives the child all three of the
// library's locks free, except what the forking thread itself held: a child
// of a threaded client can start the library.
#ifndef AGENT_LIB_AGTLIBLIFECYCLE_H
#define AGENT_LIB_AGTLIBLIFECYCLE_H

#include "AgtLibEventOutbox.h"

// Holds the lock for a scope, unless the call is refused. The events a call
// delivers (the replay of register_for_events) reach the daemon after the
// lock is released.
class AgtLifecycleHold {
public:
    // `call` names the call in the log line of a refusal.
    explicit AgtLifecycleHold(const char *call);
    ~AgtLifecycleHold();
    AgtLifecycleHold(const AgtLifecycleHold &) = delete;
    AgtLifecycleHold &operator=(const AgtLifecycleHold &) = delete;

    // Why the call was refused, or null when the lock is held. A refused call
    // does nothing and answers with this text.
    const char *refusal() const { return refusal_; }

private:
    AgtEventOutbox outbox_{false};  // first: ends after the lock is released
    const char *const refusal_;
};

// Marks, for its scope, that the holder of `hold` (which holds the lock)
// waits for the event thread to end; an event callback that asks for the
// lock meanwhile is refused.
class AgtEventThreadStop {
public:
    explicit AgtEventThreadStop(const AgtLifecycleHold &hold);
    ~AgtEventThreadStop();
    AgtEventThreadStop(const AgtEventThreadStop &) = delete;
    AgtEventThreadStop &operator=(const AgtEventThreadStop &) = delete;
};

#endif
