// Lines from many threads through one writer, without making the threads
// queue on it. A thread that finds nobody writing writes its line at once, in
// its own call, as a plain mutex would let it. A thread that finds another
// thread writing leaves its line to that writer and goes on: the writer
// writes every line handed to it before it stops. So a busy writer does not
// turn into a chain of sleeping and waking threads, one per line, and the
// order of the lines is the order in which they were handed in.
//
// Invariants:
// - Every submitted item is delivered exactly once, in submission order,
//   by the thread that holds the writer's role (busy_).
// - No item stays behind once every submit() has returned: a writer only
//   gives up its role when the list is empty, or by handing the role itself
//   (busy_ stays set) to a thread that waits in submit().
// - At most maxPending items wait, plus one per submitting thread: beyond
//   that a submitter waits until the writer has caught up with half of them.
// - A writer writes at most holderTurn items of others while threads wait in
//   submit(); then one of those takes over, so no caller writes for ever.
#ifndef LINE_COMBINER_H
#define LINE_COMBINER_H

#include <atomic>
#include <cassert>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <utility>

template <typename Item>
class LineCombiner {
public:
    // deliver writes one item; it must not throw. It is only ever called by
    // one thread at a time.
    explicit LineCombiner(std::function<void(Item &)> deliver, size_t maxPending = 1024,
                          size_t holderTurn = 256)
        : deliver_(std::move(deliver)), maxPending_(maxPending), holderTurn_(holderTurn)
    {
        assert(maxPending_ >= 2 && holderTurn_ >= 1);
    }

    // Only when no thread submits any more: delivers what is left.
    ~LineCombiner()
    {
        Node *list = reversed(head_.exchange(nullptr));
        while (list != nullptr)
            list = deliverAndFree(list);
    }

    LineCombiner(const LineCombiner &) = delete;
    LineCombiner &operator=(const LineCombiner &) = delete;

    // Hands item in. It is delivered before this call returns when no other
    // thread is delivering; otherwise the delivering thread delivers it.
    void submit(Item item)
    {
        Node *node = new Node{std::move(item), head_.load(std::memory_order_relaxed)};
        while (!head_.compare_exchange_weak(node->next, node)) {
        }
        const size_t pending = pending_.fetch_add(1) + 1;
        if (!busy_.exchange(true)) {
            write();
            return;
        }
        if (pending <= maxPending_)
            return;
        waitForWriter();
    }

    // How many items wait to be delivered (a figure for tests and checks).
    size_t pending() const { return pending_.load(); }

private:
    struct Node {
        Item item;
        Node *next;
    };

    static Node *reversed(Node *list)
    {
        Node *out = nullptr;
        while (list != nullptr) {
            Node *next = list->next;
            list->next = out;
            out = list;
            list = next;
        }
        return out;
    }

    // Delivers the head of list, frees it and returns the rest.
    Node *deliverAndFree(Node *list)
    {
        Node *next = list->next;
        deliver_(list->item);
        delete list;
        pending_.fetch_sub(1);
        return next;
    }

    // The writer's loop; called holding busy_. Returns having released busy_
    // over an empty list, or having handed it to a waiting submitter.
    void write()
    {
        size_t written = 0;
        for (;;) {
            Node *list = head_.exchange(nullptr);
            if (list == nullptr) {
                busy_.store(false);
                // A submitter that found busy_ set before the store left its
                // item to this writer: look once more.
                if (head_.load() == nullptr || busy_.exchange(true))
                    return;
                continue;
            }
            for (list = reversed(list); list != nullptr; ++written) {
                list = deliverAndFree(list);
                if (waiters_.load() > 0 && pending_.load() <= maxPending_ / 2)
                    wakeWaiters();
            }
            if (written >= holderTurn_ && handOver())
                return;
        }
    }

    // Gives the writer's role, busy_ still set, to a thread waiting in
    // submit(). False when no thread waits.
    bool handOver()
    {
        std::lock_guard<std::mutex> lock(waitMutex_);
        if (waiters_.load() == 0 || handOver_)
            return false;
        handOver_ = true;
        wake_.notify_all();
        return true;
    }

    void wakeWaiters()
    {
        std::lock_guard<std::mutex> lock(waitMutex_);
        wake_.notify_all();
    }

    // A submitter beyond maxPending: waits until the writer has caught up, or
    // until it is handed the writer's role, and then writes.
    void waitForWriter()
    {
        std::unique_lock<std::mutex> lock(waitMutex_);
        waiters_.fetch_add(1);
        wake_.wait(lock, [this] { return handOver_ || pending_.load() <= maxPending_ / 2; });
        waiters_.fetch_sub(1);
        if (!handOver_)
            return;
        handOver_ = false;
        lock.unlock();
        write();
    }

    const std::function<void(Item &)> deliver_;
    const size_t maxPending_;
    const size_t holderTurn_;
    std::atomic<Node *> head_{nullptr};  // newest first
    std::atomic<size_t> pending_{0};
    std::atomic<bool> busy_{false};  // a thread holds the writer's role
    std::atomic<size_t> waiters_{0};
    std::mutex waitMutex_;
    std::condition_variable wake_;
    bool handOver_ = false;  // under waitMutex_: the role waits for a waiter
};

#endif  // LINE_COMBINER_H
