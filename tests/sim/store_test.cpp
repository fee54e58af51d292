// The shared state under concurrent and dying writers, and the bounded
// journal.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <numeric>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "OpenDescriptors.h"
#include "qvt_adapter_records.h"
#include "qvt_flash_records.h"
#include "qvt_ioc_records.h"
#include "qvt_port_records.h"
#include "qvtl_pcifn.h"
#include "qvtl_platform.h"
#include "qvtsim_testing.h"
#include "RunProgram.h"
#include "sim_journal_line.h"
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

// Journal lines that are not whole, in the journal and its previous file
// (read with every waiting line written out).
int torn_journal_lines(const qvtsim::SimRoot &sim)
{
    std::string text = qvtsim::journal_text(sim.root());
    int torn = !text.empty() && text.back() != '\n';
    std::istringstream in(text);
    std::string line;
    Json::Value v;
    while (std::getline(in, line))
        if (!qvtsim::parse_json(line, v) || !v.isObject() || !v.isMember("errno"))
            torn++;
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
    int before = qvttest::open_descriptors();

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
    EXPECT_LE(qvttest::open_descriptors(), before + kReaders + 1);
}

// A line's fields as JSON: numbers at their extremes, texts with quotes,
// backslashes and control characters escaped, and a second line in the
// same thread writing into a buffer of its own.
TEST(Journal, LineFieldsAreWrittenAsJson)
{
    qvtsim::JournalLine outer;
    {
        qvtsim::JournalLine inner;
        inner.num("min", INT64_MIN).num("max", INT64_MAX).num("zero", 0);
        inner.str("text", std::string("a\"b\\c\x01\n\x1f") + '\0' + "end");
        inner.hex("bytes", "\x00\xab\xff", 3);
        EXPECT_EQ(inner.finish(),
                  "{\"min\":-9223372036854775808,\"max\":9223372036854775807,\"zero\":0,"
                  "\"text\":\"a\\\"b\\\\c\\u0001\\u000a\\u001f\\u0000end\","
                  "\"bytes\":\"00abff\"}\n");
    }
    outer.str("node", "/dev/qvt").num("status", -1);
    EXPECT_EQ(outer.finish(), "{\"node\":\"/dev/qvt\",\"status\":-1}\n");
    EXPECT_EQ(qvtsim::JournalLine().finish(), "{}\n");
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

    // The journal reads on from the previous file; the last command is last.
    std::vector<qvtsim::JournalEntry> entries = sim.journal();
    ASSERT_GT(entries.size(), 10u);
    EXPECT_LT(entries.size(), 301u);
    EXPECT_EQ(entries.back().code, QVT_IOCMD_IOC_RESET_STATS);
    EXPECT_EQ(entries.front().code, QVT_IOCMD_IOC_GET_VERSION);

    std::string journal = sim.path("/.qvtsim/journal.jsonl");
    // Lines are written out every quarter of the limit, and the size looked
    // at after each write.
    EXPECT_GT(file_size(journal), 0);
    EXPECT_LE(file_size(journal), kMax + kMax / 4 + 512);
    EXPECT_GT(file_size(journal + ".1"), kMax);
    EXPECT_LE(file_size(journal + ".1"), kMax + kMax / 4 + 512);
    EXPECT_EQ(file_size(journal + ".2"), -1);
}

// A version query whose journal line names its sender and its place in the
// sender's sequence, in bytes the driver does not read (the status word sent
// and the reserved half-word).
int send_tagged(uint32_t who, uint16_t seq)
{
    qvtl_cmd<qvt_ioctl_gen_t> cmd;
    cmd.rec.status = who;
    cmd.rec.rsvd = seq;
    int fd = qvtl_pf_open("/dev/qvt", O_RDWR);
    if (fd < 0)
        return -1;
    int rc = qvtl_pf_ioctl(fd, QVT_IOCMD_IOC_GET_VERSION, &cmd.args);
    qvtl_pf_close(fd);
    return rc == 0 ? (int)cmd.rec.status : -1;
}

struct Tag {
    uint32_t who;
    uint16_t seq;
};

// The tagged queries of the journal, in its order.
std::vector<Tag> tags(const std::vector<qvtsim::JournalEntry> &entries)
{
    std::vector<Tag> out;
    for (const qvtsim::JournalEntry &e : entries)
        if (e.code == QVT_IOCMD_IOC_GET_VERSION && qvtsim::u32_at(e.payload, 0) != 0)
            out.push_back({qvtsim::u32_at(e.payload, 0), qvtsim::u16_at(e.payload, 6)});
    return out;
}

