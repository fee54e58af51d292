// Helpers of the HTTP server tests: an in-process server on a free loopback port and a raw
// client; documents go in a qvttest::TempRoot.
#pragma once

#include "TempRoot.h"
#include "httpserver.h"

#include <string>
#include <thread>
#include <vector>

// A server on 127.0.0.1 with a free port, running its accept loop in a thread.
class RunningServer {
public:
    // Configure the record (handlers, TLS files, limits) before start().
    RunningServer(const std::string &documentRoot);
    ~RunningServer();
    TServer &server() { return srv_; }
    void start();
    uint16 port() const { return port_; }

private:
    TServer srv_;
    std::thread loop_;
    uint16 port_ = 0;
    bool started_ = false;
};

// A URL handler for "/echo": reads the body into memory and answers "got N" with its length.
boolean EchoLengthHandler(TSession *r);

// Connects to the loopback port; -1 on failure.
int ConnectLoopback(uint16 port);
// Sends the request and reads until the server closes the connection or the wait ends.
// closed tells which of the two happened.
std::string Exchange(uint16 port, const std::string &request, bool *closed = nullptr,
                     int waitMs = 5000);
// Reads from a connected socket until it closes or waitMs pass.
std::string ReadAll(int fd, bool *closed, int waitMs);
// Reads until the received text ends with suffix, the socket closes or waitMs pass.
std::string ReadUntil(int fd, const std::string &suffix, int waitMs);
// The response's status line.
std::string StatusLine(const std::string &response);
// The header lines of the first response (without the status line), in order.
std::vector<std::string> HeaderLines(const std::string &response);
// The body after the first empty line.
std::string Body(const std::string &response);

// Runs a program with arguments, capturing standard output and standard error together;
// returns the exit status (or -1). The program is killed after killAfterMs when it keeps
// running, which is reported as status -2.
int RunProgram(const std::vector<std::string> &argv, std::string *output, int killAfterMs);
// Path of the stand-alone server program.
std::string DemoServerPath();
