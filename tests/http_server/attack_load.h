// Unauthenticated load on an HTTP or HTTPS port: attackers that hold connections without ever
// finishing a request, that never send the body they announced, that never read a large answer,
// that flood the port with TLS ClientHellos or with handshakes that fail; a prober that times
// one legitimate request at a time, an honest reader that takes an answer slowly, and what the
// server's sockets hold unacknowledged. Used by the daemon's attack tests, the server's tests
// and by bench/http.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <thread>
#include <vector>

struct AttackTarget {
    uint16_t port = 0;
    bool tls = false;
    std::string path = "/";  // what a stalled reader asks for
    // The key-exchange groups a flood's ClientHello offers (OpenSSL's list syntax), "" for the
    // client's defaults. A large finite-field group makes each hello cost the server dearly.
    std::string helloGroups;
    // The segment size a stalled reader's connection asks for (0: the system's). A small one
    // keeps what the server's kernel buffers for it small too (over loopback, whose segments
    // are 64 KiB, it buffers megabytes), so that many readers can hold a large file open.
    int readerSegment = 0;
};

enum class AttackKind {
    Silent,         // connect, send nothing, connect again once dropped
    SlowHead,       // connect (and shake hands over TLS), then send a head one byte per second
    OptionsBody,    // a kept-alive OPTIONS that announces 64 KiB of body and never sends it
    WebStartBody,   // a POST /VLTWebStart that announces a small form and never sends it
    StalledReader,  // asks for target.path and never reads the answer
    Hellos,         // sends a ClientHello, closes once the server answers it, again and again
    HeldHellos,     // sends a ClientHello and holds the half-done handshake until dropped
    PlainOnTls,     // sends a plain HTTP request to the TLS port (a failed handshake), again
    OneByte         // sends the first byte of a TLS record and holds on until dropped, again
};

// The attack kind named by text ("silent", "slowhead", "optionsbody", "webstartbody",
// "stalledreader", "hellos", "heldhellos", "plainontls", "onebyte"); false for another text.
bool AttackKindByName(const std::string &text, AttackKind *kind);

// count loopback addresses for attackers, none of them 127.0.0.x: 127.1.0.1, 127.1.0.2, ...
std::vector<std::string> LoopbackAddresses(int count);

// Attacker threads from local addresses, until destroyed. count is the number of connections
// held at once, each from the next of the addresses in turn: one thread each for the kinds that
// send a request, a few threads for all of them for the others.
class Attackers {
public:
    Attackers(const AttackTarget &target, AttackKind kind, int count,
              const std::vector<std::string> &sources);
    Attackers(const AttackTarget &target, AttackKind kind, int count, const std::string &source)
        : Attackers(target, kind, count, std::vector<std::string>{source})
    {}
    ~Attackers();
    Attackers(const Attackers &) = delete;
    Attackers &operator=(const Attackers &) = delete;
    // Connections opened so far, all attackers together.
    long connections() const { return connections_; }

private:
    void run();
    void runMany(int count);
    // The address of the next connection.
    const std::string &nextSource();

    AttackTarget target_;
    AttackKind kind_;
    std::vector<std::string> sources_;
    std::atomic<unsigned> nextSource_{0};
    std::atomic<bool> stop_{false};
    std::atomic<long> connections_{0};
    std::vector<std::thread> threads_;
};

struct ProbeResult {
    std::string response;  // everything read until the server closed (decrypted over TLS)
    double seconds = 0;    // from connect to the end of the response
};

// Sends one request from the local address source on a connection of its own and reads the
// answer until the server closes the connection or limitSeconds pass.
ProbeResult Probe(const AttackTarget &target, const std::string &source, const std::string &request,
                  double limitSeconds);

struct SlowReadResult {
    std::string head;    // the answer's head, as far as it came
    size_t length = 0;   // its body's announced length ("Content-length")
    size_t body = 0;     // bytes of the body read
    bool cut = false;    // the server ended the connection before the body did
    double seconds = 0;  // from connect to the end of the reading
};

// Sends request from the local address source on a connection of its own and reads the answer
// at bytesPerSecond, head included, until its body has all come, the server ends the
// connection, or limitSeconds pass (neither cut nor whole then). Once stopAfter bytes of the
// body have come (a read may bring a little more), it reads no more and holds on until the
// server ends the connection or the time is up.
SlowReadResult SlowRead(const AttackTarget &target, const std::string &source,
                        const std::string &request, double bytesPerSecond, double limitSeconds,
                        size_t stopAfter = SIZE_MAX);

// What the server listening on the loopback port holds unacknowledged (sent or not) on each of
// its connections, by the client's port: the kernel's tables (/proc/net/tcp, tcp6).
std::map<uint16_t, long> UnacknowledgedByClientPort(uint16_t serverPort);
