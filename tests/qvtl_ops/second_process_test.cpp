// Every change made here is seen by another process over the same
// simulated root: the peek program prints what it finds.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ops_fixture.h"
#include "qvtl_adapter.h"
#include "qvtl_flash.h"
#include "qvtl_port.h"
#include "qvtl_status.h"
#include "qvtl_trunk.h"

// Starts the peek program as a child process between library calls and looks for the expected line
// in what it prints. The child scans the adapters afresh, so a match shows that a change reached
// the state kept under the simulated root and not just this process's memory. peek() runs the
// child and collects its output, sees() searches it, and the test alternates changes with these
// checks.
extern char **environ;

namespace {

class SecondProcess : public OpsSim {
protected:
    // The peek program's output, run with the root and the simulator.
    std::string peek()
    {
        int fds[2];
        EXPECT_EQ(pipe(fds), 0);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
        posix_spawn_file_actions_addclose(&fa, fds[0]);
        std::vector<std::string> env = {"QVT_ROOT=" + sim.root(),
                                        std::string("QVT_PLATFORM=") + qvtsim::SimRoot::library()};
        // Inherited QVT_ variables are dropped, so the two entries above are the only ones with
        // that prefix in the child.
        for (char **e = environ; *e; e++)
            if (strncmp(*e, "QVT_", 4) != 0)
                env.push_back(*e);
        // These pointers refer into the strings of env, so env must not grow any more from here
        // on: a push_back could move the strings.
        std::vector<char *> envp;
        for (auto &s : env)
            envp.push_back(&s[0]);
        envp.push_back(nullptr);
        char *argv[] = {const_cast<char *>(QVT_OPS_PEEK), nullptr};
        pid_t pid;
        EXPECT_EQ(posix_spawn(&pid, QVT_OPS_PEEK, &fa, nullptr, argv, envp.data()), 0);
        posix_spawn_file_actions_destroy(&fa);
        // The parent's write end must be closed before reading, because read() reports the end
        // only when no process holds a write end; the loop would otherwise never finish.
        close(fds[1]);
        std::string out;
        char buf[1024];
        ssize_t n;
        while ((n = read(fds[0], buf, sizeof buf)) > 0)
            out.append(buf, (size_t)n);
        close(fds[0]);
        int status = 0;
        // Waiting comes after the pipe is drained, since a child blocked on a full pipe would
        // never exit.
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
        return out;
    }
    bool sees(const std::string &line)
    {
        std::string out = peek();
        // The added newline makes the match run to the end of the line.
        bool found = out.find(line + "\n") != std::string::npos;
        EXPECT_TRUE(found) << "expected \"" << line << "\" in:\n" << out;
        return found;
    }
};

TEST_F(SecondProcess, SeesEveryChange)
{
    EXPECT_TRUE(sees("port 1 1 state 5 speed 16 trunked 0"));

    qvtl_adapter_set_name(1, "renamed adapter");
    ASSERT_EQ(qvtl_get_last_error(), QVT_STATUS_OK);
    EXPECT_TRUE(sees("adapter 1 name renamed adapter"));

    ASSERT_EQ(qvtl_port_disable(fc1), QVT_STATUS_OK);
    EXPECT_TRUE(sees("port 1 1 state 8 speed 16 trunked 0"));
    ASSERT_EQ(qvtl_port_enable(fc1), QVT_STATUS_OK);
    EXPECT_TRUE(sees("port 1 1 state 5 speed 16 trunked 0"));

    ASSERT_EQ(qvtl_port_cfg_speed(fc0, QVT_PORT_SPEED_8GBPS), QVT_STATUS_OK);
    EXPECT_TRUE(sees("port 1 0 state 5 speed 8 trunked 0"));
    // Port 0 returns to 16G because qvtl_trunk_enable refuses ports of different speeds.
    ASSERT_EQ(qvtl_port_cfg_speed(fc0, QVT_PORT_SPEED_16GBPS), QVT_STATUS_OK);

    ASSERT_EQ(qvtl_trunk_enable(1), QVT_STATUS_OK);
    std::string out = peek();
    EXPECT_NE(out.find("port 1 0 state 5 speed 16 trunked 1\n"), std::string::npos) << out;
    EXPECT_NE(out.find("port 1 1 state 5 speed 16 trunked 1\n"), std::string::npos) << out;
    ASSERT_EQ(qvtl_trunk_disable(1), QVT_STATUS_OK);
    EXPECT_TRUE(sees("port 1 1 state 5 speed 16 trunked 0"));

    const uint8_t data[16] = {0xC0, 0xFF, 0xEE, 0x00, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    ASSERT_EQ(qvtl_flash_update_part(fc0, QVT_FLASH_PART_FWCFG, 0, data, QVT_FALSE, sizeof data),
              QVT_STATUS_OK);
    EXPECT_TRUE(sees("flash 1 c0ffee000102030405060708090a0b0c"));
    uint8_t back[16];
    // The partition was written through fc0 and is read through fc1, so both functions must reach
    // the same flash.
    ASSERT_EQ(qvtl_flash_read_part(fc1, QVT_FLASH_PART_FWCFG, 0, back, sizeof back, QVT_FALSE),
              QVT_STATUS_OK);
    EXPECT_EQ(memcmp(back, data, sizeof data), 0);
}

}  // namespace
