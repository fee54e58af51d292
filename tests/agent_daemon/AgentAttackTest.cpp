// A sustained unauthenticated attack does not keep the console out: while 30 attackers hold
// connections that never bring a request, a console request still completes within 2 s, every
// time over 30 s, from the attackers' address and from another. The real daemon over the
// simulator, under its default timeout.
#include "AgentHarness.h"
#include "attack_load.h"

#include <chrono>
#include <thread>

namespace {

const int kAttackers = 30;
const double kAttackSeconds = 30;
const double kWorstSeconds = 2;
const char *const kSources[] = {"127.0.0.1", "127.0.0.2"};  // the attackers use the first

class SustainedAttack : public AgentFixture {
protected:
    // Runs the attack against a daemon started with `secure` and probes it with "os.version".
    void expectConsoleServed(AttackKind kind, bool secure)
    {
        AgentOptions options;
        options.library = AgentOptions::Library::Real;
        options.secure = secure;
        startAgent(options);
        AttackTarget target;
        target.port = uint16_t(agent->port());
        target.tls = secure;
        std::string body = "{\"method\": \"os.version\", \"params\": [], \"id\": 1}";
        std::string request = "POST /JSONRPCServiceApp/JSON-RPC HTTP/1.1\r\nHost: localhost\r\n"
                              "Authorization: Basic " +
                              AgentHarness::basicAuth("admin:secret") +
                              "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
                              body;

        Attackers attackers(target, kind, kAttackers, kSources[0]);
        std::this_thread::sleep_for(std::chrono::seconds(1));  // every attacker is in place
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(kAttackSeconds);
        double worst = 0;
        int served = 0;
        for (int i = 0; std::chrono::steady_clock::now() < end; i++) {
            const char *source = kSources[i % 2];
            ProbeResult probe = Probe(target, source, request, 4 * kWorstSeconds);
            ASSERT_EQ(probe.response.substr(0, 15), "HTTP/1.1 200 OK") << "from " << source;
            ASSERT_NE(probe.response.find("\"result\""), std::string::npos) << probe.response;
            EXPECT_LT(probe.seconds, kWorstSeconds) << "from " << source << " after " << served;
            worst = std::max(worst, probe.seconds);
            served++;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        RecordProperty("worst_ms", int(worst * 1000));
        RecordProperty("attack_connections", int(attackers.connections()));
        printf("%d console requests, worst %.3f s, %ld attack connections\n", served, worst,
               attackers.connections());
    }
};

TEST_F(SustainedAttack, SilentConnectionsOverHttps)
{
    expectConsoleServed(AttackKind::Silent, true);
}

TEST_F(SustainedAttack, HeadsOneBytePerSecondOverHttp)
{
    expectConsoleServed(AttackKind::SlowHead, false);
}

}  // namespace
