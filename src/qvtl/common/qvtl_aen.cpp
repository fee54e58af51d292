// The event thread: receives driver events from the kernel's SCSI transport
// netlink socket and hands them to the class delivery functions.
#include "qvtl_aen.h"

#include <errno.h>
#include <fcntl.h>
#include <linux/netlink.h>
#include <poll.h>
#include <stdio.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "qvtl_discovery.h"
#include "qvtl_platform.h"

namespace {

constexpr int kScsiTransportProtocol = 18;  // NETLINK_SCSITRANSPORT
constexpr uint32_t kEventGroups = 0x0C;     // the transport's event groups
constexpr size_t kReceiveBytes = 120;
// Without a poll over several descriptors the thread looks at the stop flag
// this often.
constexpr int kFallbackPollMs = 100;

struct aen_thread_state {
    std::mutex mutex;  // init and exit
    std::thread thread;
    std::atomic<bool> stop{false};
    std::thread::id id;
    int wake[2] = {-1, -1};  // wake-up pipe: written by exit, read by the thread
};

aen_thread_state &state()
{
    static aen_thread_state s;
    return s;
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

void event_loop(int sock, int wake)
{
    aen_thread_state &s = state();
    uint8_t buf[kReceiveBytes];
    qvt_aen_entry_t entry;
    while (!s.stop.load(std::memory_order_acquire)) {
        int ready = wait_for_message(sock, wake);
        if (ready < 0 && errno != EINTR) {
            printf("error\n");
            break;
        }
        if (ready <= 0 || s.stop.load(std::memory_order_acquire))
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
    qvtl_pf_close(sock);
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

void close_wake(aen_thread_state &s)
{
    for (int &fd : s.wake) {
        if (fd >= 0)
            close(fd);
        fd = -1;
    }
}

}  // namespace

qvt_status_t qvtl_aen_init(void)
{
    if (qvtl_get_app_id() == qvt_aen_app_pmx)
        return QVT_STATUS_OK;
    aen_thread_state &s = state();
    std::lock_guard<std::mutex> guard(s.mutex);
    if (s.thread.joinable())
        return QVT_STATUS_OK;  // already delivering
    int sock = open_event_socket();
    if (sock < 0) {
        printf("error\n");
        return QVT_STATUS_OK;  // as a thread whose receive failed: no events
    }
    if (pipe2(s.wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        int err = errno;
        qvtl_pf_close(sock);
        return (qvt_status_t)err;
    }
    s.stop.store(false, std::memory_order_release);
    try {
        s.thread = std::thread([sock, wake = s.wake[0]] { event_loop(sock, wake); });
    } catch (const std::system_error &e) {
        qvtl_pf_close(sock);
        close_wake(s);
        return (qvt_status_t)e.code().value();
    }
    s.id = s.thread.get_id();
    return QVT_STATUS_OK;
}

void qvtl_aen_exit(void)
{
    aen_thread_state &s = state();
    std::lock_guard<std::mutex> guard(s.mutex);
    if (!s.thread.joinable())
        return;
    s.stop.store(true, std::memory_order_release);
    char one = 1;
    ssize_t w = write(s.wake[1], &one, 1);
    (void)w;  // a full pipe already wakes the thread
    if (std::this_thread::get_id() == s.id) {
        // Called from a callback: the thread ends once the callback returns.
        // Its wake-up pipe stays open until then, so it is left to the process.
        s.thread.detach();
        s.wake[0] = s.wake[1] = -1;
        return;
    }
    s.thread.join();
    close_wake(s);
}
