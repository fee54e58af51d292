// The event thread: receives driver events from the kernel's SCSI transport
// netlink socket and hands them to the class delivery functions.
#include "qvtl_aen.h"

#include <errno.h>
#include <fcntl.h>
#include <linux/netlink.h>
#include <poll.h>
#include <pthread.h>
#include <stdio.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <new>
#include <type_traits>

#include "qvtl_discovery.h"
#include "qvtl_platform.h"
#include "qvtl_self_pin.h"

namespace {

constexpr int kScsiTransportProtocol = 18;  // NETLINK_SCSITRANSPORT
constexpr uint32_t kEventGroups = 0x0C;     // the transport's event groups
constexpr size_t kReceiveBytes = 120;
// Without a poll over several descriptors the thread looks at the stop flag
// this often.
constexpr int kFallbackPollMs = 100;
// How long the end of the process waits for a thread inside a callback:
// the callback may wait for a lock the exiting thread holds, and the
// process must end all the same.
constexpr int kExitWaitSeconds = 2;

// The event thread's state. Plain data without a destructor, constant
// initialised: the process may end while the thread runs, and nothing of
// this goes away under it. While the thread runs the library that carries
// it stays loaded (`pin`), so a client's dlclose never unmaps its code or
// its data. Each thread keeps the generation it was started in and ends once
// that changes; so a stopped thread still inside a callback (waited for
// outside the lock, left to end by itself when stopped from its own
// callback, or left as the process ends) never delivers beside the next one.
struct aen_thread_state {
    pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;  // start and stop
    pthread_t thread{};
    bool running = false;                 // `thread` is joinable
    std::atomic<unsigned> generation{0};  // changed by every stop
    int wake = -1;                        // write end of the running thread's wake-up pipe
    void *pin = nullptr;                  // the library held loaded for the running thread
    std::atomic<int> alive{0};            // threads started and not yet at their end
};
static_assert(std::is_trivially_destructible<aen_thread_state>::value,
              "the event thread's state outlives every destructor");
aen_thread_state g_aen;

// Set on the event threads: a fork from a callback gives the child a copy
// of one.
thread_local bool t_event_thread = false;

// What one thread is started with; the thread owns both descriptors.
struct aen_thread_args {
    int sock;
    int wake;  // read end of the wake-up pipe: readable or hung up once stopped
    unsigned generation;
};

// Holds the state's mutex for its scope.
struct state_lock {
    state_lock() { pthread_mutex_lock(&g_aen.mutex); }
    ~state_lock() { pthread_mutex_unlock(&g_aen.mutex); }
    state_lock(const state_lock &) = delete;
    state_lock &operator=(const state_lock &) = delete;
};

bool stopped(unsigned generation)
{
    return g_aen.generation.load(std::memory_order_acquire) != generation;
}

// Waits until the socket has a message or the wake-up descriptor fires.
// 1: the socket is readable; 0: look at the stop flag; -1 with errno.
int wait_for_message(int sock, int wake)
{
    struct pollfd fds[2] = {{sock, POLLIN, 0}, {wake, POLLIN, 0}};
    int n = qvtl_pf_poll(fds, 2, -1);
    if (n < 0 && errno == ENOSYS)
        return qvtl_pf_poll_in(sock, kFallbackPollMs);
    if (n < 0)
        return -1;
    if (fds[1].revents)
        return 0;
    return (fds[0].revents & (POLLIN | POLLERR | POLLHUP)) ? 1 : 0;
}

void event_loop(int sock, int wake, unsigned generation)
{
    uint8_t buf[kReceiveBytes];
    qvt_aen_entry_t entry;
    while (!stopped(generation)) {
        int ready = wait_for_message(sock, wake);
        if (ready < 0 && errno != EINTR) {
            printf("error\n");
            break;
        }
        if (ready <= 0 || stopped(generation))
            continue;
        struct sockaddr_nl from {};
        socklen_t fromlen = sizeof from;
        ssize_t n = qvtl_pf_recvfrom(sock, buf, sizeof buf, MSG_DONTWAIT,
                                     reinterpret_cast<struct sockaddr *>(&from), &fromlen);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)
                continue;
            if (errno == ENOBUFS) {
                printf("%s: event socket overrun, events lost\n", __func__);
                continue;
            }
            printf("error\n");
            break;
        }
        if (qvtl_aen_accept_message(buf, (size_t)n, reinterpret_cast<struct sockaddr *>(&from),
                                    fromlen, &entry))
            qvtl_aen_handling((int)sizeof entry, &entry);
    }
}

void *event_thread(void *arg)
{
    t_event_thread = true;
    const aen_thread_args a = *static_cast<aen_thread_args *>(arg);
    delete static_cast<aen_thread_args *>(arg);
    event_loop(a.sock, a.wake, a.generation);
    qvtl_pf_close(a.sock);
    close(a.wake);
    g_aen.alive.fetch_sub(1, std::memory_order_acq_rel);
    return nullptr;
}

// Opens the event socket, bound with port id 0 so that the kernel assigns
// one (two copies of the library in one process both listen). -1 on failure.
int open_event_socket()
{
    int sock = qvtl_pf_socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, kScsiTransportProtocol);
    if (sock < 0)
        return -1;
    struct sockaddr_nl addr {};
    addr.nl_family = AF_NETLINK;
    addr.nl_pid = 0;
    addr.nl_groups = kEventGroups;
    if (qvtl_pf_bind(sock, reinterpret_cast<struct sockaddr *>(&addr), sizeof addr) < 0) {
        int err = errno;
        qvtl_pf_close(sock);
        errno = err;
        return -1;
    }
    return sock;
}