// Memory a test shares with the processes it forks.
template <class T>
T *shared_memory()
{
    void *p = mmap(nullptr, sizeof(T), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    return p == MAP_FAILED ? nullptr : new (p) T();
}

// A child process running `fn`, which exits with status 0 when it returns
// true; killed when the test leaves it running.
class Child {
public:
    explicit Child(const std::function<bool()> &fn) : pid_(fork())
    {
        if (pid_ == 0)
            _exit(fn() ? 0 : 1);
    }
    ~Child() { stop(); }
    Child(const Child &) = delete;
    Child &operator=(const Child &) = delete;

    bool started() const { return pid_ > 0; }
    // Waits for its end; its wait status (-1 when it cannot be had).
    int wait()
    {
        int status = -1;
        if (pid_ > 0 && waitpid(pid_, &status, 0) != pid_)
            status = -1;
        pid_ = -1;
        return status;
    }
    // Kills it (SIGKILL) and waits for its end.
    void stop()
    {
        if (pid_ > 0)
            kill(pid_, SIGKILL);
        wait();
    }

private:
    pid_t pid_;
};

// Threads of two processes journal at once, then the two processes take
// turns: the journal holds every command once, each thread's in its order,
// and the turns alternate as they were answered. No process reads the
// journal before both have exited without writing it out (_exit).
TEST(Journal, OneOrderAcrossProcessesAndThreads)
{
    qvtsim::SimRoot sim(topology());
    sim.activate();
    const int kThreads = 4, kCommands = 400, kTurns = 200;
    const uint32_t kTurnTag = 0x7000;
    int to_second[2], to_first[2];
    ASSERT_EQ(pipe(to_second), 0);
    ASSERT_EQ(pipe(to_first), 0);

    auto run = [&](int process) {
        int in = process == 0 ? to_first[0] : to_second[0];
        int out = process == 0 ? to_second[1] : to_first[1];
        close(process == 0 ? to_first[1] : to_second[1]);  // the other's end ends with it
        close(process == 0 ? to_second[0] : to_first[0]);
        std::atomic<int> failures{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; t++)
            threads.emplace_back([&, t] {
                for (int i = 0; i < kCommands; i++)
                    if (send_tagged(0x100 * (process + 1) + t, (uint16_t)i) != QVT_STATUS_OK)
                        failures++;
            });
        for (std::thread &t : threads)
            t.join();
        // Turns: the first process answers even ones, the second odd ones,
        // each after the other's answer.
        char token = 't';
        for (int turn = process; turn < kTurns; turn += 2) {
            if (turn > 0 && read(in, &token, 1) != 1)
                return false;
            if (send_tagged(kTurnTag, (uint16_t)turn) != QVT_STATUS_OK)
                return false;
            if (turn + 1 < kTurns && write(out, &token, 1) != 1)
                return false;
        }
        return failures.load() == 0;
    };
    Child first([&] { return run(0); });
    Child second([&] { return run(1); });
    for (int fd : {to_second[0], to_second[1], to_first[0], to_first[1]})
        close(fd);
    ASSERT_TRUE(first.started() && second.started());
    EXPECT_EQ(first.wait(), 0);
    EXPECT_EQ(second.wait(), 0);

    std::map<uint32_t, int> next;  // by sender: the sequence number expected next
    for (const Tag &tag : tags(sim.journal())) {
        EXPECT_EQ(tag.seq, next[tag.who]) << "sender " << std::hex << tag.who;
        next[tag.who] = tag.seq + 1;
    }
    EXPECT_EQ(next.size(), 2u * kThreads + 1);
    for (const auto &sender : next)
        EXPECT_EQ(sender.second, sender.first == kTurnTag ? kTurns : kCommands)
            << "sender " << std::hex << sender.first;
    EXPECT_EQ(torn_journal_lines(sim), 0);
}

// While another process's threads journal, each read through the
// simulator's functions (here, and by the qvtsim tool) holds every command
// answered before it began; after that process is killed, every command it
// answered is still there.
TEST(Journal, ReaderSeesEveryAnsweredCommand)
{
    qvtsim::SimRoot sim(topology());
    sim.activate();
    const int kThreads = 3, kCommands = 3000;
    struct Progress {
        std::atomic<int> answered[kThreads];
        std::atomic<bool> idle;
    };
    Progress *progress = shared_memory<Progress>();
    ASSERT_NE(progress, nullptr);
    Child child([&] {
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; t++)
            threads.emplace_back([&, t] {
                for (int i = 0; i < kCommands; i++) {
                    if (send_tagged(0x200 + t, (uint16_t)i) != QVT_STATUS_OK)
                        return;
                    progress->answered[t]++;
                }
            });
        for (std::thread &t : threads)
            t.join();
        progress->idle = true;
        pause();  // killed, never exits
        return false;
    });
    ASSERT_TRUE(child.started());

    auto answered = [&] {
        std::vector<int> n(kThreads);
        for (int t = 0; t < kThreads; t++)
            n[t] = progress->answered[t].load();
        return n;
    };
    auto found = [&] {
        std::vector<int> n(kThreads, 0);
        for (const Tag &tag : tags(sim.journal()))
            if (tag.who >= 0x200 && tag.who < 0x200u + kThreads)
                n[tag.who - 0x200]++;
        return n;
    };
    for (int round = 0; round < 5000 && !progress->idle.load(); round++) {
        std::vector<int> before = answered();
        std::vector<int> now = found();
        for (int t = 0; t < kThreads; t++)
            ASSERT_GE(now[t], before[t]) << "round " << round << ", thread " << t;
        if (round == 1) {  // a reader in another process
            std::vector<int> before = answered();
            std::string out;
            ASSERT_EQ(
                qvttest::run_program({QVTSIM_TOOL, "journal", "--root", sim.root()}, {}, &out), 0);
            EXPECT_GE(std::count(out.begin(), out.end(), '\n'),
                      std::accumulate(before.begin(), before.end(), 0));
        }
    }
    for (int i = 0; i < 10000 && !progress->idle.load(); i++)
        usleep(1000);
    ASSERT_TRUE(progress->idle.load());
    child.stop();
    EXPECT_EQ(found(), std::vector<int>(kThreads, kCommands));
    munmap(progress, sizeof *progress);
}

