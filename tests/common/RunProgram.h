// Runs a program as a user would and collects what it printed, for the tests
// that drive the system's programs and scripts from outside.
#ifndef QVT_TEST_RUN_PROGRAM_H
#define QVT_TEST_RUN_PROGRAM_H

#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char **environ;

namespace qvttest {

struct RunOptions {
    std::vector<std::string> env;  // "NAME=value" entries that win over this process's
    std::string cwd;               // the program's working folder; empty: this one's
    bool merge_stderr = false;     // standard error into the output too
};

// Runs argv (argv[0] a path) with standard input from /dev/null; returns its
// exit status, -1 when it could not run or did not exit; what it wrote to
// standard output (and standard error with merge_stderr) goes to *out. The
// output goes through a file, not a pipe, so a daemon the program leaves
// running never holds the test up.
inline int run_program(const std::vector<std::string> &argv, const RunOptions &opt,
                       std::string *out)
{
    out->clear();
    std::string out_path = std::string(P_tmpdir) + "/qvt-run-XXXXXX";
    int fd = mkostemp(&out_path[0], O_CLOEXEC);
    if (fd < 0)
        return -1;
    unlink(out_path.c_str());

    std::vector<char *> args, envp;
    for (const std::string &a : argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    for (const std::string &e : opt.env)  // first, so that getenv finds them
        envp.push_back(const_cast<char *>(e.c_str()));
    for (char **e = environ; *e; e++)
        envp.push_back(*e);
    envp.push_back(nullptr);

    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&fa, fd, 1);
    if (opt.merge_stderr)
        posix_spawn_file_actions_adddup2(&fa, fd, 2);
    if (!opt.cwd.empty())
        posix_spawn_file_actions_addchdir_np(&fa, opt.cwd.c_str());
    pid_t pid;
    int rc = posix_spawn(&pid, args[0], &fa, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    int status = -1, result = -1;
    if (rc == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        result = WEXITSTATUS(status);

    char buf[4096];
    ssize_t n;
    lseek(fd, 0, SEEK_SET);
    while ((n = read(fd, buf, sizeof buf)) > 0)
        out->append(buf, (size_t)n);
    close(fd);
    return result;
}

}  // namespace qvttest

#endif
