// Readers of a large answer against a running server, one figure line per run:
//
//   http_reader_bench PORT [tls] held N SECONDS PATH
//       N readers ask for PATH and never read it; after SECONDS, what the server's sockets hold
//       unacknowledged for them (largest and mean, from the kernel's table), the memory the
//       kernel charges to the port's sockets per reader (both ends: queues and what is reserved
//       ahead, from ss), and how much the host's TCP memory grew per reader
//       (/proc/net/sockstat: a shared machine adds its own noise to this one).
//   http_reader_bench PORT [tls] read BYTES_PER_SECOND SECONDS PATH [console] [stop=BYTES]
//       one reader takes PATH at that rate for at most SECONDS: the bytes of the body it got,
//       the seconds, and whether the server cut it. With stop=BYTES it stops reading after that
//       much of the body and holds on until the server ends the connection. "console" sends the
//       Basic credentials in BENCH_AUTH (base64 of USER:PASS), which stay off the command line.
//
// The readers connect from 127.0.0.1.
#include "attack_load.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

const char kSource[] = "127.0.0.1";

int usage(const char *program)
{
    fprintf(stderr,
            "Usage: %s PORT [tls] held N SECONDS PATH\n"
            "       %s PORT [tls] read BYTES_PER_SECOND SECONDS PATH [console] [stop=BYTES]\n",
            program, program);
    return 2;
}

// The host's TCP memory in bytes (all sockets), 0 when it cannot be read.
long hostTcpMemory()
{
    std::ifstream in("/proc/net/sockstat");
    for (std::string word; in >> word;) {
        if (word == "mem") {
            long pages = 0;
            in >> pages;
            return pages * 4096;
        }
    }
    return 0;
}

// The memory the kernel charges to the TCP sockets of the loopback port, both ends (ss's skmem:
// receive queue, send queue, and what is reserved ahead), in bytes.
long socketMemory(uint16_t port)
{
    std::string p = std::to_string(port);
    std::string command = "ss -tmnH '( sport = :" + p + " or dport = :" + p + " )' 2>/dev/null";
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe)
        return 0;
    std::string text;
    char buffer[4096];
    for (size_t got; (got = fread(buffer, 1, sizeof(buffer), pipe)) > 0;)
        text.append(buffer, got);
    pclose(pipe);
    long total = 0;
    for (size_t at = 0; (at = text.find("skmem:(", at)) != std::string::npos; at++) {
        unsigned long r = 0, rb = 0, t = 0, tb = 0, f = 0, w = 0;
        if (sscanf(text.c_str() + at, "skmem:(r%lu,rb%lu,t%lu,tb%lu,f%lu,w%lu", &r, &rb, &t, &tb,
                   &f, &w) == 6)
            total += long(r + w + f);
    }
    return total;
}

int held(const AttackTarget &target, int readers, double seconds)
{
    std::string request = "GET " + target.path + " HTTP/1.1\r\nHost: localhost\r\n\r\n";
    long before = hostTcpMemory();
    long during = 0;
    std::vector<std::thread> threads;
    for (int i = 0; i < readers; i++)
        threads.emplace_back([&] { SlowRead(target, kSource, request, 1e9, seconds + 2, 0); });
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    during = hostTcpMemory();
    long charged = socketMemory(target.port);
    long largest = 0, total = 0, counted = 0;
    for (const auto &queue : UnacknowledgedByClientPort(target.port)) {
        largest = std::max(largest, queue.second);
        total += queue.second;
        counted++;
    }
    for (std::thread &thread : threads)
        thread.join();
    printf("held %d readers (%ld connections seen): unacknowledged largest %ld KiB, mean %ld "
           "KiB; charged to both ends %ld KiB per reader; host TCP memory %+ld KiB per reader\n",
           readers, counted, largest / 1024, counted ? total / counted / 1024 : 0,
           charged / readers / 1024, (during - before) / readers / 1024);
    return 0;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 3)
        return usage(argv[0]);
    AttackTarget target;
    target.port = uint16_t(atoi(argv[1]));
    int next = 2;
    if (strcmp(argv[next], "tls") == 0) {
        target.tls = true;
        next++;
    }
    if (next + 4 > argc)
        return usage(argv[0]);
    std::string mode = argv[next];
    double number = atof(argv[next + 1]);
    double seconds = atof(argv[next + 2]);
    target.path = argv[next + 3];
    if (mode == "held")
        return held(target, int(number), seconds);
    if (mode != "read")
        return usage(argv[0]);
    std::string authorization;
    size_t stop = SIZE_MAX;
    for (next += 4; next < argc; next++) {
        std::string option = argv[next];
        if (option == "console") {
            const char *credentials = getenv("BENCH_AUTH");
            if (!credentials || !*credentials) {
                fprintf(stderr, "console: BENCH_AUTH holds no credentials\n");
                return 2;
            }
            authorization = std::string("Authorization: Basic ") + credentials + "\r\n";
        } else if (option.compare(0, 5, "stop=") == 0) {
            stop = size_t(atoll(option.c_str() + 5));
        } else {
            return usage(argv[0]);
        }
    }
    std::string request =
        "GET " + target.path + " HTTP/1.1\r\nHost: localhost\r\n" + authorization + "\r\n";
    SlowReadResult read = SlowRead(target, kSource, request, number, seconds, stop);
    std::string status = read.head.substr(0, read.head.find("\r\n"));
    printf("read %zu of %zu bytes in %.1f s: %s (%s)\n", read.body, read.length, read.seconds,
           read.cut                   ? "cut"
           : read.body == read.length ? "whole"
                                      : "uncut",
           status.c_str());
    return 0;
}
