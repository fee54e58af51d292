#include "AgtLibEventOutbox.h"

#include <cassert>
#include <memory>
#include <utility>
#include <vector>

#include "AgtLibEventState.h"

namespace {

// Per thread: the outboxes open, those of event callbacks among them, and
// the texts waiting for the outermost to end (made by the first, freed once
// handed over). Plain values only: a thread-local with a destructor would
// leave its exit record behind in a forked child, which has no such thread.
thread_local int openOutboxes = 0;
thread_local int openCallbacks = 0;
thread_local std::vector<std::string> *waiting = nullptr;

void deliver(const std::string &text)
{
    if (eventProcessingCallback *cb = agtGetEventProcessingCb())
        cb(text.c_str());
}

// Hands over what waits, oldest first. The daemon's callback may open and
// end outboxes of its own (a call into the library), which hand over their
// texts before it returns.
void deliverWaiting()
{
    while (waiting) {
        const std::unique_ptr<std::vector<std::string>> batch(waiting);
        waiting = nullptr;
        for (const std::string &text : *batch)
            deliver(text);
    }
}

}  // namespace

AgtEventOutbox::AgtEventOutbox(bool callback) : callback_(callback)
{
    ++openOutboxes;
    if (callback_)
        ++openCallbacks;
}

AgtEventOutbox::~AgtEventOutbox()
{
    assert(openOutboxes > 0);
    if (--openOutboxes == 0)
        deliverWaiting();
    if (callback_)
        --openCallbacks;
}

void agtEventOutboxPost(std::string text)
{
    if (openOutboxes == 0) {
        deliver(text);
        return;
    }
    if (!waiting)
        waiting = new std::vector<std::string>();
    waiting->push_back(std::move(text));
}

bool agtInEventCallback()
{
    return openCallbacks > 0;
}
