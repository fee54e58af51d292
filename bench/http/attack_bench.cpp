// Times a legitimate request, again and again, while attackers load the server, and prints how
// many were answered, the median and the worst latency.
//
//   http_attack_bench PORT KIND [tls] [SECONDS] [PATH] [options]
//
// KIND is an attack kind of tests/http_server/attack_load.h ("silent", "slowhead",
// "optionsbody", "webstartbody", "stalledreader", "hellos", "heldhellos", "plainontls",
// "onebyte"). The attackers connect from 127.0.0.1 (or from many addresses); the requests ("GET PATH HTTP/1.0") alternate between
// 127.0.0.1 and 127.0.0.2. A request that fails, is not answered 2xx or takes over 30 s counts
// as 30 s.
// Options:
//   attackers=N      connections the attackers hold at once (30)
//   addresses=N      the attackers connect from N addresses in turn (127.1.0.1, 127.1.0.2, ...)
//   groups=LIST      the groups a flood's ClientHello offers (OpenSSL's syntax; defaults)
//   segment=N        the segment size a stalled reader asks for (the system's): small ones keep
//                    what the host's kernel buffers for many readers small
//   console          the request is the console's: "os.version" over JSON-RPC with the Basic
//                    credentials in BENCH_AUTH (base64 of USER:PASS), which stay off the
//                    command line
//   from=ADDR[,ADDR] the addresses the requests come from, in turn
//   hold             no requests: the attackers hold on for SECONDS, then leave (for memory)
#include "attack_load.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

const int kAttackers = 30;
const double kLimitSeconds = 30;

int usage(const char *program)
{
    fprintf(stderr,
            "Usage: %s PORT KIND [tls] [SECONDS] [PATH] [attackers=N] [addresses=N] [groups=LIST] "
            "[segment=N] [console] [from=ADDR,...] [hold]\n",
            program);
    return 2;
}

// The console's request: "os.version" with Basic credentials, on a connection of its own.
std::string consoleRequest(const std::string &basicCredentials)
{
    std::string body = "{\"method\": \"os.version\", \"params\": [], \"id\": 1}";
    return "POST /JSONRPCServiceApp/JSON-RPC HTTP/1.1\r\nHost: localhost\r\nAuthorization: Basic " +
           basicCredentials + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
           body;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 3)
        return usage(argv[0]);
    AttackTarget target;
    target.port = uint16_t(atoi(argv[1]));
    AttackKind kind;
    if (!AttackKindByName(argv[2], &kind))
        return usage(argv[0]);
    int next = 3;
    if (next < argc && strcmp(argv[next], "tls") == 0) {
        target.tls = true;
        next++;
    }
    double seconds = 30;
    if (next < argc && strchr(argv[next], '=') == nullptr && strcmp(argv[next], "hold") != 0)
        seconds = atof(argv[next++]);
    if (next < argc && argv[next][0] == '/')
        target.path = argv[next++];
    int attackers = kAttackers;
    std::vector<std::string> attackerSources = {"127.0.0.1"};
    bool hold = false;
    std::string request = "GET " + target.path + " HTTP/1.0\r\nHost: localhost\r\n\r\n";
    std::vector<std::string> sources = {"127.0.0.1", "127.0.0.2"};
    for (; next < argc; next++) {
        std::string option = argv[next];
        if (option.compare(0, 10, "attackers=") == 0) {
            attackers = atoi(option.c_str() + 10);
        } else if (option.compare(0, 10, "addresses=") == 0) {
            attackerSources = LoopbackAddresses(atoi(option.c_str() + 10));
            if (attackerSources.empty())
                return usage(argv[0]);
        } else if (option.compare(0, 8, "segment=") == 0) {
            target.readerSegment = atoi(option.c_str() + 8);
        } else if (option.compare(0, 7, "groups=") == 0) {
            target.helloGroups = option.substr(7);
        } else if (option == "console") {
            const char *credentials = getenv("BENCH_AUTH");
            if (!credentials || !*credentials) {
                fprintf(stderr, "console: BENCH_AUTH holds no credentials\n");
                return 2;
            }
            request = consoleRequest(credentials);
        } else if (option.compare(0, 5, "from=") == 0) {
            sources.clear();
            std::istringstream list(option.substr(5));
            for (std::string address; std::getline(list, address, ',');)
                sources.push_back(address);
        } else if (option == "hold") {
            hold = true;
        } else {
            return usage(argv[0]);
        }
    }
    if (sources.empty())
        return usage(argv[0]);

    std::vector<double> latencies;
    long attacks = 0;
    {
        Attackers load(target, kind, attackers, attackerSources);
        std::this_thread::sleep_for(std::chrono::seconds(1));
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        for (size_t i = 0; std::chrono::steady_clock::now() < end; i++) {
            if (hold) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                continue;
            }
            ProbeResult probe = Probe(target, sources[i % sources.size()], request, kLimitSeconds);
            bool answered = probe.response.compare(0, 10, "HTTP/1.1 2") == 0;
            latencies.push_back(answered ? probe.seconds : kLimitSeconds);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        attacks = load.connections();
    }
    std::sort(latencies.begin(), latencies.end());
    double median = latencies.empty() ? 0 : latencies[latencies.size() / 2];
    double worst = latencies.empty() ? 0 : latencies.back();
    printf("requests %zu median_ms %.1f worst_ms %.1f attack_connections %ld\n", latencies.size(),
           median * 1000, worst * 1000, attacks);
    return 0;
}