// Clearing drops the lines written and those still waiting, from another
// process as from this one; the journal goes on from nothing.
TEST(Journal, ClearDropsWrittenAndWaitingLines)
{
    qvtsim::SimRoot sim(topology());
    sim.activate();
    std::string journal = sim.path("/.qvtsim/journal.jsonl");
    for (bool by_tool : {true, false}) {
        for (int i = 0; i < 40; i++)
            ASSERT_EQ(send_tagged(0x300, (uint16_t)i), (int)QVT_STATUS_OK);
        ASSERT_EQ(tags(sim.journal()).size(), 40u);  // written out
        for (int i = 40; i < 50; i++)
            ASSERT_EQ(send_tagged(0x300, (uint16_t)i), (int)QVT_STATUS_OK);
        std::string written = sim.read("/.qvtsim/journal.jsonl");
        ASSERT_EQ(std::count(written.begin(), written.end(), '\n'), 40);  // the last ten wait

        if (by_tool) {
            std::string out;
            EXPECT_EQ(qvttest::run_program(
                          {QVTSIM_TOOL, "journal", "--root", sim.root(), "--clear"}, {}, &out),
                      0);
        } else {
            sim.clear_journal();
        }
        EXPECT_EQ(file_size(journal), -1);
        EXPECT_TRUE(sim.journal().empty());
        ASSERT_EQ(send_tagged(0x300, 50), (int)QVT_STATUS_OK);
        std::vector<Tag> left = tags(sim.journal());
        ASSERT_EQ(left.size(), 1u);
        EXPECT_EQ(left[0].seq, 50);
        sim.clear_journal();
    }
}

// Readers of the file itself find every line of a process that exited or
// released the root; of one that ended at once (_exit, as the agent stops),
// once `qvtsim journal --flush` wrote the waiting lines out.
TEST(Journal, StoppedProcessesLinesReachTheFile)
{
    qvtsim::SimRoot sim(topology());
    sim.activate();
    enum Stop {
        exits,
        releases,
        ends_at_once
    };
    for (Stop stop : {exits, releases, ends_at_once}) {
        fflush(nullptr);  // nothing of this process's output is written twice
        Child child([&] {
            for (int i = 0; i < 5; i++)
                if (send_tagged(0x600, (uint16_t)i) != QVT_STATUS_OK)
                    return false;
            if (stop == exits)
                exit(0);
            if (stop == releases)
                qvtl_platform_detach();
            return true;  // leaves without the exit's handlers
        });
        ASSERT_TRUE(child.started());
        ASSERT_EQ(child.wait(), 0);
        if (stop == ends_at_once) {
            std::string out;
            ASSERT_EQ(qvttest::run_program(
                          {QVTSIM_TOOL, "journal", "--root", sim.root(), "--flush"}, {}, &out),
                      0);
        }
        std::string text = sim.read("/.qvtsim/journal.jsonl");
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 5) << "stop " << stop;
        sim.clear_journal();
    }
}

