// The qvttrc program itself: usage and open-failure texts, exit statuses,
// and a real file taken by its size; anything but a regular file is refused.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "TempRoot.h"

// Checks the built program from outside: each case prepares its input in a temporary folder,
// starts the program as a child process and compares the exit status and both output streams
// exactly. run() sends the child's streams into two files there and reads them back once the child
// has ended. Every run truncates and reuses the same two files, so the texts are taken into a
// RunResult before the next run starts.
extern char **environ;

namespace {

// A status of -1 means there was no exit status: the spawn failed or a signal ended the child. It
// cannot be mistaken for a real one, which lies in 0 to 255.
struct RunResult {
    int status = -1;
    std::string out, err;
};

class QvttrcTest : public ::testing::Test {
protected:
    std::string make_file(const std::string &name, const std::string &bytes)
    {
        EXPECT_TRUE(tmp.write(name, bytes));
        return tmp.path(name);
    }
    RunResult run(const std::vector<std::string> &args)
    {
        std::vector<char *> argv{const_cast<char *>(QVTTRC_PATH)};
        for (const std::string &a : args)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        std::string out = tmp.path("out"), err = tmp.path("err");
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        RunResult r;
        pid_t pid;
        int rc = posix_spawn(&pid, QVTTRC_PATH, &fa, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&fa);
        EXPECT_EQ(0, rc);
        if (rc != 0)
            return r;
        // A run that blocks is stopped after a while and fails the test.
        int ws = 0;
        // With WNOHANG, waitpid returns 0 while the child still runs, so 1000 sleeps of 10 ms
        // allow it about 10 seconds.
        for (int waited = 0; waitpid(pid, &ws, WNOHANG) == 0; waited++) {
            if (waited == 1000) {
                ADD_FAILURE() << "qvttrc did not end";
                kill(pid, SIGKILL);
                // Collects the killed child; ws then tells of a signal, so the status below
                // becomes -1.
                waitpid(pid, &ws, 0);
                break;
            }
            usleep(10000);
        }
        r.status = WIFEXITED(ws) ? WEXITSTATUS(ws) : -1;
        r.out = tmp.read("out");
        r.err = tmp.read("err");
        return r;
    }
    qvttest::TempRoot tmp{"qvttrc_cli_"};
    // Must stay below tmp: members are initialized in the order of their declaration, and this one
    // reads tmp's root.
    const std::string dir_ = tmp.root();
};

TEST_F(QvttrcTest, RefusedCommandLines)
{
    const std::string two_blanks =
        "Usage: qvttrc  \"trace file name\"\ntrace: require a trace file\n";
    const std::string one_blank = "Usage: qvttrc \"trace file name\"\n";
    // This file exists, yet the usage text is expected for it, because its name begins with help.
    std::string helpdesk = make_file("helpdesk.bin", std::string(64, '\0'));
    std::string missing = dir_ + "/missing.bin";
    std::string fifo = dir_ + "/trace.fifo";
    // Opening a FIFO for reading normally blocks until a writer comes, and none does here, so a
    // program that simply opened it would run into the time limit of run().
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    struct Case {
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {{}, two_blanks},
        {{missing, missing}, two_blanks},
        {{helpdesk}, one_blank},
        {{"--help"}, one_blank},
        {{missing}, "qvttrc: unable to open trace file: " + missing + "\n"},
        {{dir_}, "qvttrc: not a regular file: " + dir_ + "\n"},
        {{fifo}, "qvttrc: not a regular file: " + fifo + "\n"},
        {{"/dev/null"}, "qvttrc: not a regular file: /dev/null\n"},
    };
    for (const Case &c : cases) {
        RunResult r = run(c.args);
        EXPECT_EQ(1, r.status) << c.out;
        EXPECT_EQ(c.out, r.out);
        EXPECT_EQ("", r.err) << c.out;
    }
}

TEST_F(QvttrcTest, EmptyFilePrintsTheRingHeader)
{
    RunResult r = run({make_file("empty.bin", "")});
    EXPECT_EQ(0, r.status);
    EXPECT_EQ("head\ttail\tntrc\tstopped\tticks\t\t\n" + std::string(80, '-') + "\n" +
                  "0    \t0    \t0    \t0    \t0    \t\n\n",
              r.out);
    EXPECT_EQ("", r.err);
}

TEST_F(QvttrcTest, FirmwareLogSizedFileReportsCorruptSectionsOnStandardError)
{
    RunResult r = run({make_file("fw.log", std::string(131072, '\0'))});
    EXPECT_EQ(0, r.status);
    EXPECT_EQ("", r.out);
    const std::string stars(29, '*');
    EXPECT_EQ(stars + "\nFW log section 0 is corrupted\n" + stars + "\n" + stars +
                  "\nFW log section 1 is corrupted\n" + stars + "\n",
              r.err);
}

}  // namespace
