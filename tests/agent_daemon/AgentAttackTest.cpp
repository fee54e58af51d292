// A sustained unauthenticated attack does not keep the console out: while attackers hold
// connections that never finish a request (silent ones, slow heads, bodies announced and never
// sent, single bytes of a TLS record), never read a large answer, or flood the port with
// ClientHellos, from one address or many, a console request from another address still
// completes within 2 s, every time, also when the daemon's descriptor limit is low and the
// password file changes meanwhile. The real daemon over the simulator, under its default
// timeout; one daemon per row, so ctest runs the rows at once.
#include "AgentHarness.h"
#include "attack_load.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <future>
#include <memory>
#include <sstream>
#include <thread>

namespace {

const double kAttackSeconds = 15;
const double kWorstSeconds = 2;
const char kAttackersAddress[] = "127.0.0.1";
const char kConsoleAddress[] = "127.0.0.2";
// A public file of the size of the console's Web Start jars.
const char kLargeFile[] = "/console.jar";
const size_t kLargeFileBytes = 4 << 20;

// What the daemon's socket may hold unacknowledged for a reader: its capped send buffer (as the
// kernel doubles it) and a loopback segment more; with what a stalled attacker's own small
// window holds, well within 512 KiB of the host's memory.
const long kMostUnacknowledged = 320 * 1024;
// An honest reader of the large file: slow, but well above the minimum rate (64 KiB per 15 s),
// for longer than the daemon's timeout.
const double kHonestBytesPerSecond = 20000;
const double kHonestSeconds = 18;

// A ClientHello whose only key share is a large finite-field group: each costs the server a long
// step, as an attacker would choose.
const char kCostlyHelloGroup[] = "ffdhe4096";

struct AttackRow {
    const char *name;
    AttackKind kind;
    bool secure;
    int attackers;  // connections held at once
    // The console also asks from the attackers' own address. Not so for a handshake flood, nor
    // for a room kept full: there one address's connections wait behind each other or make
    // room for the others, and only other addresses are promised theirs at once.
    bool consoleAlsoFromAttackersAddress;
    int addresses = 1;                  // the attackers': 127.0.0.1 alone, or LoopbackAddresses
    unsigned long descriptorLimit = 0;  // the daemon's, soft and hard (0: the test's own)
    double seconds = kAttackSeconds;
    // The password file is replaced half way through; the console logs in during the attack
    // and after the attackers have left.
    bool passwordChanges = false;
    // The key-exchange groups a flood's ClientHello offers ("": a client's defaults). From one
    // address the costliest; from many, each address's handshakes are served in turn with the
    // console's, and a common hello is what a crowd of clients sends.
    const char *helloGroups = kCostlyHelloGroup;
    int readerSegment = 0;  // a stalled reader's segment size (AttackTarget)
};

// Limits at which the attackers' connections fill the waiting room: a stalled reader of a
// file holds two descriptors, its socket and the file; a connection that has not finished its
// handshake holds its socket only, and fewer of them fill a room that the lower limit leaves
// small (each one's handshake waits for one step of every other address's).
const unsigned long kLowDescriptorLimit = 512;
const unsigned long kLowerDescriptorLimit = 320;
// Small segments for the many stalled readers there: the daemon's kernel buffers little for
// each (the machine's TCP memory is shared with every other test), and each holds the file.
const int kSmallSegment = 1024;

const AttackRow kRows[] = {
    {"SilentConnectionsOverHttps", AttackKind::Silent, true, 30, true},
    {"HeadsOneBytePerSecondOverHttp", AttackKind::SlowHead, false, 30, true},
    {"UnsentBodyAfterKeptAliveOptions", AttackKind::OptionsBody, false, 30, true},
    {"UnsentWebStartFormOverHttps", AttackKind::WebStartBody, true, 30, true},
    {"StalledReadersOfALargeFileOverHttps", AttackKind::StalledReader, true, 30, true},
    {"ClientHelloFloodFromOneAddress", AttackKind::Hellos, true, 300, false},
    {"StalledReadersAtADescriptorLimitWhileThePasswordFileChanges", AttackKind::StalledReader, true,
     250, false, 1, kLowDescriptorLimit, 4, true, kCostlyHelloGroup, kSmallSegment},
    {"OneByteTlsFloodFromManyAddressesAtADescriptorLimit", AttackKind::OneByte, true, 600, false,
     64, kLowerDescriptorLimit, 4},
    {"ClientHellosFromManyAddressesAtADescriptorLimit", AttackKind::Hellos, true, 200, false, 100,
     kLowerDescriptorLimit, 4, false, ""},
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
    options.descriptorLimit = row.descriptorLimit;
    startAgent(options);
    agent->writeFile("htdocs" + std::string(kLargeFile), std::string(kLargeFileBytes, 'j'));
    AttackTarget target;
    target.port = uint16_t(agent->port());
    target.tls = row.secure;
    target.path = kLargeFile;
    target.helloGroups = row.helloGroups;
    target.readerSegment = row.readerSegment;
    std::string body = "{\"method\": \"os.version\", \"params\": [], \"id\": 1}";
    std::string request = "POST /JSONRPCServiceApp/JSON-RPC HTTP/1.1\r\nHost: localhost\r\n"
                          "Authorization: Basic " +
                          AgentHarness::basicAuth("admin:secret") +
                          "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;

    // Among readers of the large file, what the daemon's socket holds for each stalled one stays
    // within its capped send buffer, and an honest slow reader is not cut. (At a descriptor
    // limit the readers ask for small segments and the row is short: there the console alone
    // is judged.)
    const bool readers = row.kind == AttackKind::StalledReader && row.descriptorLimit == 0;
    std::future<SlowReadResult> honest;
    if (readers)
        honest = std::async(std::launch::async, [target] {
            return SlowRead(target, kConsoleAddress,
                            "GET " + target.path + " HTTP/1.1\r\nHost: localhost\r\n\r\n",
                            kHonestBytesPerSecond, kHonestSeconds);
        });
    long mostUnacknowledged = 0;

    auto attackers = std::make_unique<Attackers>(target, row.kind, row.attackers,
                                                 row.addresses > 1
                                                     ? LoopbackAddresses(row.addresses)
                                                     : std::vector<std::string>{kAttackersAddress});
    std::this_thread::sleep_for(std::chrono::seconds(1));  // every attacker is in place
    auto start = std::chrono::steady_clock::now();
    auto end = start + std::chrono::duration<double>(row.seconds);
    auto halfway = start + std::chrono::duration<double>(row.seconds / 2);
    bool passwordChanged = false;
    double worst = 0;
    int served = 0;
    auto probe = [&](const char *source, const char *when) {
        ProbeResult probe = Probe(target, source, request, 4 * kWorstSeconds);
        ASSERT_EQ(probe.response.substr(0, 15), "HTTP/1.1 200 OK")
            << "from " << source << " after " << served << " " << when;
        ASSERT_NE(probe.response.find("\"result\""), std::string::npos) << probe.response;
        EXPECT_LT(probe.seconds, kWorstSeconds)
            << "from " << source << " after " << served << " " << when;
        worst = std::max(worst, probe.seconds);
        served++;
    };
    for (int i = 0; std::chrono::steady_clock::now() < end; i++) {
        if (readers && i == 3) {
            for (const auto &held : UnacknowledgedByClientPort(target.port))
                mostUnacknowledged = std::max(mostUnacknowledged, held.second);
        }
        if (row.passwordChanges && !passwordChanged && std::chrono::steady_clock::now() > halfway) {
            // Replaced whole, as the daemon itself rewrites it: a reader never sees it half done.
            agent->writeFile("conf/agent.passwd.new", "admin:secret\nguest:guest\n");
            ASSERT_EQ(rename(agent->path("conf/agent.passwd.new").c_str(),
                             agent->path("conf/agent.passwd").c_str()),
                      0);
            passwordChanged = true;
        }
        const char *source =
            row.consoleAlsoFromAttackersAddress && i % 2 == 1 ? kAttackersAddress : kConsoleAddress;
        probe(source, "during the attack");
        if (HasFatalFailure())
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (readers) {
        EXPECT_LE(mostUnacknowledged, kMostUnacknowledged);
        SlowReadResult read = honest.get();
        EXPECT_EQ(read.head.substr(0, 15), "HTTP/1.1 200 OK");
        EXPECT_FALSE(read.cut) << read.body << " bytes in " << read.seconds << " s";
        EXPECT_GT(double(read.body), kHonestBytesPerSecond * kHonestSeconds / 2);
    }
    long connections = attackers->connections();
    attackers.reset();
    if (row.passwordChanges) {
        for (int i = 0; i < 3 && !HasFatalFailure(); i++)
            probe(kConsoleAddress, "after the attack");
    }
    RecordProperty("worst_ms", int(worst * 1000));
    RecordProperty("attack_connections", int(connections));
    printf("%s: %d console requests, worst %.3f s, %ld attack connections\n", row.name, served,
           worst, connections);
}

INSTANTIATE_TEST_SUITE_P(Attacks, SustainedAttack, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<AttackRow> &info) {
                             return std::string(info.param.name);
                         });

size_t lineCount(const std::string &text)
{
    return size_t(std::count(text.begin(), text.end(), '\n'));
}

// The daemon's resident memory in KiB, 0 when it cannot be read.
long residentKiB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.compare(0, 6, "VmRSS:") == 0)
            return std::stol(line.substr(6));
    }
    return 0;
}

