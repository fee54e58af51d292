// What a process of the simulator keeps from one call to the next: closed
// device descriptors handed out again, and directory listings served again.
// Neither may outlive what it stands for.
#include <gtest/gtest.h>

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>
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

// The names a directory lists through the platform, in order.
std::vector<std::string> listing(const char *path)
{
    std::vector<std::string> names;
    void *dir = qvtl_pf_opendir(path);
    if (!dir)
        return names;
    qvt_platform_dirent_t ent;
    while (qvtl_pf_readdir(dir, &ent) == 1)
        if (strcmp(ent.name, ".") != 0 && strcmp(ent.name, "..") != 0)
            names.push_back(ent.name);
    qvtl_pf_closedir(dir);
    return names;
}

// Sets a directory's modification time a minute back, as a directory laid
// out long ago, so that its listing is kept.
void age(const std::string &host_path)
{
    struct timespec times[2];
    clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= 60;
    times[1] = times[0];
    ASSERT_EQ(utimensat(AT_FDCWD, host_path.c_str(), times, 0), 0);
}

bool touch(const std::string &host_path)
{
    return std::ofstream(host_path).good();
}

// A directory listed again shows what was added or removed in between, by
// another process or by writing the tree directly, whether its listing was
// kept (an old directory) or not (one just changed).
TEST(KeptListings, FollowChangesToTheDirectory)
{
    qvtsim::SimRoot sim(kTopology);
    sim.activate();
    const std::string dir = "/etc/probe.d", host = sim.path(dir);
    ASSERT_EQ(mkdir(host.c_str(), 0755), 0);
    ASSERT_TRUE(touch(host + "/a"));

    struct Case {
        const char *what;
        bool aged;
        std::function<bool()> change;
        std::vector<std::string> listed;
    };
    const std::vector<Case> cases = {
        {"added here, fresh directory", false, [&] { return touch(host + "/b"); }, {"a", "b"}},
        {"added by another process",
         true,
         [&] { return in_child([&] { return touch(host + "/c"); }); },
         {"a", "b", "c"}},
        {"removed", true, [&] { return unlink((host + "/a").c_str()) == 0; }, {"b", "c"}},
        {"renamed",
         true,
         [&] { return rename((host + "/b").c_str(), (host + "/d").c_str()) == 0; },
         {"c", "d"}},
    };
    for (const Case &c : cases) {
        if (c.aged)
            age(host);
        std::vector<std::string> before = listing(dir.c_str());
        EXPECT_EQ(listing(dir.c_str()), before) << c.what;  // served again
        ASSERT_TRUE(c.change()) << c.what;
        EXPECT_EQ(listing(dir.c_str()), c.listed) << c.what;
    }
}

// A driver's directory lists its functions in topology order: a state
// change in another process that reorders them shows in the next listing,
// though the directory itself did not change.
TEST(KeptListings, FollowTheStateGeneration)
{
    qvtsim::SimRoot sim(kTopology);
    sim.activate();
    const char *dir = "/sys/bus/pci/drivers/qvt";
    age(sim.path(dir));
    std::vector<std::string> first = listing(dir);
    ASSERT_GE(first.size(), 2u);
    EXPECT_EQ(first[0], "0000:09:00.0");
    EXPECT_EQ(listing(dir), first);
    ASSERT_TRUE(in_child([&] {
        return qvtsim::update_state(sim.root(), [](Json::Value &state) {
            Json::Value &fns = state["functions"];
            std::swap(fns[0], fns[1]);
            return true;
        });
    }));
    std::vector<std::string> second = listing(dir);
    ASSERT_GE(second.size(), 2u);
    EXPECT_EQ(second[0], "0000:09:00.1");
    EXPECT_EQ(second[1], "0000:09:00.0");
}

}  // namespace
