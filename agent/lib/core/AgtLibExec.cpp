/*
 * Starts programs with posix_spawn, points their standard streams where wanted by file actions,
 * and waits for them to end. Both entry points refuse a path that does not begin with a slash,
 * build the argument vector with argvOf and pass on the caller's environment. One reads standard
 * output through a pipe and tells only whether the program started; the other discards the output
 * and gives the exit status.
 */
#include "AgtLibExec.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char **environ;

namespace {

// The argument vector of `path` run with `args`: pointers into the strings,
// which must outlive it, ended by a null pointer.
std::vector<char *> argvOf(const std::string &path, const std::vector<std::string> &args)
{
    std::vector<char *> argv;
    // Two more than the arguments: the path in front and the null pointer at the end.
    argv.reserve(args.size() + 2);
    argv.push_back(const_cast<char *>(path.c_str()));
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    return argv;
}

}  // namespace

bool agtRunFirstLine(const std::string &path, const std::vector<std::string> &args, size_t maxLen,
                     std::string *out)
{
    out->clear();
    if (path.empty() || path[0] != '/')
        return false;

    int fds[2];
    // Close-on-exec keeps both ends out of programs that other threads start meanwhile; a copy of
    // the write end there would delay the end of file.
    if (pipe2(fds, O_CLOEXEC) != 0)
        return false;

    std::vector<char *> argv = argvOf(path, args);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The duplicate does not inherit close-on-exec, so it stays open in the program.
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);

    pid_t pid = -1;
    int rc = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's own write end must go before the reading starts, or read would never report the
    // end of file.
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        return false;
    }

    // Read everything, so the program never blocks on a full pipe, but keep
    // only the first line.
    bool lineDone = false;
    char buf[512];
    for (;;) {
        ssize_t n = read(fds[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        // Past the newline or maxLen, bytes are read but dropped: with maxLen 3, "abcd" gives
        // "abc".
        for (ssize_t i = 0; i < n && !lineDone; ++i) {
            if (buf[i] == '\n')
                lineDone = true;
            else if (out->size() < maxLen)
                out->push_back(buf[i]);
        }
    }
    close(fds[0]);

    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // The exit status has no say: a program that started and then failed still gives true.
    return true;
}

int agtRunQuiet(const std::string &path, const std::vector<std::string> &args)
{
    if (path.empty() || path[0] != '/')
        return kAgtRunFailed;
    std::vector<char *> argv = argvOf(path, args);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    int rc = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return kAgtRunFailed;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return kAgtRunFailed;
    }
    // A program that calls exit(3) gives 3; one ended by a signal gives -1, which no exit status
    // can be.
    return WIFEXITED(status) ? WEXITSTATUS(status) : kAgtRunFailed;
}
