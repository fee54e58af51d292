/*
 * Gives the process two ways to end on a signal. agentInstallSignalHandlers opens the log socket
 * and points the signals at fatalSignal, which may interrupt code anywhere and so builds its text
 * by hand in stack buffers. After agentBlockStopSignals, the thread from agentStartSignalThread
 * receives the stop signals through sigwait as ordinary code, so it can use printf and run
 * ExitHandler. SIGSEGV, SIGABRT, SIGFPE and SIGILL stay with fatalSignal throughout, which does
 * not run ExitHandler.
 */
#include "AgentSignals.h"

#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <syslog.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "UnixAgent.h"

namespace {

// Datagram socket to the system log, opened before any signal can arrive so
// that the fatal path needs no allocation or locking.
int g_syslogSocket = -1;
std::atomic<bool> g_exitHandlerRan{false};
std::atomic<bool> g_terminalSaved{false};
struct termios g_savedTerminal;

void openSyslogSocket()
{
    int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return;
    sockaddr_un addr;
    memset(&addr, 0, sizeof(addr));
    addr.sun_family = AF_UNIX;
    strncpy(addr.sun_path, "/dev/log", sizeof(addr.sun_path) - 1);
    if (connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)) != 0) {
        close(fd);
        return;
    }
    g_syslogSocket = fd;
}

// Appends the decimal text of n to buffer at *pos; async-signal-safe.
void appendNumber(char *buffer, size_t *pos, int n)
{
    // Digits come out lowest first, so 15 is stored as 5, 1 and the last loop writes them
    // backwards. Twelve bytes hold the ten digits of a 32-bit value.
    char digits[12];
    size_t count = 0;
    // Negating as unsigned keeps the lowest int defined, where -n would overflow.
    unsigned value = n < 0 ? 0u - static_cast<unsigned>(n) : static_cast<unsigned>(n);
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    if (n < 0)
        buffer[(*pos)++] = '-';
    while (count > 0)
        buffer[(*pos)++] = digits[--count];
}

void appendText(char *buffer, size_t *pos, const char *text)
{
    while (*text != '\0')
        buffer[(*pos)++] = *text++;
}

// The fatal path: only async-signal-safe calls.
void fatalSignal(int sig)
{
    if (g_terminalSaved.load())
        tcsetattr(STDIN_FILENO, TCSANOW, &g_savedTerminal);
    // The append helpers check no bounds, so the buffers must fit the longest text: 7 + 11 + 21 +
    // 2 = 41 bytes here.
    char line[96];
    size_t pos = 0;
    appendText(line, &pos, "Signal ");
    appendNumber(line, &pos, sig);
    appendText(line, &pos, " received. Exiting...");
    if (g_syslogSocket >= 0) {
        char record[128];
        size_t rpos = 0;
        appendText(record, &rpos, "<29>vltagent: ");  // facility daemon, level notice
        memcpy(record + rpos, line, pos);
        ssize_t sent = send(g_syslogSocket, record, rpos + pos, MSG_DONTWAIT | MSG_NOSIGNAL);
        (void)sent;
    }
    appendText(line, &pos, "\n\n");
    ssize_t written = write(STDOUT_FILENO, line, pos);
    (void)written;
    _exit(1);
}

void *signalThread(void *)
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGUSR1);
    int sig = 0;
    // sigwait returns 0 once it has taken a signal and an error number otherwise. The set must
    // already be blocked in this thread, which inherits its mask from the creating thread.
    while (sigwait(&set, &sig) != 0) {
    }
    logSignalInfo(sig);
    printf("Signal %d received. Exiting...\n\n", sig);
    fflush(stdout);
    agentRunExitHandlerOnce();
    fflush(stdout);
    // Ends at once: other threads may still be serving, so the process does
    // not run static destructors under them.
    _exit(1);
    return nullptr;
}

}  // namespace

void agentInstallSignalHandlers()
{
    openSyslogSocket();
    struct sigaction action;
    memset(&action, 0, sizeof(action));
    sigemptyset(&action.sa_mask);
    action.sa_handler = fatalSignal;
    for (int sig : {SIGTERM, SIGABRT, SIGFPE, SIGILL, SIGINT, SIGSEGV})
        sigaction(sig, &action, nullptr);
    signal(SIGHUP, SIG_IGN);
    sigaction(SIGUSR1, &action, nullptr);
    signal(SIGPIPE, SIG_IGN);
}

void agentBlockStopSignals()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

bool agentStartSignalThread()
{
    pthread_t thread;
    if (pthread_create(&thread, nullptr, signalThread, nullptr) != 0)
        return false;
    pthread_detach(thread);
    return true;
}

void agentRunExitHandlerOnce()
{
    // exchange returns the earlier value, so of two threads arriving together just one sees false;
    // the other goes on without waiting for ExitHandler.
    if (!g_exitHandlerRan.exchange(true))
        ExitHandler();
}

void agentRememberTerminal(const struct termios *saved)
{
    if (saved == nullptr) {
        g_terminalSaved.store(false);
        return;
    }
    // Copied before the flag is set, so a handler that sees true finds complete settings.
    g_savedTerminal = *saved;
    g_terminalSaved.store(true);
}
