// What a process of the simulator keeps from one call to the next: closed
// device descriptors it hands out again, and what the SCSI device folders
// list and stat, which it serves again. Neither may outlive what it stands
// for.
#include <gtest/gtest.h>

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "qvt_ioc_records.h"
#include "qvtl_platform.h"
#include "qvtsim_testing.h"
#include "sim_topology.h"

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

// The names a directory lists through the platform, in order; empty when
// it cannot be listed.
std::vector<std::string> listing(const std::string &path)
{
    std::vector<std::string> names;
    void *dir = qvtl_pf_opendir(path.c_str());
    if (!dir)
        return names;
    qvt_platform_dirent_t ent;
    while (qvtl_pf_readdir(dir, &ent) == 1)
        if (strcmp(ent.name, ".") != 0 && strcmp(ent.name, "..") != 0)
            names.push_back(ent.name);
    qvtl_pf_closedir(dir);
    return names;
}

// What the folder holds now, read directly, in name order.
std::vector<std::string> holds(const std::string &host_path)
{
    std::vector<std::string> names;
    if (DIR *d = opendir(host_path.c_str())) {
        while (struct dirent *e = readdir(d))
            if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0)
                names.push_back(e->d_name);
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The inode of a path through the platform and directly; 0 when missing.
ino_t inode_through(const std::string &path)
{
    struct stat st;
    return qvtl_pf_stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}
ino_t inode_of(const std::string &host_path)
{
    struct stat st;
    return stat(host_path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// What a link holds through the platform and directly; "" when it cannot
// be read.
std::string link_through(const std::string &path)
{
    char buf[256];
    ssize_t n = qvtl_pf_readlink(path.c_str(), buf, sizeof buf);
    return n < 0 ? "" : std::string(buf, (size_t)n);
}
std::string link_of(const std::string &host_path)
{
    char buf[256];
    ssize_t n = readlink(host_path.c_str(), buf, sizeof buf);
    return n < 0 ? "" : std::string(buf, (size_t)n);
}

// A link a device folder holds (its block or tape device), "" for none.
std::string link_in(const std::string &host_folder)
{
    for (const std::string &name : holds(host_folder)) {
        struct stat st;
        if (lstat((host_folder + "/" + name).c_str(), &st) == 0 && S_ISLNK(st.st_mode))
            return name;
    }
    return "";
}

// Writes `text` to a simulated sysfs file through the platform.
bool write_through(const std::string &path, const char *text)
{
    int fd = qvtl_pf_open(path.c_str(), O_WRONLY);
    if (fd < 0)
        return false;
    bool ok = qvtl_pf_write(fd, text, strlen(text)) == (ssize_t)strlen(text);
    return qvtl_pf_close(fd) == 0 && ok;
}

// The SCSI device folders list what they hold, and a device folder's status
// and its link are their own, after the simulator changed them in another
// process: a device deleted, the root laid out again, its host scanned again. Each is read
// twice (the second one is served again) and against the folder itself.
TEST(KeptScsiTree, FollowTheSimulatorsChangesElsewhere)
{
    qvtsim::SimRoot sim;
    sim.activate();
    const std::string devices = "/sys/class/scsi_device";
    std::string dev, linked;  // a device whose folder holds a link
    for (const std::string &d : holds(sim.path(devices)))
        if (dev.empty() && !(linked = link_in(sim.path(devices + "/" + d + "/device"))).empty())
            dev = d;
    ASSERT_FALSE(dev.empty());
    const std::string folder = devices + "/" + dev;
    const std::string generic = folder + "/device/scsi_generic";
    const std::string link = folder + "/device/" + linked;
    const std::string host = dev.substr(0, dev.find(':'));

    struct Case {
        const char *what;
        std::function<bool()> change;
        bool device_listed;
    };
    auto remove = [&] { return write_through(devices + "/" + dev + "/device/delete", "1"); };
    const std::vector<Case> cases = {
        {"deleted", remove, false},
        {"laid out again",
         [&] {
             std::string err;
             return qvtsim::init_root(sim.root(), qvtsim::default_topology(), err);
         },
         true},
        {"deleted again", remove, false},
        {"scanned again",
         [&] { return write_through("/sys/class/scsi_host/host" + host + "/scan", "- - -"); },
         true},
    };
    for (const Case &c : cases) {
        for (int twice = 0; twice < 2; twice++) {
            EXPECT_EQ(listing(devices), holds(sim.path(devices))) << c.what;
            EXPECT_EQ(listing(generic), holds(sim.path(generic))) << c.what;
            EXPECT_EQ(inode_through(folder), inode_of(sim.path(folder))) << c.what;
            EXPECT_EQ(link_through(link), link_of(sim.path(link))) << c.what;
        }
        ASSERT_TRUE(in_child(c.change)) << c.what;
        std::vector<std::string> now = listing(devices);
        EXPECT_EQ(now, holds(sim.path(devices))) << c.what;
        EXPECT_EQ(std::find(now.begin(), now.end(), dev) != now.end(), c.device_listed) << c.what;
        EXPECT_EQ(listing(generic), holds(sim.path(generic))) << c.what;
        EXPECT_EQ(listing(generic).empty(), !c.device_listed) << c.what;
        EXPECT_EQ(inode_through(folder), inode_of(sim.path(folder))) << c.what;
        EXPECT_EQ(inode_through(folder) != 0, c.device_listed) << c.what;
        EXPECT_EQ(link_through(link), link_of(sim.path(link))) << c.what;
        EXPECT_EQ(link_through(link).empty(), !c.device_listed) << c.what;
    }
}

}  // namespace
