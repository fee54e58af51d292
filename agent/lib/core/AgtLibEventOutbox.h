// Event texts on their way to the daemon's event callback. They are handed
// over only once the thread holds none of the library's locks: the daemon's
// callback may call the library again, its start and end calls included
// (free_hba_lib, init_hba_lib), and those wait for the very locks an event
// callback or a replay holds.
#ifndef AGENT_LIB_AGTLIBEVENTOUTBOX_H
#define AGENT_LIB_AGTLIBEVENTOUTBOX_H

#include <string>

// A scope in which the thread may hold library locks. Texts posted while one
// is open on the thread wait; when the outermost one ends they go to the
// daemon's event callback in the order posted, on this thread. Declared as
// the first member of an object that also holds locks, it ends after them.
// `callback` marks the scope of an event callback: the thread may then be the
// access library's event thread, for which a stop of event delivery waits.
class AgtEventOutbox {
public:
    explicit AgtEventOutbox(bool callback);
    ~AgtEventOutbox();
    AgtEventOutbox(const AgtEventOutbox &) = delete;
    AgtEventOutbox &operator=(const AgtEventOutbox &) = delete;

private:
    const bool callback_;
};

// Hands `text` to the daemon's event callback, if one is registered: now, or
// when the thread's outermost outbox ends.
void agtEventOutboxPost(std::string text);

// True while the thread runs an event callback of the library, the handing
// over of its texts included.
bool agtInEventCallback();

#endif
