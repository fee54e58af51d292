#include "handshakes.h"
#include "links.h"
#include "peer_key.h"

#include <cassert>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <sched.h>
#include <thread>
#include <unordered_map>
#include <vector>

namespace {

const uint32 kMinThreads = 2;

enum PoolState : uint32 {
    pool_none = 0,
    pool_queued = 1,
    pool_running = 2,
    pool_finished = 3
};

// The connections of one peer address waiting for their step, oldest first, and the
// address's place in the turn.
struct AddressQueue {
    TConn *head = nullptr;
    TConn *tail = nullptr;
    AddressQueue *prev = nullptr;  // neighbours in the turn of addresses with work
    AddressQueue *next = nullptr;
    TPeerKey key;
};

typedef Links<AddressQueue, &AddressQueue::prev, &AddressQueue::next> TurnLinks;
typedef Links<TConn, &TConn::poolprev, &TConn::poolnext> PoolLinks;

uint32 threadCount()
{
    cpu_set_t cores;
    uint32 count = 0;
    if (sched_getaffinity(0, sizeof(cores), &cores) == 0)
        count = uint32(CPU_COUNT(&cores));
    if (count == 0)
        count = std::thread::hardware_concurrency();
    return count < kMinThreads ? kMinThreads : count;
}

}  // namespace

struct THandshakes {
    std::mutex mutex;
    std::condition_variable work;
    std::unordered_map<TPeerKey, AddressQueue, TPeerKeyHash> queues;
    AddressQueue *first = nullptr;  // the turn: the address served next, and the last
    AddressQueue *last = nullptr;
    TConn *finishedHead = nullptr;
    TConn *finishedTail = nullptr;
    bool stopping = false;
    void (*wake)(void *);
    void *context;
    std::vector<std::thread> threads;

    void run();
    void joinTurn(AddressQueue *queue);
    void leaveTurn(AddressQueue *queue);
    void unlink(AddressQueue *queue, TConn *conn);
};

void THandshakes::joinTurn(AddressQueue *queue)
{
    TurnLinks::append(first, last, queue);
}

void THandshakes::leaveTurn(AddressQueue *queue)
{
    TurnLinks::remove(first, last, queue);
}

// Takes conn off its address's queue; an address left without work leaves the turn and is
// forgotten.
void THandshakes::unlink(AddressQueue *queue, TConn *conn)
{
    PoolLinks::remove(queue->head, queue->tail, conn);
    if (!queue->head) {
        leaveTurn(queue);
        queues.erase(queue->key);
    }
}

void THandshakes::run()
{
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        work.wait(lock, [this] { return stopping || first; });
        if (stopping)
            return;
        // One step of the address whose turn it is; it goes to the end of the turn.
        AddressQueue *queue = first;
        TConn *conn = queue->head;
        unlink(queue, conn);  // may forget queue
        if (first == queue && queue->next) {
            leaveTurn(queue);
            joinTurn(queue);
        }
        conn->poolstate = pool_running;
        lock.unlock();
        conn->stepdone = SocketSecureStep(&conn->socket, &conn->stepwait);
        lock.lock();
        conn->poolstate = pool_finished;
        conn->poolnext = nullptr;
        bool wasEmpty = !finishedHead;
        if (finishedTail)
            finishedTail->poolnext = conn;
        else
            finishedHead = conn;
        finishedTail = conn;
        if (wasEmpty) {
            lock.unlock();
            wake(context);
            lock.lock();
        }
    }
}

THandshakes *HandshakesCreate(void (*wake)(void *), void *context)
{
    THandshakes *pool = new THandshakes;
    pool->wake = wake;
    pool->context = context;
    uint32 count = threadCount();
    for (uint32 i = 0; i < count; i++) {
        try {
            pool->threads.emplace_back([pool] { pool->run(); });
        } catch (const std::exception &) {
            break;  // fewer threads serve as well, only more slowly
        }
    }
    if (pool->threads.empty()) {
        delete pool;
        return nullptr;
    }
    return pool;
}

void HandshakesSubmit(THandshakes *pool, TConn *conn)
{
    std::lock_guard<std::mutex> lock(pool->mutex);
    assert(conn->poolstate == pool_none);
    TPeerKey key = PeerKeyOf(conn->peerip);
    AddressQueue &queue = pool->queues[key];
    if (!queue.head) {
        queue.key = key;
        pool->joinTurn(&queue);
    }
    PoolLinks::append(queue.head, queue.tail, conn);
    conn->poolstate = pool_queued;
    conn->poolcancel = FALSE;
    pool->work.notify_one();
}

boolean HandshakesCancel(THandshakes *pool, TConn *conn)
{
    std::lock_guard<std::mutex> lock(pool->mutex);
    if (conn->poolstate != pool_queued) {
        conn->poolcancel = TRUE;
        return FALSE;
    }
    pool->unlink(&pool->queues[PeerKeyOf(conn->peerip)], conn);
    conn->poolstate = pool_none;
    return TRUE;
}

TConn *HandshakesTakeFinished(THandshakes *pool)
{
    std::lock_guard<std::mutex> lock(pool->mutex);
    TConn *finished = pool->finishedHead;
    pool->finishedHead = pool->finishedTail = nullptr;
    for (TConn *conn = finished; conn; conn = conn->poolnext)
        conn->poolstate = pool_none;
    return finished;
}

TConn *HandshakesFree(THandshakes *pool)
{
    {
        std::lock_guard<std::mutex> lock(pool->mutex);
        pool->stopping = true;
    }
    pool->work.notify_all();
    for (std::thread &thread : pool->threads)
        thread.join();
    TConn *finished = HandshakesTakeFinished(pool);
    delete pool;
    return finished;
}
