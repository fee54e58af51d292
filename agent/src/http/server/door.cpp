#include "door.h"

#include "crowds.h"
#include "handshakes.h"
#include "links.h"
#include "outgoing.h"
#include "report.h"
#include "server.h"
#include "session.h"
#include "trace.h"

#include <cassert>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <malloc.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <new>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const int kEventsPerRound = 64;
// Connections accepted in one go: as many as the events served in one. Under a flood of new
// connections that the room closes again to make room (their peers reconnect at once), a round
// that took in more would delay every waiting connection's next step, the console's too.
const uint32 kAcceptsPerRound = kEventsPerRound;
// How long accepting pauses after the process ran out of memory, or of descriptors with none
// to take back.
const uint64 kAcceptPauseMs = 100;
// Descriptors kept for what the process opens besides the room's connections: each request
// slot's (the file it serves, an upload, the password file and its rewrite, the agent
// library's device nodes and pipes during a call) ...
const uint64 kDescriptorsPerSlot = 8;
// ... and the rest (the logs, whose rotation opens the next file, the agent library's event
// thread, the syslog socket).
const uint64 kDescriptorsKept = 64;
// Descriptors assumed open when they cannot be counted.
const uint64 kDescriptorsOpenGuess = 64;
// Descriptors of the room at least, however low the limit.
const uint64 kMinDescriptors = 16;
// Descriptors a waiting connection holds at most: its socket, and the file its answer sends.
const uint64 kDescriptorsPerConnection = 2;
// A failed accept is printed at most this often (it is counted in the report all the same).
const uint64 kAcceptNoticeGapMs = REPORT_DEFAULT_PERIOD_MS;
// Once the room has held this many connections, the memory they held is handed back to the
// system each time it has shrunk to a quarter, until it is empty: the allocator would keep it.
const uint32 kTrimAfterPeak = 128;

// A list of connections through their prev and next fields, in the order they were appended.
struct ConnList {
    TConn *head = nullptr;
    TConn *tail = nullptr;
    uint32 size = 0;
};

typedef Links<TConn, &TConn::prev, &TConn::next> RoomLinks;

void listAppend(ConnList *list, TConn *conn)
{
    RoomLinks::append(list->head, list->tail, conn);
    list->size++;
}

void listRemove(ConnList *list, TConn *conn)
{
    RoomLinks::remove(list->head, list->tail, conn);
    list->size--;
}

boolean isWaitingState(TConnState state)
{
    return state == conn_handshake || state == conn_shaking || state == conn_head ||
           state == conn_body || state == conn_sending || state == conn_linger;
}

// Frees a connection record whose socket is closed, with the head it may still hold and what
// it owns besides (an answer not sent is logged with the bytes that went out).
void freeConn(TConn *conn)
{
    if (conn->request) {
        RequestFree(conn->request);
        delete conn->request;
    }
    ConnRelease(conn);
    delete conn;
}

}  // namespace

struct TDoor {
    TServer *srv;
    int epoll;
    int wake;                 // eventfd: connections given back, handshake steps ended, stopping
    uint32 capacity;          // waiting and ready connections at most
    uint64 descriptors;       // descriptors the waiting and ready connections may hold at most
    uint64 held;              // descriptors the waiting connections were counted for (held)
    TCrowds *crowds;          // the waiting connections by peer
    uint64 timeoutMs;         // the server's timeout
    uint64 acceptResumeAt;    // 0, or when accepting resumes after a pause
    uint64 acceptNoticeAt;    // when a failed accept may be printed again
    uint64 reportDue;         // 0, or when the report of failures is due (report.h)
    uint32 peak;              // most connections waiting since the memory was last handed back
    boolean shrinking;        // the room held kTrimAfterPeak once and has not been empty since
    THandshakes *handshakes;  // the TLS handshake threads (a secure server only)
    // Connections in a waiting state, in the order they entered it (a connection sending an
    // answer: since it last made progress). All share one timeout, so this is also the order
    // of their deadlines.
    ConnList waiting;
    ConnList closed;  // closed this round; freed when the round ends (events may still name them)
    char listenTag;   // epoll tags of the listening socket and the wake event
    char wakeTag;
    char scratch[CONN_BUFFER_SIZE];  // bytes dropped by lingering

