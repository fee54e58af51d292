// A sustained unauthenticated attack does not keep the console out: while attackers hold
// connections that never finish a request (silent ones, slow heads, bodies announced and never
// sent), never read a large answer, or flood the port with ClientHellos, a console request
// from another address still completes within 2 s, every time. The real daemon over the
// simulator, under its default timeout; one daemon per row, so ctest runs the rows at once.
#include "AgentHarness.h"
#include "attack_load.h"

#include <chrono>
#include <thread>

namespace {

const double kAttackSeconds = 15;
const double kWorstSeconds = 2;
const char kAttackersAddress[] = "127.0.0.1";
const char kConsoleAddress[] = "127.0.0.2";
// A public file of the size of the console's Web Start jars.
const char kLargeFile[] = "/console.jar";
const size_t kLargeFileBytes = 4 << 20;

// A ClientHello whose only key share is a large finite-field group: each costs the server a long
// step, as an attacker would choose.
const char kCostlyHelloGroup[] = "ffdhe4096";

struct AttackRow {
    const char *name;
    AttackKind kind;
    bool secure;
    int attackers;  // connections held at once
    // The console also asks from the attackers' own address. Not so for a handshake flood:
    // there one address's handshakes wait behind each other, and only other addresses are
    // promised theirs at once.
    bool consoleAlsoFromAttackersAddress;
};

const AttackRow kRows[] = {
    {"SilentConnectionsOverHttps", AttackKind::Silent, true, 30, true},
    {"HeadsOneBytePerSecondOverHttp", AttackKind::SlowHead, false, 30, true},
    {"UnsentBodyAfterKeptAliveOptions", AttackKind::OptionsBody, false, 30, true},
    {"UnsentWebStartFormOverHttps", AttackKind::WebStartBody, true, 30, true},
    {"StalledReadersOfALargeFileOverHttps", AttackKind::StalledReader, true, 30, true},
    {"ClientHelloFloodFromOneAddress", AttackKind::Hellos, true, 300, false},
};

void PrintTo(const AttackRow &row, std::ostream *out)
{
    *out << row.name;
}

class SustainedAttack : public AgentFixture, public ::testing::WithParamInterface<AttackRow> {};

TEST_P(SustainedAttack, ConsoleIsAnsweredWithinTwoSeconds)
{
    const AttackRow &row = GetParam();
    AgentOptions options;
    options.library = AgentOptions::Library::Real;
    options.secure = row.secure;
    startAgent(options);
    agent->writeFile("htdocs" + std::string(kLargeFile), std::string(kLargeFileBytes, 'j'));
    AttackTarget target;
    target.port = uint16_t(agent->port());
    target.tls = row.secure;
    target.path = kLargeFile;
    target.helloGroups = kCostlyHelloGroup;
    std::string body = "{\"method\": \"os.version\", \"params\": [], \"id\": 1}";
    std::string request = "POST /JSONRPCServiceApp/JSON-RPC HTTP/1.1\r\nHost: localhost\r\n"
                          "Authorization: Basic " +
                          AgentHarness::basicAuth("admin:secret") +
                          "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;

    Attackers attackers(target, row.kind, row.attackers, kAttackersAddress);
    std::this_thread::sleep_for(std::chrono::seconds(1));  // every attacker is in place
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(kAttackSeconds);
    double worst = 0;
    int served = 0;
    for (int i = 0; std::chrono::steady_clock::now() < end; i++) {
        const char *source =
            row.consoleAlsoFromAttackersAddress && i % 2 == 1 ? kAttackersAddress : kConsoleAddress;
        ProbeResult probe = Probe(target, source, request, 4 * kWorstSeconds);
        ASSERT_EQ(probe.response.substr(0, 15), "HTTP/1.1 200 OK")
            << "from " << source << " after " << served;
        ASSERT_NE(probe.response.find("\"result\""), std::string::npos) << probe.response;
        EXPECT_LT(probe.seconds, kWorstSeconds) << "from " << source << " after " << served;
        worst = std::max(worst, probe.seconds);
        served++;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    RecordProperty("worst_ms", int(worst * 1000));
    RecordProperty("attack_connections", int(attackers.connections()));
    printf("%s: %d console requests, worst %.3f s, %ld attack connections\n", row.name, served,
           worst, attackers.connections());
}

INSTANTIATE_TEST_SUITE_P(Attacks, SustainedAttack, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<AttackRow> &info) {
                             return std::string(info.param.name);
                         });

}  // namespace
