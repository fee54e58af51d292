// The shared state under concurrent and dying writers, and the bounded
// journal.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <dirent.h>
#include <unistd.h>

#include <atomic>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "qvt_adapter_records.h"
#include "qvt_flash_records.h"
#include "qvt_ioc_records.h"
#include "qvt_port_records.h"
#include "qvtl_pcifn.h"
#include "qvtl_platform.h"
#include "qvtsim_testing.h"
#include "sim_store.h"

namespace {

// One FC function reached through /dev/qvt as driver instance 0.
std::string topology(const std::string &control = "{}")
{
    return R"({"control": )" + control + R"(, "adapters": [{"serial": "QVS0000901",
        "pci": "0000:09:00.0", "functions": [{"pci": "0000:09:00.0", "type": "fc",
        "port": 0, "host": 9, "node": "chr", "pwwn": "20:00:0a:7e:51:00:09:00",
        "nwwn": "10:00:0a:7e:51:00:09:00"}]}]})";
}

// Room for any record: the header, then the rest of the argument buffer.
struct AnyRecord {
    uint32_t status;
    uint16_t qvtd_num;
    uint16_t rsvd;
    uint8_t rest[QVTL_ARGS_SIZE - 8];
};

// Sends one command for driver instance 0 on the FC driver's device; the
// status word, or -1 when the ioctl fails.
template <class Rec = qvt_ioctl_gen_t>
int send(uint32_t code, Rec *reply = nullptr)
{
    qvtl_cmd<Rec> cmd;
    cmd.rec.qvtd_num = 0;
    int fd = qvtl_pf_open("/dev/qvt", O_RDWR);
    if (fd < 0)
        return -1;
    int rc = qvtl_pf_ioctl(fd, code, &cmd.args);
    qvtl_pf_close(fd);
    if (reply)
        *reply = cmd.rec;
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

// Queries leave the state file as it is, while the counters they read still
// advance.
TEST(SharedState, ReadsNeverWriteTheState)
{
    qvtsim::SimRoot sim(topology());
    sim.activate();
    struct stat before, after;
    ASSERT_EQ(stat(sim.path("/.qvtsim/state.json").c_str(), &before), 0);
    qvt_ioctl_ioc_stats_t first, second;
    ASSERT_EQ(send(QVT_IOCMD_IOC_GET_STATS, &first), (int)QVT_STATUS_OK);
    for (uint32_t code : {QVT_IOCMD_IOC_GET_ATTR, QVT_IOCMD_IOC_GET_INFO, QVT_IOCMD_PORT_GET_ATTR,
                          QVT_IOCMD_FLASH_GET_ATTR, QVT_IOCMD_VHBA_GET_ATTR})
        EXPECT_EQ(send<AnyRecord>(code), (int)QVT_STATUS_OK) << std::hex << code;
    ASSERT_EQ(send(QVT_IOCMD_IOC_GET_STATS, &second), (int)QVT_STATUS_OK);
    ASSERT_EQ(stat(sim.path("/.qvtsim/state.json").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_NE(memcmp(&first.ioc_stats, &second.ioc_stats, sizeof first.ioc_stats), 0);
}

off_t file_size(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_size : -1;
}

int open_descriptors()
{
    int n = 0;
    if (DIR *d = opendir("/proc/self/fd")) {
        while (readdir(d))
            n++;
        closedir(d);
    }
    return n;
}

// Whole journal lines that do not parse, in the journal and its previous file.
int torn_journal_lines(const qvtsim::SimRoot &sim)
{
    int torn = 0;
    for (const char *name : {"/.qvtsim/journal.jsonl.1", "/.qvtsim/journal.jsonl"}) {
        std::istringstream in(sim.read(name));
        std::string line;
        Json::Value v;
        while (std::getline(in, line))
            if (!qvtsim::parse_json(line, v) || !v.isObject() || !v.isMember("errno"))
                torn++;
    }
    return torn;
}

// Threads of one process open, use and close the same device node while
// another thread changes the state (so the node's kept descriptor is
// replaced) and the journal rotates, next to a thread that opens and closes
// descriptors of its own the way a server's connections do: every command
// succeeds, no descriptor is closed or written under its owner, every
// journal line is whole, and the threads leave no descriptor behind but the
// closed ones the process keeps for the next open of the node: at most one
// for each thread that had the node open at once.
TEST(SharedState, ThreadsOnOneNodeKeepTheirDescriptorsApart)
{
    qvtsim::SimRoot sim(topology(R"({"journal_max": 8192})"));
    sim.activate();
    ASSERT_EQ(send(QVT_IOCMD_IOC_GET_VERSION), (int)QVT_STATUS_OK);  // the node's kept descriptor
    int before = open_descriptors();

    const int kReaders = 8, kCommands = 1500;
    std::atomic<int> failures{0}, foreign{0}, running{kReaders};
    std::vector<std::thread> threads;
    for (int t = 0; t < kReaders; t++)
        threads.emplace_back([&] {
            for (int i = 0; i < kCommands; i++)
                if (send(QVT_IOCMD_IOC_GET_VERSION) != (int)QVT_STATUS_OK)
                    failures++;
            running--;
        });
    threads.emplace_back([&] {
        while (running.load() > 0)
            if (send(QVT_IOCMD_ADAPTER_RELOAD_FW) != (int)QVT_STATUS_OK)
                failures++;
    });
    threads.emplace_back([&] {
        while (running.load() > 0) {
            int p[2];
            if (pipe2(p, O_CLOEXEC) != 0) {
                foreign++;
                continue;
            }
            char out = 'q', in = 0;
            if (write(p[1], &out, 1) != 1 || read(p[0], &in, 1) != 1 || in != out)
                foreign++;
            if (close(p[0]) != 0 || close(p[1]) != 0)
                foreign++;
        }
    });
    for (std::thread &t : threads)
        t.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(foreign.load(), 0);
    EXPECT_GT(fw_reloads(sim), 0u);  // the state did change under the readers
    EXPECT_EQ(torn_journal_lines(sim), 0);
    EXPECT_GT(file_size(sim.path("/.qvtsim/journal.jsonl.1")), 0);
    EXPECT_LE(open_descriptors(), before + kReaders + 1);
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
