/*
 * Runs a server inside the test process and talks to it over plain loopback sockets. A
 * RunningServer is built, its record adjusted, then started; clients connect to the port it
 * reports, and its destructor stops the loop before freeing the record. Exchange joins
 * ConnectLoopback and ReadAll into one request and reply, and the string helpers cut that reply
 * into status line, headers and body. RunProgram covers the stand-alone server, reading the
 * child's output through the same ReadAll.
 */
#include "test_server.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#ifndef HTTPSERVER_DEMO_PATH
#error "HTTPSERVER_DEMO_PATH must name the stand-alone server program"
#endif

namespace {

// Steady clock, so a change of the system time cannot stretch or cut a deadline.
long long nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

RunningServer::RunningServer(const std::string &documentRoot)
{
    // This holds for the whole process: a write to a connection the peer has closed then fails
    // with an error instead of ending the test program.
    signal(SIGPIPE, SIG_IGN);
    ServerCreate(&srv_, "HTTPServer", 0, documentRoot.c_str(), nullptr, "127.0.0.1");
    srv_.secureport = 0;  // a free port for TLS too: tests run at once must not share 443
    srv_.timeout = 5;     // idle test connections end quickly
}

void RunningServer::start()
{
    ServerInit(&srv_);
    // The record was made with port 0, so the real port is known only once ServerInit has run. It
    // is read here, before the loop thread starts using the record.
    port_ = ServerBoundPort(&srv_);
    started_ = true;
    loop_ = std::thread([this] { ServerRunOnDemand(&srv_); });
}

RunningServer::~RunningServer()
{
    // The loop thread uses srv_, so it must be stopped and joined before the listening socket is
    // closed and the record freed. A server that was never started has no thread to join and is
    // only freed.
    if (started_) {
        ServerStop(&srv_);
        loop_.join();
        SocketClose(&srv_.listensock);
    }
    ServerFree(&srv_);
}

boolean EchoLengthHandler(TSession *r)
{
    if (strcmp(r->uri, "/echo") != 0)
        return FALSE;
    // TRUE means the URL was handled, even when reading the body failed; only a foreign URL gives
    // FALSE.
    if (!RequestQueryRead(r))
        return TRUE;
    std::string text = "got " + std::to_string(r->content_length);
    ResponseStatus(r, 200);
    ResponseContentLength(r, text.size());
    ResponseWrite(r);
    HTTPWriteString(r, text.c_str());
    return TRUE;
}

int ConnectLoopback(uint16 port)
{
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    struct sockaddr_in sa;
    memset(&sa, 0, sizeof(sa));
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<struct sockaddr *>(&sa), sizeof(sa)) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

std::string ReadAll(int fd, bool *closed, int waitMs)
{
    std::string out;
    // One deadline covers all rounds, so a peer that trickles bytes cannot extend the wait.
    long long deadline = nowMs() + waitMs;
    if (closed)
        *closed = false;
    for (;;) {
        long long left = deadline - nowMs();
        if (left <= 0)
            return out;
        struct pollfd pfd = {fd, POLLIN, 0};
        int rc = poll(&pfd, 1, int(left));
        if (rc <= 0)
            return out;
        char buffer[65536];
        ssize_t got = read(fd, buffer, sizeof(buffer));  // sockets and pipes alike
        // A read error counts as closed too; running out of time leaves the flag false.
        if (got <= 0) {
            if (closed)
                *closed = true;
            return out;
        }
        out.append(buffer, size_t(got));
    }
}

std::string ReadUntil(int fd, const std::string &suffix, int waitMs)
{
    std::string out;
    long long deadline = nowMs() + waitMs;
    // Only the end of everything received is compared: with 6 bytes and a 4-byte suffix, from
    // offset 2. Bytes arriving behind the suffix in the same read keep the loop waiting.
    while (out.size() < suffix.size() ||
           out.compare(out.size() - suffix.size(), suffix.size(), suffix) != 0) {
        long long left = deadline - nowMs();
        struct pollfd pfd = {fd, POLLIN, 0};
        if (left <= 0 || poll(&pfd, 1, int(left)) <= 0)
            break;
        char buffer[65536];
        ssize_t got = recv(fd, buffer, sizeof(buffer), 0);
        if (got <= 0)
            break;
        out.append(buffer, size_t(got));
    }
    return out;
}

std::string Exchange(uint16 port, const std::string &request, bool *closed, int waitMs)
{
    int fd = ConnectLoopback(port);
    if (fd < 0)
        return "";
    size_t sent = 0;
    // A failed send only ends the sending; whatever the server answered is still read below.
    while (sent < request.size()) {
        ssize_t n = send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            break;
        sent += size_t(n);
    }
    std::string response = ReadAll(fd, closed, waitMs);
    close(fd);
    return response;
}

std::string StatusLine(const std::string &response)
{
    return response.substr(0, response.find("\r\n"));
}

std::vector<std::string> HeaderLines(const std::string &response)
{
    std::vector<std::string> lines;
    size_t end = response.find("\r\n\r\n");
    size_t pos = response.find("\r\n");
    // Each pass takes the text between two line ends. The last header's line end is also where the
    // empty line begins, so pos reaches end and the loop stops.
    while (pos != std::string::npos && pos < end) {
        size_t next = response.find("\r\n", pos + 2);
        lines.push_back(response.substr(pos + 2, next - pos - 2));
        pos = next;
    }
    return lines;
}

std::string Body(const std::string &response)
{
    size_t end = response.find("\r\n\r\n");
    return end == std::string::npos ? "" : response.substr(end + 4);
}

int RunProgram(const std::vector<std::string> &argv, std::string *output, int killAfterMs)
{
    int pipes[2];
    if (pipe2(pipes, O_CLOEXEC) != 0)
        return -1;
    pid_t pid = fork();
    if (pid == 0) {
        // The copies made by dup2 do not inherit close-on-exec, so they survive execv while the
        // original pipe ends close.
        dup2(pipes[1], 1);
        dup2(pipes[1], 2);
        std::vector<char *> args;
        for (const std::string &arg : argv)
            args.push_back(const_cast<char *>(arg.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    // Without this the parent would hold a write end itself and never see the end of the output.
    close(pipes[1]);
    bool closed = false;
    *output = ReadAll(pipes[0], &closed, killAfterMs);
    close(pipes[0]);
    int status = 0;
    // Output still open at the deadline means the program is taken as running: it is killed, then
    // reaped so no zombie remains.
    if (!closed) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return -2;
    }
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string DemoServerPath()
{
    return HTTPSERVER_DEMO_PATH;
}
