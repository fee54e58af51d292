// The simulator: the tree `qvtsim init` lays out, the environment that puts a
// program on it, and the state shared between processes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "qvt_ioc_records.h"
#include "qvtl_discovery.h"
#include "qvtl_ioc.h"
#include "qvtl_platform.h"
#include "qvtsim_testing.h"
#include "RunProgram.h"
#include "TempRoot.h"

namespace {

// Runs `argv` with extra environment entries (in the directory `cwd` when
// given); returns its output (with its standard error when `with_errors`),
// and its exit status in *status.
std::string run(const std::vector<std::string> &argv, const std::vector<std::string> &env,
                int *status, bool with_errors = false, const char *cwd = nullptr)
{
    qvttest::RunOptions opt;
    opt.env = env;
    opt.merge_stderr = with_errors;
    if (cwd)
        opt.cwd = cwd;
    std::string out;
    *status = qvttest::run_program(argv, opt, &out);
    return out;
}

bool exists(const std::string &p)
{
    struct stat st;
    return stat(p.c_str(), &st) == 0;
}

// `qvtsim init` lays out a tree, and a program put on it by QVT_ROOT and
// QVT_PLATFORM discovers the default topology.
TEST(Simulator, InitThenDiscoverThroughTheEnvironment)
{
    qvttest::TempRoot dir{"qvtsim-root-"};
    const std::string &root = dir.root();
    int status;
    run({QVTSIM_TOOL, "init", "--root", root}, {}, &status);
    ASSERT_EQ(status, 0);
    for (const char *p :
         {"/sys/bus/pci/drivers/qvt/0000:04:00.0/host3", "/sys/bus/pci/drivers/rzn/0000:05:00.3",
          "/dev/qvt", "/dev/rzn", "/dev/bsg/fc_host3", "/dev/fc_host5",
          "/sys/kernel/debug/qvt/pci_dev:0000:04:00.1/fwtrc", "/sys/class/fc_host/host4/port_name",
          "/.qvtsim/state.json"})
        EXPECT_TRUE(exists(root + p)) << p;
    EXPECT_FALSE(exists(root + "/dev/bsg/fc_host4"));  // reached through /dev/qvt
    // Trace files hold a whole ring before anything opened them.
    struct stat trace;
    ASSERT_EQ(stat((root + "/sys/kernel/debug/rzn/pci_dev:0000:05:00.2/drvtrc").c_str(), &trace),
              0);
    EXPECT_EQ(trace.st_size, 65568);

    std::string out = run(
        {ENV_PROBE},
        {"QVT_ROOT=" + root, std::string("QVT_PLATFORM=") + qvtsim::SimRoot::library()}, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out, "adapters 2 status 0\n"
                   "adapter 1 QVS0000101 HBA ports 2\n"
                   "ioc 1/0/0 0000:04:00.0 type 1 /dev/bsg/fc_host3\n"
                   "ioc 1/1/0 0000:04:00.1 type 1 /dev/qvt\n"
                   "adapter 2 QVS0000202 CNA ports 2\n"
                   "ioc 2/0/0 0000:05:00.0 type 2 /dev/fc_host5\n"
                   "ioc 2/0/1 0000:05:00.2 type 3 /dev/rzn\n"
                   "ioc 2/1/0 0000:05:00.1 type 2 /dev/qvt\n"
                   "ioc 2/1/1 0000:05:00.3 type 3 /dev/rzn\n");

    // The tool changes what the drivers answer in the other process.
    run({QVTSIM_TOOL, "driver", "--root", root, "--name", "qvt", "--absent"}, {}, &status);
    ASSERT_EQ(status, 0);
    out = run({ENV_PROBE},
              {"QVT_ROOT=" + root, std::string("QVT_PLATFORM=") + qvtsim::SimRoot::library()},
              &status);
    EXPECT_EQ(out.substr(0, out.find('\n')), "adapters 1 status 133");

    // A platform library that cannot be loaded fails closed.
    out =
        run({ENV_PROBE}, {"QVT_ROOT=" + root, "QVT_PLATFORM=/nonexistent/libnothing.so"}, &status);
    EXPECT_EQ(out.substr(0, out.find('\n')), "adapters 0 status 133");
}

TEST(Simulator, BadTopologyIsRefused)
{
    qvttest::TempRoot dir{"qvtsim-root-"};
    const std::string &root = dir.root();
    std::string topo = dir.path("topo.json");
    ASSERT_TRUE(dir.write("topo.json", "{\"adapters\": [{\"serial\": \"S1\", \"pci\": "
                                       "\"0000:01:00.0\", \"functions\": [{\"type\": \"xx\"}]}]}"));
    int status;
    run({QVTSIM_TOOL, "init", "--root", root, "--topology", topo}, {}, &status);
    EXPECT_NE(status, 0);
    EXPECT_FALSE(exists(root + "/.qvtsim/state.json"));
}

// The tool takes a root relative to its working directory, and a state
// document that is not a JSON object of the simulator's shape is reported as
// such, never listed as a host without adapters.
TEST(Simulator, ToolTakesARelativeRootAndReportsABrokenState)
{
    qvttest::TempRoot dir{"qvtsim-root-"};
    const char *cwd = dir.root().c_str();
    int status;
    std::string out = run({QVTSIM_TOOL, "init", "--root", "sim"}, {}, &status, true, cwd);
    ASSERT_EQ(status, 0) << out;
    EXPECT_TRUE(exists(dir.path("sim/.qvtsim/state.json")));
    out = run({QVTSIM_TOOL, "list", "--root", "sim"}, {}, &status, true, cwd);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out.rfind("adapters: 2\n", 0), 0u) << out;

