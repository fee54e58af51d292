// The shared state under concurrent and dying writers, and the bounded
// journal.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "qvt_adapter_records.h"
#include "qvt_ioc_records.h"
#include "qvtl_platform.h"
#include "qvtsim_testing.h"

namespace {

// One FC function reached through /dev/qvt as driver instance 0.
std::string topology(const std::string &control = "{}")
{
    return R"({"control": )" + control + R"(, "adapters": [{"serial": "QVS0000901",
        "pci": "0000:09:00.0", "functions": [{"pci": "0000:09:00.0", "type": "fc",
        "port": 0, "host": 9, "node": "chr", "pwwn": "20:00:0a:7e:51:00:09:00",
        "nwwn": "10:00:0a:7e:51:00:09:00"}]}]})";
}

// Sends one command for driver instance 0 on the FC driver's device.
int send(uint32_t code)
{
    qvtl_cmd<qvt_ioctl_gen_t> cmd;
    cmd.rec.qvtd_num = 0;
    int fd = qvtl_pf_open("/dev/qvt", O_RDWR);
    if (fd < 0)
        return -1;
    int rc = qvtl_pf_ioctl(fd, code, &cmd.args);
    qvtl_pf_close(fd);
    return rc == 0 ? (int)cmd.rec.status : -1;
}

unsigned fw_reloads(const qvtsim::SimRoot &sim)
{
    unsigned n = ~0u;
    qvtsim::update_state(sim.root(), [&](Json::Value &s) {
        n = s["adapters"][0]["fw_reloads"].asUInt();
        return false;
    });
    return n;
}

// Each process counts its changes into the same state; none is lost.
TEST(SharedState, ConcurrentProcessesLoseNoChange)
{
    qvtsim::SimRoot sim(topology(R"({"journal": false})"));
    sim.activate();
    const int kProcesses = 2, kChanges = 2000;
    pid_t pids[kProcesses];
    for (pid_t &pid : pids) {
        pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            for (int i = 0; i < kChanges; i++)
                if (send(QVT_IOCMD_ADAPTER_RELOAD_FW) != QVT_STATUS_OK)
                    _exit(1);
            _exit(0);
        }
    }
    for (pid_t pid : pids) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(fw_reloads(sim), (unsigned)(kProcesses * kChanges));
}

// A process killed in the middle of its changes leaves a state that the next
// process reads and changes, and no lock behind.
TEST(SharedState, KilledWriterLeavesReadableState)
{
    qvtsim::SimRoot sim(topology(R"({"journal": false})"));
    sim.activate();
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        for (;;)
            send(QVT_IOCMD_ADAPTER_RELOAD_FW);
    }
    for (int i = 0; i < 10000 && fw_reloads(sim) < 200; i++)
        usleep(1000);
    kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    unsigned before = fw_reloads(sim);
    ASSERT_NE(before, ~0u) << "the state does not read";
    EXPECT_GE(before, 200u);
    EXPECT_EQ(send(QVT_IOCMD_ADAPTER_RELOAD_FW), (int)QVT_STATUS_OK);
    EXPECT_EQ(fw_reloads(sim), before + 1);
}

off_t file_size(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_size : -1;
}

// Past its limit the journal starts again, keeping one previous file.
TEST(Journal, RotatesAtItsLimitKeepingOnePreviousFile)
{
    const off_t kMax = 4096;
    qvtsim::SimRoot sim(topology(R"({"journal_max": 4096})"));
    sim.activate();
    for (int i = 0; i < 300; i++)
        ASSERT_EQ(send(QVT_IOCMD_IOC_GET_VERSION), (int)QVT_STATUS_OK);
    ASSERT_EQ(send(QVT_IOCMD_IOC_RESET_STATS), (int)QVT_STATUS_OK);

    std::string journal = sim.path("/.qvtsim/journal.jsonl");
    // The size is looked at every quarter of the limit: one line may follow.
    EXPECT_GT(file_size(journal), 0);
    EXPECT_LE(file_size(journal), kMax + kMax / 4 + 512);
    EXPECT_GT(file_size(journal + ".1"), kMax);
    EXPECT_LE(file_size(journal + ".1"), kMax + kMax / 4 + 512);
    EXPECT_EQ(file_size(journal + ".2"), -1);

    // The journal reads on from the previous file; the last command is last.
    std::vector<qvtsim::JournalEntry> entries = sim.journal();
    ASSERT_GT(entries.size(), 10u);
    EXPECT_LT(entries.size(), 301u);
    EXPECT_EQ(entries.back().code, QVT_IOCMD_IOC_RESET_STATS);
    EXPECT_EQ(entries.front().code, QVT_IOCMD_IOC_GET_VERSION);
}

}  // namespace