    // Shared with the request slots, under mutex.
    pthread_mutex_t mutex;
    pthread_cond_t readycond;
    ConnList ready;     // complete requests, in the order they completed
    ConnList returned;  // given back by the slots, not yet taken in
    boolean closing;
};

namespace {

uint64 deadlineOf(const TDoor *door, const TConn *conn)
{
    return conn->since + door->timeoutMs;
}

// Sets the epoll interest of a waiting connection (0 removes it). FALSE when epoll refuses.
boolean watch(TDoor *door, TConn *conn, uint32 events)
{
    if (conn->events == events)
        return TRUE;
    struct epoll_event event;
    memset(&event, 0, sizeof(event));
    event.events = events;
    event.data.ptr = conn;
    int op = events == 0 ? EPOLL_CTL_DEL : conn->events == 0 ? EPOLL_CTL_ADD : EPOLL_CTL_MOD;
    if (epoll_ctl(door->epoll, op, conn->socket.socket, &event) != 0 && events != 0)
        return FALSE;
    conn->events = events;
    return TRUE;
}

uint32 eventsFor(uint32 wait)
{
    return wait == 2 ? EPOLLOUT : EPOLLIN;
}

// The connection starts to wait: on the waiting list, in its peer's crowd, its descriptors
// counted.
void joinWaiting(TDoor *door, TConn *conn)
{
    listAppend(&door->waiting, conn);
    CrowdsJoin(door->crowds, conn);
    conn->held = ConnDescriptors(conn);
    door->held += conn->held;
}

void leaveWaiting(TDoor *door, TConn *conn)
{
    listRemove(&door->waiting, conn);
    CrowdsLeave(door->crowds, conn);
    assert(door->held >= conn->held);
    door->held -= conn->held;
    conn->held = 0;
}

// Closes a connection of the room (waiting, or ready and already off its queue) without an
// answer and without waiting. One whose handshake step runs on a handshake thread leaves the
// room's lists now and is closed when the step ends.
void closeConn(TDoor *door, TConn *conn)
{
    if (conn->state == conn_closed)
        return;
    if (conn->state == conn_shaking && !HandshakesCancel(door->handshakes, conn)) {
        leaveWaiting(door, conn);
        conn->state = conn_serving;  // off every list of the room until the step ends
        return;
    }
    watch(door, conn, 0);
    if (isWaitingState(conn->state))
        leaveWaiting(door, conn);
    // An answer given up counts what its reader took (asked of the socket while it is open),
    // and is reset: its unsent bytes would wait for a reader that takes none.
    if (conn->out) {
        OutgoingEnd(conn);
        SocketAbort(&conn->socket);
    } else
        SocketCloseNow(&conn->socket);
    conn->state = conn_closed;
    listAppend(&door->closed, conn);
}

// TRUE when the room holds more connections, or descriptors, than it may. A ready connection
// holds its socket only.
boolean overFull(TDoor *door)
{
    pthread_mutex_lock(&door->mutex);
    uint64 ready = door->ready.size;
    pthread_mutex_unlock(&door->mutex);
    return door->waiting.size + ready > door->capacity || door->held + ready > door->descriptors;
}

// Keeps the room within its bounds at the expense of the peers that hold the most: the oldest
// connection of the largest crowd is closed first, never spared (the one that just came in)
// nor a complete request waiting for a slot. Only a room full of complete requests turns spared
// away.
void makeRoom(TDoor *door, TConn *spared)
{
    while (overFull(door)) {
        TConn *victim = CrowdsVictim(door->crowds, spared);
        closeConn(door, victim ? victim : spared);
        if (!victim)
            return;
    }
}

// A connection not on the waiting list starts to wait in the given state, with a full timeout
// before it, unless the room has no place for it (it is closed then). Its epoll interest is
// set by whatever moves it on next.
void enterWaiting(TDoor *door, TConn *conn, TConnState state)
{
    conn->state = state;
    conn->since = ClockMilliseconds();
    assert(!door->waiting.tail || door->waiting.tail->since <= conn->since);
    joinWaiting(door, conn);
    makeRoom(door, conn);
}

// A waiting connection starts over in the given state, with a full timeout before it.
void rewait(TDoor *door, TConn *conn, TConnState state)
{
    leaveWaiting(door, conn);
    enterWaiting(door, conn, state);
}

// The request is complete: off to the ready queue for a slot.
void makeReady(TDoor *door, TConn *conn)
{
    watch(door, conn, 0);
    leaveWaiting(door, conn);
    conn->state = conn_ready;
    conn->since = ClockMilliseconds();
    pthread_mutex_lock(&door->mutex);
    listAppend(&door->ready, conn);
    pthread_cond_signal(&door->readycond);
    pthread_mutex_unlock(&door->mutex);
}

void advance(TDoor *door, TConn *conn);

// Waits, or closes when the readiness asked for cannot be watched or nothing more can come.
void waitFor(TDoor *door, TConn *conn, uint32 wait)
{
    if (conn->state == conn_closed)
        return;  // the room had no place for it
    if (wait == 0 || !watch(door, conn, eventsFor(wait)))
        closeConn(door, conn);
}

void readHead(TDoor *door, TConn *conn)
{
    uint32 wait;
    ConnReadNow(conn, &wait);
    conn->request = RequestParseBuffered(conn);
    if (!conn->request) {
        waitFor(door, conn, wait);  // wait 0: the peer left, or failed, before its head ended
    } else if (conn->request->status == 0 && ConnBodyAwaited(conn)) {
        // The body gets its own timeout, counted from the end of the head.
        rewait(door, conn, conn_body);
        advance(door, conn);
    } else {
        makeReady(door, conn);
    }
}

// Sends what the socket takes of the connection's answer. Each time its reader is seen to have
// taken more, it gets another timeout; a reader below the answer's minimum rate is given up.
void sendOn(TDoor *door, TConn *conn)
{
    uint32 wait;
    if (!OutgoingSendNow(conn, &wait, OUTGOING_TURN_BYTES)) {
        uint64 now = ClockMilliseconds();
        boolean progressed = OutgoingReaderProgressed(conn);
        if (wait == 0 || !OutgoingOnTime(conn, now)) {
            closeConn(door, conn);
            return;
        }
        if (progressed)
            rewait(door, conn, conn_sending);
        waitFor(door, conn, wait);
        return;
    }
    TConnState after = conn->out->after;
    OutgoingEnd(conn);  // its access-log line
    if (after == conn_head) {
        ConnReadInit(conn);
        rewait(door, conn, conn_head);
    } else if (after == conn_body) {
        conn->writestart = 0;  // "100 Continue" is no part of the answer
        rewait(door, conn, conn_body);
    } else if (ConnClosing(conn, FALSE) == conn_linger) {
        rewait(door, conn, conn_linger);
    } else {
        closeConn(door, conn);
        return;
    }
    // A pipelined request, or what TLS holds, raises no event: look at once.
    advance(door, conn);
}

// Takes in the announced body of the request parsed into the connection; a client that waits
// for "100 Continue" is sent it first.
void readBody(TDoor *door, TConn *conn)
{
    if (conn->expectcontinue) {
        conn->expectcontinue = FALSE;
        OutgoingAdd(conn, CONN_CONTINUE, sizeof(CONN_CONTINUE) - 1, -1, 0, 0);
        conn->out->after = conn_body;
        conn->state = conn_sending;  // in its place: the body's deadline holds
        sendOn(door, conn);
        return;
    }
    uint32 wait;
    if (ConnReadBodyNow(conn, &wait))
        makeReady(door, conn);
    else
        waitFor(door, conn, wait);
}

// Reads and drops what the peer of a closing connection still sends, until it closes or the
// bound is reached.
void linger(TDoor *door, TConn *conn)
{
    for (;;) {
        uint32 wait;
        int got = SocketReadNow(&conn->socket, door->scratch, sizeof(door->scratch), &wait);
        if (got <= 0) {
            waitFor(door, conn, wait);
            return;
        }
        conn->lingered += uint64(got);
        if (conn->lingered >= CONN_LINGER_BYTES) {
            closeConn(door, conn);
            return;
        }
    }
}

// Moves a waiting connection on as far as its socket allows.
void advance(TDoor *door, TConn *conn)
{
    switch (conn->state) {
    case conn_handshake:
        if (!conn->socket.ssl) {
            // No TLS session (tens of KiB) before the first record of the peer's hello is
            // whole: a peer that sends a byte and waits costs the room its record only. Each
            // new byte raises an event (edge-triggered), bytes already there none.
            int arrived = SocketSecureReady(&conn->socket);
            if (arrived < 0 || (arrived == 0 && !watch(door, conn, EPOLLIN | EPOLLET)))
                closeConn(door, conn);
            if (arrived <= 0)
                break;
        }
        // Its bytes are there: the next step goes to the handshake threads.
        watch(door, conn, 0);
        conn->state = conn_shaking;
        HandshakesSubmit(door->handshakes, conn);
        break;
    case conn_head:
        readHead(door, conn);
        break;
    case conn_body:
        readBody(door, conn);
        break;
    case conn_sending:
        sendOn(door, conn);
        break;
    case conn_linger:
        linger(door, conn);
        break;
    default:
        break;  // with a handshake thread, in a slot's hands, or closed this round
    }
}

// Takes back the connections whose handshake step has ended.
void takeHandshakes(TDoor *door)
{
    if (!door->handshakes)
        return;
    for (TConn *conn = HandshakesTakeFinished(door->handshakes); conn;) {
        TConn *next = conn->poolnext;
        conn->poolnext = nullptr;
        if (conn->state == conn_closed) {
            // closed meanwhile, to make room for one taken before it
        } else if (conn->poolcancel) {
            closeConn(door, conn);  // given up while its step ran
        } else if (conn->stepdone) {
            // The head gets its own timeout, counted from the end of the handshake.
            rewait(door, conn, conn_head);
            advance(door, conn);
        } else {
            conn->state = conn_handshake;
            waitFor(door, conn, conn->stepwait);
        }
        conn = next;
    }
}

boolean addTag(TDoor *door, int fd, char *tag)
{
    struct epoll_event event;
    memset(&event, 0, sizeof(event));
    event.events = EPOLLIN;
    event.data.ptr = tag;
    return epoll_ctl(door->epoll, EPOLL_CTL_ADD, fd, &event) == 0;
}

void pauseAccepting(TDoor *door, uint64 now)
{
    door->acceptResumeAt = now + kAcceptPauseMs;
    epoll_ctl(door->epoll, EPOLL_CTL_DEL, door->srv->listensock.socket, nullptr);
}

void resumeAccepting(TDoor *door, uint64 now)
{
    if (door->acceptResumeAt == 0 || now < door->acceptResumeAt)
        return;
    door->acceptResumeAt = 0;
    addTag(door, door->srv->listensock.socket, &door->listenTag);
}

// A failed accept: counted, and printed unless one was printed a moment ago (a peer can make
// accepts fail again and again).
void acceptFailed(TDoor *door, int error)
{
    ReportCount(report_accept);
    uint64 now = ClockMilliseconds();
    if (now >= door->acceptNoticeAt) {
        TraceMsg("Socket Error=%d\n", error);
        door->acceptNoticeAt = now + kAcceptNoticeGapMs;
    }
}

// TRUE when a connection waits in the listening socket's queue.
boolean connectionWaits(int listener)
{
    struct pollfd queue = {listener, POLLIN, 0};
    return poll(&queue, 1, 0) > 0 && (queue.revents & POLLIN);
}

void acceptWaiting(TDoor *door)
{
    TServer *srv = door->srv;
    for (uint32 i = 0; i < kAcceptsPerRound && !srv->stopping; i++) {
        TSocket accepted;
        TIPAddr peer;
        if (!SocketAccept(&srv->listensock, &accepted, &peer)) {
            int error = SocketError();
            boolean outOfDescriptors = error == EMFILE || error == ENFILE;
            // Out of descriptors, accept fails whether a connection waits or not.
            if (error == EAGAIN || error == EWOULDBLOCK || srv->stopping ||
                (outOfDescriptors && !connectionWaits(srv->listensock.socket)))
                return;
            acceptFailed(door, error);
            // Out of descriptors (something else took those kept aside): the peer that holds
            // the most connections gives one back, and accepting goes on.
            TConn *victim = outOfDescriptors ? CrowdsVictim(door->crowds, nullptr) : nullptr;
            if (victim) {
                closeConn(door, victim);
                continue;
            }
            // Errors of one aborted connection are passed over; out of memory, or of
            // descriptors with none to take back, accepting again at once would only spin.
            if (error != ECONNABORTED && error != EPROTO && error != EINTR) {
                pauseAccepting(door, ClockMilliseconds());
                return;
            }
            continue;
        }
        TConn *conn = new (std::nothrow) TConn;
        if (!conn) {
            SocketCloseNow(&accepted);
            continue;
        }
        ConnInit(conn, srv, &accepted, &peer);
        // With the accept deferred, its first bytes are usually there already.
        enterWaiting(door, conn, srv->secure ? conn_handshake : conn_head);
        advance(door, conn);
    }
}

// Takes in the connections the request slots gave back.
void takeReturned(TDoor *door)
{
    pthread_mutex_lock(&door->mutex);
    ConnList returned = door->returned;
    door->returned = ConnList();
    pthread_mutex_unlock(&door->mutex);
    while (TConn *conn = returned.head) {
        listRemove(&returned, conn);
        enterWaiting(door, conn, conn->state);
        // Bytes of a pipelined request, or held by TLS, raise no event: look at once.
        advance(door, conn);
    }
}

void drainWake(TDoor *door)
{
    uint64 count;
    ssize_t got = read(door->wake, &count, sizeof(count));
    (void)got;
}

// Gives up on the connections whose time has passed. Nothing is answered, except a request
// whose body did not arrive in time: it is refused (400) as a handler that read it would have.
// A reader that took some of its answer meanwhile, within the minimum rate, waits on: its
// socket's buffer may have stayed too full to raise an event.
void expire(TDoor *door, uint64 now)
{
    while (door->waiting.head && deadlineOf(door, door->waiting.head) <= now) {
        TConn *conn = door->waiting.head;
        if (conn->state == conn_body) {
            ResponseStatus(conn->request, 400);
            makeReady(door, conn);
        } else if (conn->state == conn_sending && OutgoingReaderProgressed(conn) &&
                   OutgoingOnTime(conn, now)) {
            rewait(door, conn, conn_sending);
        } else {
            closeConn(door, conn);
        }
    }
}

// Hands the memory of connections gone back to the system (the handshake threads' too) as a
// room that was large shrinks: at each quarter of what it held, down to empty.
void trimMemory(TDoor *door)
{
    uint32 held = door->waiting.size;
    if (held > door->peak)
        door->peak = held;
    if (door->peak >= kTrimAfterPeak)
        door->shrinking = TRUE;
    if (door->shrinking && held <= door->peak / 4) {
        malloc_trim(0);
        door->peak = held;
        door->shrinking = held > 0;
    }
}

// Milliseconds until the next deadline, resumption of accepting or report; -1 for none.
int nextWait(TDoor *door, uint64 now)
{
    uint64 next = UINT64_MAX;
    if (door->waiting.head)
        next = deadlineOf(door, door->waiting.head);
    if (door->acceptResumeAt != 0 && door->acceptResumeAt < next)
        next = door->acceptResumeAt;
    if (door->reportDue != 0 && door->reportDue < next)
        next = door->reportDue;
    if (next == UINT64_MAX)
        return -1;
    if (next <= now)
        return 0;
    return next - now > 0x7FFFFFFF ? 0x7FFFFFFF : int(next - now);
}

void freeClosed(TDoor *door)
{
    while (TConn *conn = door->closed.head) {
        listRemove(&door->closed, conn);
        freeConn(conn);
    }
}

void closeList(TDoor *door, ConnList *list)
{
    while (TConn *conn = list->head) {
        if (list == &door->waiting)
            leaveWaiting(door, conn);
        else
            listRemove(list, conn);
        conn->state = conn_serving;  // off every list of the room
        closeConn(door, conn);
    }
}

// Descriptors the process holds open now.
uint64 openDescriptors()
{
    DIR *dir = opendir("/proc/self/fd");
    if (!dir)
        return kDescriptorsOpenGuess;
    uint64 count = 0;
    while (struct dirent *entry = readdir(dir)) {
        if (entry->d_name[0] != '.')
            count++;
    }
    closedir(dir);
    return count > 0 ? count - 1 : 0;  // less the one that reads the directory
}

// Descriptors kept from the room: those open now, and those the request slots and the rest
// may open.
uint64 descriptorsKept()
{
    return openDescriptors() + kDescriptorsPerSlot * SERVER_CONNECTION_SLOTS + kDescriptorsKept;
}

// The descriptors the room's connections may hold: the soft limit less those kept.
uint64 descriptorBudget()
{
    struct rlimit limit;
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return UINT64_MAX;
    uint64 kept = descriptorsKept();
    uint64 budget = limit.rlim_cur > kept ? limit.rlim_cur - kept : 0;
    return budget < kMinDescriptors ? kMinDescriptors : budget;
}

void wakeDoor(void *door)
{
    DoorWake(static_cast<TDoor *>(door));
}

}  // namespace

