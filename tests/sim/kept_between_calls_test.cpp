// What a process of the simulator keeps from one call to the next: closed
// device descriptors handed out again, and directory listings served again.
// Neither may outlive what it stands for.
#include <gtest/gtest.h>

#include <errno.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "qvt_ioc_records.h"
#include "qvtl_platform.h"
#include "qvtsim_testing.h"

namespace {

// Two FC functions on /dev/qvt, instances 0 and 1.
const char *const kTopology = R"({"adapters": [{"serial": "QVS0000901", "pci": "0000:09:00.0",
    "functions": [
      {"pci": "0000:09:00.0", "type": "fc", "port": 0, "host": 9, "node": "chr",
       "pwwn": "20:00:0a:7e:51:00:09:00", "nwwn": "10:00:0a:7e:51:00:09:00"},
      {"pci": "0000:09:00.1", "type": "fc", "port": 1, "host": 10, "node": "chr",
       "pwwn": "20:00:0a:7e:51:00:09:01", "nwwn": "10:00:0a:7e:51:00:09:01"}]}]})";

// The status of an IOC version query on `fd`, -1 when the ioctl fails.
int query_on(int fd)
{
    qvtl_cmd<qvt_ioctl_gen_t> cmd;
    cmd.rec.qvtd_num = 0;
    return qvtl_pf_ioctl(fd, QVT_IOCMD_IOC_GET_VERSION, &cmd.args) == 0 ? (int)cmd.rec.status : -1;
}

// Runs `fn` in a child process and waits for it; true when it exited 0.
template <class Fn>
bool in_child(Fn fn)
{
    pid_t pid = fork();
    if (pid == 0)
        _exit(fn() ? 0 : 1);
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

// Threads open, use and close one node at once: a descriptor is never held
// by two of them, every command is answered, and a second close of a
// descriptor fails as on a closed one instead of taking a descriptor
// another opener was handed.
TEST(KeptDescriptors, HandedToOneHolderAtATime)
{
    qvtsim::SimRoot sim(kTopology);
    sim.activate();
    const int kThreads = 8, kRounds = 400, kMaxFd = 1 << 16;
    std::vector<std::atomic<int>> holder(kMaxFd);
    std::atomic<int> shared{0}, failures{0};
    std::vector<std::thread> threads;
    for (int t = 1; t <= kThreads; t++)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kRounds; i++) {
                int fd = qvtl_pf_open("/dev/qvt", O_RDWR | O_NONBLOCK);
                if (fd < 0 || fd >= kMaxFd) {
                    failures++;
                    continue;
                }
                int none = 0;
                if (!holder[fd].compare_exchange_strong(none, t))
                    shared++;
                if (query_on(fd) != (int)QVT_STATUS_OK)
                    failures++;
                holder[fd].store(0);
                if (qvtl_pf_close(fd) != 0)
                    failures++;
            }
        });
    for (std::thread &t : threads)
        t.join();
    EXPECT_EQ(shared.load(), 0);
    EXPECT_EQ(failures.load(), 0);

    int fd = qvtl_pf_open("/dev/qvt", O_RDWR | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(qvtl_pf_close(fd), 0);
    errno = 0;
    EXPECT_EQ(qvtl_pf_close(fd), -1);
    EXPECT_EQ(errno, EBADF);
    int a = qvtl_pf_open("/dev/qvt", O_RDWR | O_NONBLOCK);
    int b = qvtl_pf_open("/dev/qvt", O_RDWR | O_NONBLOCK);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    EXPECT_NE(a, b);
    EXPECT_EQ(query_on(a), (int)QVT_STATUS_OK);
    EXPECT_EQ(query_on(b), (int)QVT_STATUS_OK);
    qvtl_pf_close(a);
    qvtl_pf_close(b);
}

// A node's closed descriptor is not handed out again once another process
// changed the state: a node the change took away no longer opens.
TEST(KeptDescriptors, NotReusedAfterAStateChangeElsewhere)
{
    qvtsim::SimRoot sim(kTopology);
    sim.activate();
    int fd = qvtl_pf_open("/dev/qvt", O_RDWR | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(qvtl_pf_close(fd), 0);
    ASSERT_TRUE(in_child([&] {
        return unlink(sim.path("/dev/qvt").c_str()) == 0 &&
               qvtsim::update_state(sim.root(), [](Json::Value &state) {
                   state["control"]["delay_ms"] = 0;
                   return true;
               });
    }));
    errno = 0;
    EXPECT_EQ(qvtl_pf_open("/dev/qvt", O_RDWR | O_NONBLOCK), -1);
    EXPECT_EQ(errno, ENOENT);
}

}  // namespace