// Processes killed while their threads journal, the journal rotating and
// its writes cut off at any point, leave only whole lines, each thread's in
// its order without a gap or a repeat, and a journal that goes on. Attribute
// queries (lines of about 3.3 KiB) go straight to the file past a quarter of
// the limit; the tagged queries wait in the buffer.
TEST(Journal, KilledWritersLeaveOnlyWholeLines)
{
    qvtsim::SimRoot sim(topology(R"({"journal_max": 12288})"));
    sim.activate();
    const int kThreads = 4, kRounds = 30;
    std::atomic<int> *answered = shared_memory<std::atomic<int>>();
    ASSERT_NE(answered, nullptr);
    for (int round = 0; round < kRounds; round++) {
        answered->store(0);
        Child child([&] {
            std::vector<std::thread> threads;
            for (int t = 0; t < kThreads; t++)
                threads.emplace_back([&, t] {
                    for (int i = 0;; i++) {
                        if (t % 2)
                            send<AnyRecord>(QVT_IOCMD_IOC_GET_ATTR);
                        send_tagged(0x400 + 0x10 * round + t, (uint16_t)i);
                        (*answered)++;
                    }
                });
            for (std::thread &t : threads)
                t.join();
            return false;
        });
        ASSERT_TRUE(child.started());
        for (int i = 0; i < 5000 && answered->load() == 0; i++)
            usleep(1000);
        usleep(500 * (round % 8));
        child.stop();
        ASSERT_EQ(torn_journal_lines(sim), 0) << "round " << round;
        // Rotation drops the oldest lines: each sender's that are left follow on.
        std::map<uint32_t, int> next;  // by sender: the sequence number expected next
        for (const Tag &tag : tags(sim.journal())) {
            auto it = next.find(tag.who);
            if (it != next.end()) {
                EXPECT_EQ(tag.seq, it->second)
                    << "round " << round << ", sender " << std::hex << tag.who;
            }
            next[tag.who] = tag.seq + 1;
        }
        // The round's last answers are among the newest lines.
        EXPECT_TRUE(next.lower_bound(0x400 + 0x10 * round) !=
                    next.lower_bound(0x400 + 0x10 * round + kThreads))
            << "round " << round;
    }
    ASSERT_EQ(send(QVT_IOCMD_IOC_RESET_STATS), (int)QVT_STATUS_OK);
    std::vector<qvtsim::JournalEntry> entries = sim.journal();
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.back().code, QVT_IOCMD_IOC_RESET_STATS);
    EXPECT_EQ(torn_journal_lines(sim), 0);
    munmap(answered, sizeof *answered);
}

// A process that dies while writing the journal out (here: past its file
// size limit, which cuts the write short and kills it) holding the buffer's
// mutex leaves a note by which the next holder cuts the file back: the
// reader then finds every command the process answered once, whole, and not
// the one it was journalling, whether that one's line went straight to the
// file or the waiting lines went first.
TEST(Journal, WriteCutShortByDeathIsMadeWhole)
{
    qvtsim::SimRoot sim(topology(R"({"journal_max": 12288})"));
    sim.activate();
    std::atomic<int> *answered = shared_memory<std::atomic<int>>();
    ASSERT_NE(answered, nullptr);
    for (bool long_line : {true, false}) {
        sim.clear_journal();
        ASSERT_EQ(send_tagged(0x500, 0), (int)QVT_STATUS_OK);
        ASSERT_EQ(tags(sim.journal()).size(), 1u);  // written out
        const rlim_t limit = (rlim_t)file_size(sim.path("/.qvtsim/journal.jsonl")) + 100;
        answered->store(0);
        Child child([&] {
            struct rlimit no_core = {0, 0}, file_limit = {limit, limit};
            setrlimit(RLIMIT_CORE, &no_core);
            setrlimit(RLIMIT_FSIZE, &file_limit);
            if (long_line)  // about 3.3 KiB: straight to the file
                send<AnyRecord>(QVT_IOCMD_IOC_GET_ATTR);
            for (int i = 1; !long_line && i < 1000; i++) {
                if (send_tagged(0x500, (uint16_t)i) != QVT_STATUS_OK)
                    break;
                (*answered)++;
            }
            return true;
        });
        int status = child.wait();
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << std::hex << status;

        EXPECT_EQ(torn_journal_lines(sim), 0);
        std::vector<qvtsim::JournalEntry> entries = sim.journal();
        std::vector<Tag> found = tags(entries);
        ASSERT_EQ((int)found.size(), 1 + answered->load()) << "long line: " << long_line;
        for (size_t i = 0; i < found.size(); i++)
            EXPECT_EQ(found[i].seq, i);
        EXPECT_EQ(entries.size(), found.size());  // not the attribute query
        EXPECT_EQ(answered->load() > 0, !long_line);
    }
    munmap(answered, sizeof *answered);
}
}  // namespace