// A loopback connection to port; -1 on failure.
int connectTo(int port)
{
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// A TLS 1.2 handshake offering only a suite the agent refuses (static RSA, CBC).
void refusedSuite(int port)
{
    SSL_CTX *context = SSL_CTX_new(TLS_client_method());
    SSL_CTX_set_max_proto_version(context, TLS1_2_VERSION);
    SSL_CTX_set_cipher_list(context, "AES128-SHA:@SECLEVEL=0");
    int fd = connectTo(port);
    SSL *ssl = SSL_new(context);
    SSL_set_fd(ssl, fd);
    EXPECT_NE(SSL_connect(ssl), 1);
    SSL_free(ssl);
    close(fd);
    SSL_CTX_free(context);
    ERR_clear_error();
}

class AttackAftermath : public AgentFixture {};

// The soft limit of a login shell or a service (often 1,024) would bound the waiting room far
// below what the hard limit allows: the daemon raises it at start, as far as the hard one or
// what the room can use.
TEST_F(AttackAftermath, SoftDescriptorLimitIsRaisedAtStart)
{
    struct rlimit limit;
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    const rlim_t soft = 256;
    if (limit.rlim_max <= soft)
        GTEST_SKIP() << "the hard limit leaves nothing to raise";
    AgentOptions options;
    options.descriptorLimit = soft;
    options.softDescriptorLimitOnly = true;
    startAgent(options);
    std::ifstream limits("/proc/" + std::to_string(agent->pid()) + "/limits");
    unsigned long long raised = 0;
    for (std::string line; std::getline(limits, line);) {
        if (line.compare(0, 14, "Max open files") == 0)
            std::istringstream(line.substr(14)) >> raised;
    }
    // Room for the waiting room's 4,096 connections, each with a file, unless the hard limit
    // is lower.
    const unsigned long long wanted = 2 * 4096;
    if (limit.rlim_max < wanted) {
        EXPECT_EQ(raised, limit.rlim_max);
    } else {
        EXPECT_GE(raised, wanted);
        EXPECT_LE(raised, limit.rlim_max);
    }
}

// A flood of failed handshakes (plain HTTP on the TLS port, a refused suite, bytes that are no
// TLS) adds one line to the agent's own log, and at most a few to its standard output and
// error, however many there are.
TEST_F(AttackAftermath, FailedHandshakesAddAFewLinesAtMost)
{
    AgentOptions options;
    options.secure = true;
    startAgent(options);
    size_t out = lineCount(agent->readFile("log/stdout.txt"));
    size_t errors = lineCount(agent->readFile("log/stderr.txt"));
    AttackTarget target;
    target.port = uint16_t(agent->port());
    target.tls = true;
    long flood = 0;
    {
        Attackers plain(target, AttackKind::PlainOnTls, 30, kAttackersAddress);
        for (int i = 0; i < 100; i++) {
            refusedSuite(agent->port());
            int fd = connectTo(agent->port());
            const char garbage[] = "\x01\x02 no TLS at all\r\n\r\n";
            EXPECT_GT(send(fd, garbage, sizeof(garbage) - 1, MSG_NOSIGNAL), 0);
            char scratch[64];
            EXPECT_LE(recv(fd, scratch, sizeof(scratch), 0), 0);  // closed without an answer
            close(fd);
        }
        std::this_thread::sleep_for(std::chrono::seconds(2));
        flood = plain.connections();
    }
    EXPECT_GT(flood, 1000);
    EXPECT_LE(lineCount(agent->readFile("log/stdout.txt")), out + 2);
    EXPECT_LE(lineCount(agent->readFile("log/stderr.txt")), errors + 2);
    std::string log = agent->readFile("log/agent.log");
    size_t reports = 0;
    for (size_t at = 0;
         (at = log.find("[HttpServer] Since the last count: ", at)) != std::string::npos; at++)
        reports++;
    EXPECT_GE(reports, 1u) << log;
    EXPECT_LE(reports, 2u) << log;
}

// Memory held by many waiting connections (half-done handshakes) is handed back once they have
// left: the agent comes back within twice its idle size.
TEST_F(AttackAftermath, MemoryComesBackAfterManyWaitingConnectionsLeave)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer keeps freed memory on purpose";
#endif
    // Room for the connections on both ends.
    struct rlimit limit;
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
    const int connections = int(std::min<rlim_t>(2000, limit.rlim_cur / 2 - 300));
    AgentOptions options;
    options.secure = true;
    startAgent(options);
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(agent->get("/index.html", "").status, 200);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    long idle = residentKiB(agent->pid());
    long peak = 0;
    AttackTarget target;
    target.port = uint16_t(agent->port());
    target.tls = true;
    {
        Attackers held(target, AttackKind::HeldHellos, connections, kAttackersAddress);
        for (int i = 0; i < 50; i++) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            peak = std::max(peak, residentKiB(agent->pid()));
        }
    }
    long after = residentKiB(agent->pid());
    for (int i = 0; i < 200 && after > 2 * idle; i++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        after = residentKiB(agent->pid());
    }
    printf("resident KiB: idle %ld, %d half-done handshakes %ld, after they left %ld\n", idle,
           connections, peak, after);
    EXPECT_GT(peak, idle + connections * 4) << "the connections were held";
    EXPECT_LE(after, 2 * idle) << "idle " << idle << " KiB, peak " << peak << " KiB";
}

}  // namespace
