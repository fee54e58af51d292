// Waiting for a forked child with a bound, so that a child that hangs fails
// its test instead of holding the run up.
#ifndef QVT_TEST_CHILD_EXIT_H
#define QVT_TEST_CHILD_EXIT_H

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

namespace qvttest {

// Waits up to `seconds` for `child` to end: its exit status, or -1 when a
// signal ended it or it had to be killed (*stuck then says which, when
// given).
inline int child_exit_status(pid_t child, int seconds, bool *stuck = nullptr)
{
    if (stuck)
        *stuck = false;
    for (int i = 0; i < seconds * 100; i++) {
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    if (stuck)
        *stuck = true;
    return -1;
}

}  // namespace qvttest

#endif
