// Times a legitimate request, again and again, while attackers hold connections that never
// bring a request, and prints how many were answered, the median and the worst latency.
//
//   http_attack_bench PORT silent|slowhead [tls] [SECONDS] [PATH]
//
// 30 attackers connect from 127.0.0.1; the requests ("GET PATH HTTP/1.0") alternate between
// 127.0.0.1 and 127.0.0.2. A request that fails or takes over 30 s counts as 30 s.
#include "attack_load.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

const int kAttackers = 30;
const double kLimitSeconds = 30;
const char *const kSources[] = {"127.0.0.1", "127.0.0.2"};

int usage(const char *program)
{
    fprintf(stderr, "Usage: %s PORT silent|slowhead [tls] [SECONDS] [PATH]\n", program);
    return 2;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 3)
        return usage(argv[0]);
    AttackTarget target;
    target.port = uint16_t(atoi(argv[1]));
    AttackKind kind;
    if (strcmp(argv[2], "silent") == 0)
        kind = AttackKind::Silent;
    else if (strcmp(argv[2], "slowhead") == 0)
        kind = AttackKind::SlowHead;
    else
        return usage(argv[0]);
    int next = 3;
    if (next < argc && strcmp(argv[next], "tls") == 0) {
        target.tls = true;
        next++;
    }
    double seconds = next < argc ? atof(argv[next++]) : 30;
    std::string path = next < argc ? argv[next] : "/";
    std::string request = "GET " + path + " HTTP/1.0\r\nHost: localhost\r\n\r\n";

    std::vector<double> latencies;
    long attacks = 0;
    {
        Attackers attackers(target, kind, kAttackers, kSources[0]);
        std::this_thread::sleep_for(std::chrono::seconds(1));
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        for (int i = 0; std::chrono::steady_clock::now() < end; i++) {
            ProbeResult probe = Probe(target, kSources[i % 2], request, kLimitSeconds);
            bool answered = probe.response.compare(0, 9, "HTTP/1.1 ") == 0;
            latencies.push_back(answered ? probe.seconds : kLimitSeconds);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        attacks = attackers.connections();
    }
    std::sort(latencies.begin(), latencies.end());
    double median = latencies.empty() ? 0 : latencies[latencies.size() / 2];
    double worst = latencies.empty() ? 0 : latencies.back();
    printf("requests %zu median_ms %.1f worst_ms %.1f attack_connections %ld\n", latencies.size(),
           median * 1000, worst * 1000, attacks);
    return 0;
}