// Waits for a stopped thread to end: for as long as it takes, or, at the
// end of the process, kExitWaitSeconds at most, after which the thread is
// left to end by itself. True when it ended.
bool wait_for_end(pthread_t thread, bool at_exit)
{
    if (!at_exit)
        return pthread_join(thread, nullptr) == 0;
    struct timespec deadline;  // the join's own clock, not the platform's
    clock_gettime(CLOCK_REALTIME, &deadline);
    deadline.tv_sec += kExitWaitSeconds;
    if (pthread_timedjoin_np(thread, nullptr, &deadline) == 0)
        return true;
    pthread_detach(thread);
    return false;
}

// Takes the running thread out of the state, with the mutex held: it is
// told to end (the generation changes, its wake-up pipe hangs up), and a
// start from here on starts another. The calling thread itself (stopped
// from a callback) is detached instead: it ends by itself once its callback
// returns, and its code stays loaded for the process.
qvtl_aen_stopped_t take_out_locked()
{
    qvtl_aen_stopped_t out{};
    if (!g_aen.running)
        return out;
    g_aen.running = false;
    g_aen.generation.fetch_add(1, std::memory_order_acq_rel);
    close(g_aen.wake);  // the thread's poll sees its pipe hung up
    g_aen.wake = -1;
    void *pin = g_aen.pin;
    g_aen.pin = nullptr;
    if (pthread_equal(pthread_self(), g_aen.thread)) {
        pthread_detach(g_aen.thread);
        return out;
    }
    out.thread = g_aen.thread;
    out.pin = pin;
    out.joinable = true;
    return out;
}

// A child process of fork has no event thread: nothing to stop or join in
// it (a join would wait for ever), and no start or stop in progress. Forked
// from a callback, its copy of the event thread ends once that returns.
void forget_in_child()
{
    pthread_mutex_init(&g_aen.mutex, nullptr);
    if (g_aen.running)
        close(g_aen.wake);
    g_aen.running = false;
    g_aen.wake = -1;
    g_aen.pin = nullptr;  // the library stays loaded in the child
    g_aen.generation.fetch_add(1, std::memory_order_acq_rel);
    g_aen.alive.store(t_event_thread ? 1 : 0, std::memory_order_release);
}

// The thread's part in the life of its process, made at the first start.
// A fork's child forgets the thread. The end of the process stops a thread
// still running: a thread of ours never holds its host process up, and
// never runs over data that the exit is destroying (one stuck in a callback
// is left, and what it reads outlives the exit). Made at the first start,
// it goes before the destructors of what existed then; as a static object
// it goes with its library, also where a sanitizer keeps exit handlers of
// its own. The library stays loaded: this code is in it.
struct process_hooks {
    process_hooks() { pthread_atfork(nullptr, nullptr, forget_in_child); }
    ~process_hooks()
    {
        qvtl_aen_stopped_t stopped;
        {
            state_lock hold;
            stopped = take_out_locked();
        }
        if (stopped.joinable)
            wait_for_end(stopped.thread, true);  // its code stays loaded: it may run on
    }
};

}  // namespace

qvt_status_t qvtl_aen_init(void)
{
    if (qvtl_get_app_id() == qvt_aen_app_pmx)
        return QVT_STATUS_OK;
    state_lock hold;
    if (g_aen.running)
        return QVT_STATUS_OK;  // already delivering
    [[maybe_unused]] static process_hooks hooks;
    int sock = open_event_socket();
    if (sock < 0) {
        printf("error\n");
        return QVT_STATUS_OK;  // as a thread whose receive failed: no events
    }
    int wake[2];
    if (pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        int err = errno;
        qvtl_pf_close(sock);
        return (qvt_status_t)err;
    }
    void *pin = qvtl_self_pin();
    auto *args = new (std::nothrow)
        aen_thread_args{sock, wake[0], g_aen.generation.load(std::memory_order_acquire)};
    g_aen.alive.fetch_add(1, std::memory_order_acq_rel);
    int err = args ? pthread_create(&g_aen.thread, nullptr, event_thread, args) : ENOMEM;
    if (err != 0) {
        g_aen.alive.fetch_sub(1, std::memory_order_acq_rel);
        delete args;
        qvtl_pf_close(sock);
        close(wake[0]);
        close(wake[1]);
        qvtl_self_unpin(pin);
        return (qvt_status_t)err;
    }
    g_aen.wake = wake[1];
    g_aen.pin = pin;
    g_aen.running = true;
    return QVT_STATUS_OK;
}

qvtl_aen_stopped_t qvtl_aen_stop(void)
{
    state_lock hold;
    return take_out_locked();
}

void qvtl_aen_join(qvtl_aen_stopped_t stopped)
{
    if (stopped.joinable && wait_for_end(stopped.thread, false))
        qvtl_self_unpin(stopped.pin);
}

void qvtl_aen_exit(void)
{
    qvtl_aen_join(qvtl_aen_stop());
}

bool qvtl_aen_idle(void)
{
    return g_aen.alive.load(std::memory_order_acquire) == 0;
}