    for (const char *broken : {"{\"adapters\": [", "", "[1, 2]"}) {
        SCOPED_TRACE(broken);
        ASSERT_TRUE(dir.write("sim/.qvtsim/state.json", broken));
        out = run({QVTSIM_TOOL, "list", "--root", dir.path("sim")}, {}, &status, true);
        EXPECT_EQ(status, 1);
        EXPECT_EQ(out.find("adapters:"), std::string::npos) << out;
        EXPECT_NE(out.find("state.json"), std::string::npos) << out;
    }

    // A document of another shape is refused by every command that reads it,
    // and left as it was.
    const std::vector<std::vector<std::string>> readers = {
        {"list"},
        {"force", "--code", "1", "--status", "2"},
        {"unforce"},
        {"delay", "--ms", "3"},
        {"driver", "--name", "qvt", "--absent"},
        {"event", "--fn", "0000:04:00.0", "--category", "1", "--event", "1"}};
    for (const char *shape :
         {"{\"adapters\": 5}", "{}",
          "{\"adapters\": [1], \"functions\": [], \"scsi_devices\": [], \"control\": {}}",
          "{\"adapters\": [], \"functions\": [], \"scsi_devices\": [], \"control\": 5}"}) {
        ASSERT_TRUE(dir.write("sim/.qvtsim/state.json", shape));
        for (const auto &reader : readers) {
            SCOPED_TRACE(std::string(shape) + " " + reader[0]);
            std::vector<std::string> argv = {QVTSIM_TOOL, reader[0], "--root", dir.path("sim")};
            argv.insert(argv.end(), reader.begin() + 1, reader.end());
            out = run(argv, {}, &status, true);
            EXPECT_EQ(status, 1);
            EXPECT_NE(out.find("state.json"), std::string::npos) << out;
            EXPECT_EQ(out.find("adapters:"), std::string::npos) << out;
            EXPECT_EQ(dir.read("sim/.qvtsim/state.json"), shape);
        }
    }
    ASSERT_EQ(unlink(dir.path("sim/.qvtsim/state.json").c_str()), 0);
    out = run({QVTSIM_TOOL, "list", "--root", dir.path("sim")}, {}, &status, true);
    EXPECT_EQ(status, 1);
    EXPECT_NE(out.find("is not a simulated root"), std::string::npos) << out;
}

// A change one process makes through the drivers is seen by another.
TEST(Simulator, StateIsSharedBetweenProcesses)
{
    qvtsim::SimRoot sim;
    sim.activate();
    ASSERT_EQ(qvtl_adapter_scan(), 2);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        qvtl_t *h = qvtl_adapter_get_ioc_by_str("0000:04:00.1");
        _exit(h && qvtl_ioc_set_name(h, "from-child") == QVT_STATUS_OK ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    qvt_ioctl_ioc_info_t info;
    ASSERT_EQ(qvtl_ioc_get_info(qvtl_adapter_get_ioc_by_str("0000:04:00.1"), &info), QVT_STATUS_OK);
    EXPECT_STREQ(info.port_name, "from-child");
    qvtl_adapter_free();
}

TEST(Simulator, DriverListingFollowsTopologyAndDescriptorsAreReal)
{
    qvtsim::SimRoot sim;
    sim.activate();
    void *dir = qvtl_pf_opendir("/sys/bus/pci/drivers/qvt");
    ASSERT_NE(dir, nullptr);
    qvt_platform_dirent_t ent;
    std::vector<std::string> names;
    while (qvtl_pf_readdir(dir, &ent) == 1)
        names.push_back(ent.name);
    qvtl_pf_closedir(dir);
    ASSERT_GE(names.size(), 4u);
    EXPECT_EQ(names[0], "0000:04:00.0");
    EXPECT_EQ(names[1], "0000:04:00.1");
    EXPECT_EQ(names[2], "0000:05:00.0");
    EXPECT_EQ(names[3], "0000:05:00.1");

    int fd = qvtl_pf_open("/dev/qvt", O_RDWR);
    ASSERT_GE(fd, 0);
    int other = dup(0);
    EXPECT_NE(fd, other);
    close(other);
    EXPECT_EQ(qvtl_pf_close(fd), 0);
    EXPECT_EQ(qvtl_pf_ioctl(fd, QVT_IOCMD_IOC_GET_INFO, nullptr), -1);
}

}  // namespace

namespace {

// An event socket opened through the platform receives what `qvtsim event`
// delivers, as from the kernel.
TEST(Simulator, EventSocketsReceiveInjectedMessages)
{
    qvtsim::SimRoot sim;
    sim.activate();
    int fd = qvtl_pf_socket(AF_NETLINK, SOCK_RAW, 18);
    ASSERT_GE(fd, 0);
    struct sockaddr_storage addr {};
    ASSERT_EQ(qvtl_pf_bind(fd, reinterpret_cast<struct sockaddr *>(&addr), sizeof addr), 0);
    std::vector<uint8_t> msg(64);
    for (size_t i = 0; i < msg.size(); i++)
        msg[i] = (uint8_t)(i + 1);
    EXPECT_EQ(qvtsim::send_event(sim.root(), msg), 1);
    ASSERT_EQ(qvtl_pf_poll_in(fd, 1000), 1);
    uint8_t buf[128];
    struct sockaddr_storage from {};
    socklen_t fromlen = sizeof from;
    ASSERT_EQ(qvtl_pf_recvfrom(fd, buf, sizeof buf, 0, reinterpret_cast<struct sockaddr *>(&from),
                               &fromlen),
              64);
    EXPECT_EQ(from.ss_family, AF_NETLINK);
    EXPECT_EQ(std::vector<uint8_t>(buf, buf + 64), msg);
    EXPECT_EQ(qvtl_pf_close(fd), 0);
}

}  // namespace