void DoorRaiseDescriptorLimit(const TServer *srv)
{
    struct rlimit limit;
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return;
    uint64 wanted = descriptorsKept() + uint64(srv->maxwaiting) * kDescriptorsPerConnection;
    if (limit.rlim_max != RLIM_INFINITY && wanted > limit.rlim_max)
        wanted = limit.rlim_max;
    if (limit.rlim_cur >= wanted)
        return;
    limit.rlim_cur = rlim_t(wanted);
    setrlimit(RLIMIT_NOFILE, &limit);
}

TDoor *DoorCreate(TServer *srv)
{
    TDoor *door = new (std::nothrow) TDoor;
    if (!door)
        return nullptr;
    door->srv = srv;
    door->capacity = srv->maxwaiting;
    door->held = 0;
    door->timeoutMs = uint64(srv->timeout) * 1000;
    door->acceptResumeAt = 0;
    door->acceptNoticeAt = 0;
    door->reportDue = 0;
    door->peak = 0;
    door->shrinking = FALSE;
    door->handshakes = nullptr;
    door->closing = FALSE;
    door->epoll = epoll_create1(EPOLL_CLOEXEC);
    door->wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    int listener = srv->listensock.socket;
    int flags = fcntl(listener, F_GETFL);
    if (door->epoll < 0 || door->wake < 0 || flags < 0 ||
        fcntl(listener, F_SETFL, flags | O_NONBLOCK) != 0 ||
        !addTag(door, listener, &door->listenTag) || !addTag(door, door->wake, &door->wakeTag) ||
        (srv->secure && !(door->handshakes = HandshakesCreate(wakeDoor, door)))) {
        if (door->epoll >= 0)
            close(door->epoll);
        if (door->wake >= 0)
            close(door->wake);
        delete door;
        return nullptr;
    }
    door->descriptors = descriptorBudget();  // with the room's own descriptors open
    door->crowds = CrowdsCreate();
    // A peer that connects and says nothing stays with the kernel for a timeout before it is
    // accepted at all (and then waits one more here).
    int defer = int(srv->timeout);
    setsockopt(listener, IPPROTO_TCP, TCP_DEFER_ACCEPT, &defer, sizeof(defer));
    pthread_mutex_init(&door->mutex, nullptr);
    pthread_cond_init(&door->readycond, nullptr);
    return door;
}

