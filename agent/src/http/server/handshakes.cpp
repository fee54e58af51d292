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

// The connections of one peer waiting for their step, oldest first, and the peer's place in
// its turn.
struct AddressQueue {
    TConn *head = nullptr;
    TConn *tail = nullptr;
    AddressQueue *prev = nullptr;  // neighbours in the turn of peers with work
    AddressQueue *next = nullptr;
    TPeerKey key;
};

typedef Links<AddressQueue, &AddressQueue::prev, &AddressQueue::next> TurnLinks;
typedef Links<TConn, &TConn::poolprev, &TConn::poolnext> PoolLinks;

// Peers with steps waiting, served one step each in turn.
struct Turn {
    std::unordered_map<TPeerKey, AddressQueue, TPeerKeyHash> queues;
    AddressQueue *first = nullptr;  // the peer served next, and the last
    AddressQueue *last = nullptr;

    void add(TConn *conn);
    // Takes conn off its peer's queue; a peer left without work leaves the turn and is
    // forgotten.
    void remove(TConn *conn);
    // The next step: the oldest of the peer whose turn it is, which goes to the end of the turn.
    TConn *take();
};

void Turn::add(TConn *conn)
{
    TPeerKey key = PeerKeyOf(conn->peerip);
    AddressQueue &queue = queues[key];
    if (!queue.head) {
        queue.key = key;
        TurnLinks::append(first, last, &queue);
    }
    PoolLinks::append(queue.head, queue.tail, conn);
}

void Turn::remove(TConn *conn)
{
    AddressQueue *queue = &queues[PeerKeyOf(conn->peerip)];
    PoolLinks::remove(queue->head, queue->tail, conn);
    if (!queue->head) {
        TurnLinks::remove(first, last, queue);
        queues.erase(queue->key);
    }
}

TConn *Turn::take()
{
    AddressQueue *queue = first;
    if (!queue)
        return nullptr;
    TConn *conn = queue->head;
    bool more = conn->poolnext != nullptr;
    if (more && queue->next) {
        TurnLinks::remove(first, last, queue);
        TurnLinks::append(first, last, queue);
    }
    remove(conn);  // forgets queue when it was its last
    return conn;
}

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

// A handshake under way (its session made by an earlier step) takes its next step before any
// first one: its costly part is done, so a flood of new handshakes from many peers delays it
// by the steps already running only. Each first step is followed by one or two such steps at
// most, and only once the peer has answered it, so first steps keep their share of the threads.
struct THandshakes {
    std::mutex mutex;
    std::condition_variable work;
    Turn opening;    // first steps
    Turn finishing;  // steps of handshakes under way
    TConn *finishedHead = nullptr;
    TConn *finishedTail = nullptr;
    bool stopping = false;
    void (*wake)(void *);
    void *context;
    std::vector<std::thread> threads;

    void run();
    Turn &turnOf(const TConn *conn) { return conn->socket.ssl ? finishing : opening; }
};

void THandshakes::run()
{
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        work.wait(lock, [this] { return stopping || finishing.first || opening.first; });
        if (stopping)
            return;
        TConn *conn = finishing.first ? finishing.take() : opening.take();
        conn->poolstate = pool_running;
        lock.unlock();
        conn->stepdone = SocketSecureStep(&conn->socket, &conn->stepwait);
        lock.lock();
        conn->poolstate = pool_finished;
        bool wasEmpty = !finishedHead;
        PoolLinks::append(finishedHead, finishedTail, conn);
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
    pool->turnOf(conn).add(conn);
    conn->poolstate = pool_queued;
    conn->poolcancel = FALSE;
    pool->work.notify_one();
}

boolean HandshakesCancel(THandshakes *pool, TConn *conn)
{
    std::lock_guard<std::mutex> lock(pool->mutex);
    if (conn->poolstate == pool_running) {
        conn->poolcancel = TRUE;
        return FALSE;
    }
    if (conn->poolstate == pool_queued)
        pool->turnOf(conn).remove(conn);
    else if (conn->poolstate == pool_finished)
        PoolLinks::remove(pool->finishedHead, pool->finishedTail, conn);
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