void DoorRun(TDoor *door)
{
    TServer *srv = door->srv;
    struct epoll_event events[kEventsPerRound];
    while (!srv->stopping) {
        int count =
            epoll_wait(door->epoll, events, kEventsPerRound, nextWait(door, ClockMilliseconds()));
        for (int i = 0; i < count; i++) {
            void *tag = events[i].data.ptr;
            if (tag == &door->listenTag)
                acceptWaiting(door);
            else if (tag == &door->wakeTag)
                drainWake(door);
            else
                advance(door, static_cast<TConn *>(tag));
        }
        // After the wake is drained, so that what comes back later wakes the room again; and
        // before the round's end, which frees what was closed and times the next wait.
        takeReturned(door);
        takeHandshakes(door);
        uint64 now = ClockMilliseconds();
        expire(door, now);
        resumeAccepting(door, now);
        freeClosed(door);
        trimMemory(door);
        door->reportDue = ReportFlush(now);
    }
}

void DoorWake(TDoor *door)
{
    uint64 one = 1;
    ssize_t written = write(door->wake, &one, sizeof(one));
    (void)written;
}

TConn *DoorNextRequest(TDoor *door)
{
    pthread_mutex_lock(&door->mutex);
    while (!door->closing && !door->ready.head)
        pthread_cond_wait(&door->readycond, &door->mutex);
    TConn *conn = door->closing ? nullptr : door->ready.head;
    if (conn) {
        listRemove(&door->ready, conn);
        conn->state = conn_serving;
    }
    pthread_mutex_unlock(&door->mutex);
    return conn;
}

void DoorRelease(TDoor *door, TConn *conn)
{
    assert(!conn->request || conn->state == conn_body);
    assert(!conn->out || conn->state == conn_sending);
    if (conn->state == conn_head || conn->state == conn_linger || conn->state == conn_body ||
        conn->state == conn_sending) {
        pthread_mutex_lock(&door->mutex);
        boolean taken = !door->closing;
        if (taken)
            listAppend(&door->returned, conn);
        pthread_mutex_unlock(&door->mutex);
        if (taken) {
            DoorWake(door);
            return;
        }
    }
    SocketClose(&conn->socket);
    freeConn(conn);
}

boolean DoorHasReady(TDoor *door)
{
    pthread_mutex_lock(&door->mutex);
    boolean ready = door->ready.head != nullptr;
    pthread_mutex_unlock(&door->mutex);
    return ready;
}

void DoorClose(TDoor *door)
{
    pthread_mutex_lock(&door->mutex);
    door->closing = TRUE;
    pthread_cond_broadcast(&door->readycond);
    pthread_mutex_unlock(&door->mutex);
}

void DoorFree(TDoor *door)
{
    if (door->handshakes) {
        // The steps that ended while the room closed: the ones given up meanwhile are on no
        // list of the room.
        for (TConn *conn = HandshakesFree(door->handshakes); conn;) {
            TConn *next = conn->poolnext;
            conn->poolnext = nullptr;
            if (conn->poolcancel)
                closeConn(door, conn);
            conn = next;
        }
        door->handshakes = nullptr;
    }
    closeList(door, &door->waiting);
    closeList(door, &door->ready);
    closeList(door, &door->returned);
    freeClosed(door);
    CrowdsFree(door->crowds);
    close(door->epoll);
    close(door->wake);
    pthread_cond_destroy(&door->readycond);
    pthread_mutex_destroy(&door->mutex);
    delete door;
}
