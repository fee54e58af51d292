// HTTPS: start-up checks of the key and certificate, and serving over TLS.
#include "test_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Taken by both keepReport and reportedHandshakes, so a line may arrive while a test is adding up
// the counts.
std::mutex g_reportMutex;
// Lines are only ever added, so the sums cover everything reported since the process began.
std::vector<std::string> g_reported;

void keepReport(const char *line)
{
    std::lock_guard<std::mutex> lock(g_reportMutex);
    g_reported.push_back(line);
}

// The failed handshakes reported so far, by kind: plain HTTP, no shared protocol or cipher,
// closed by the peer, other.
std::vector<unsigned long long> reportedHandshakes()
{
    std::vector<unsigned long long> sums(4, 0);
    std::lock_guard<std::mutex> lock(g_reportMutex);
    for (const std::string &line : g_reported) {
        unsigned long long all, plain, shared, closed, other;
        // Five conversions mean the whole handshake part was read; a line of another form adds
        // nothing. The total is parsed only to get past it, and the text after the last number
        // does not affect the result.
        if (sscanf(line.c_str(),
                   "Since the last count: %llu TLS handshakes failed (plain HTTP: %llu, no shared "
                   "protocol or cipher: %llu, closed by the peer: %llu, other: %llu)",
                   &all, &plain, &shared, &closed, &other) == 5) {
            sums[0] += plain;
            sums[1] += shared;
            sums[2] += closed;
            sums[3] += other;
        }
    }
    return sums;
}

// Gives each test its own directory with one small page, a matching server.key and server.crt, and
// other.key, which is a valid key belonging to no certificate. Tests either pass these paths to
// the stand-alone program through a configuration file or set them on an in-process server.
class Tls : public ::testing::Test {
protected:
    void SetUp() override
    {
        MIMETypeInit();
        ASSERT_TRUE(dir.write("www/hello.txt", "hello over tls"));
        std::string d = dir.root();
        // The keys are written without a passphrase, so a server can load them unattended. The &&
        // makes a failure of either command show in the one exit status checked below.
        std::string make =
            "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout " +
            d + "/server.key -out " + d +
            "/server.crt -days 2 -subj /CN=localhost >/dev/null 2>&1"
            " && openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out " +
            d + "/other.key >/dev/null 2>&1";
        ASSERT_EQ(system(make.c_str()), 0) << "the openssl command is needed";
    }

    // Runs the stand-alone server with a configuration; returns its exit status.
    int runWithConfiguration(const std::string &text, std::string *output)
    {
        EXPECT_TRUE(dir.write("tarsel.conf", text));
        // Port 0 lets runs go on side by side. A server that starts successfully keeps running, so
        // it would be killed after 20 seconds and give -2, which no test here accepts.
        return RunProgram({DemoServerPath(), "-c", dir.root() + "/tarsel.conf", "-p", "0", "-b",
                           "127.0.0.1", "-r", dir.root() + "/www"},
                          output, 20000);
    }

    // Only builds the path and does not check it, which is how StartUpFailures names a key that
    // does not exist.
    std::string file(const char *name) { return dir.root() + "/" + name; }

    qvttest::TempRoot dir;
};

// Both files are well formed by themselves, so only the comparison of the pair can fail. The exit
// status must be 1, which also rules out a server that stayed up (-2) or died from a signal (-1).
TEST_F(Tls, KeyNotMatchingTheCertificateEndsStartUp)
{
    std::string output;
    int status = runWithConfiguration("SecureServer yes\nSSLKeyFile " + file("other.key") +
                                          "\nSSLCertificateFile " + file("server.crt") + "\n",
                                      &output);
    EXPECT_EQ(status, 1);
    EXPECT_NE(output.find("Check both key and certificate files.\n\n"), std::string::npos)
        << output;
    EXPECT_NE(output.find("OpenSSL library initialization failed !\n"), std::string::npos);
}

// Three separate causes: a key without its certificate, a cipher list that selects nothing, and a
// key path that cannot be used. The last row leaves out SecureServer, so the path must be checked
// even when TLS is not asked for. Its message is cut at the quote because the path that follows
// differs from run to run.
TEST_F(Tls, StartUpFailures)
{
    struct Case {
        std::string configuration;
        const char *message;
    } cases[] = {
        {"SecureServer yes\nSSLKeyFile " + file("server.key") + "\n",
         "Must specify both key and certificate files to run a secure server.\n\n"},
        {"SecureServer yes\nSSLKeyFile " + file("server.key") + "\nSSLCertificateFile " +
             file("server.crt") + "\nSSLCiphers NO-SUCH-CIPHER\n",
         "No cipher could be used.\n\n"},
        {"SSLKeyFile " + file("missing.key") + "\n", "Invalid SSLKeyFile '"},
    };
    for (const Case &c : cases) {
        std::string output;
        EXPECT_EQ(runWithConfiguration(c.configuration, &output), 1) << c.configuration;
        EXPECT_NE(output.find(c.message), std::string::npos) << output;
    }
}

// One TLS 1.2 handshake with the client limited to one suite; TRUE if it completed.
bool connectsWith(uint16 port, const char *suite)
{
    SSL_CTX *context = SSL_CTX_new(TLS_client_method());
    // The cipher list set below governs TLS 1.2 and older only. Without this cap the two sides
    // could agree on a TLS 1.3 suite and the test would say nothing about the one named.
    SSL_CTX_set_max_proto_version(context, TLS1_2_VERSION);
    // Security level 0 keeps the client's own library from dropping a weak suite, so that a
    // refusal comes from the server. If the library does not know the suite at all, the list call
    // fails and the result is false without a connection.
    std::string list = std::string(suite) + ":@SECLEVEL=0";
    bool connected = false;
    if (SSL_CTX_set_cipher_list(context, list.c_str()) == 1) {
        int fd = ConnectLoopback(port);
        SSL *ssl = SSL_new(context);
        SSL_set_fd(ssl, fd);
        connected = SSL_connect(ssl) == 1;
        // A shutdown message may only be sent once the handshake has completed.
        if (connected)
            SSL_shutdown(ssl);
        SSL_free(ssl);
        close(fd);
    }
    // A failed handshake leaves entries in this thread's OpenSSL error queue, where they could
    // confuse a later call.
    ERR_clear_error();
    SSL_CTX_free(context);
    return connected;
}

// Each row starts a server with one key pair and one cipher list, then offers it a single suite.
// ECDSA suites need the EC certificate and RSA suites the RSA one, so the key column has to fit
// the suite; otherwise a refusal would prove nothing about the list.
TEST_F(Tls, Tls12OffersForwardSecretAeadSuitesOnly)
{
    std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -keyout " + file("rsa.key") +
                       " -out " + file("rsa.crt") + " -days 2 -subj /CN=localhost >/dev/null 2>&1";
    ASSERT_EQ(system(make.c_str()), 0);
    struct Case {
        const char *key;
        const char *configured;  // the configured cipher list, or null
        const char *suite;       // the only suite the client offers
        bool connects;
    } cases[] = {
        {"server", nullptr, "ECDHE-ECDSA-AES128-GCM-SHA256", true},
        {"server", nullptr, "ECDHE-ECDSA-CHACHA20-POLY1305", true},
        {"server", nullptr, "ECDHE-ECDSA-AES128-SHA", false},
        {"server", nullptr, "ECDHE-ECDSA-AES256-SHA384", false},
        {"rsa", nullptr, "ECDHE-RSA-AES256-GCM-SHA384", true},
        {"rsa", nullptr, "AES128-GCM-SHA256", false},
        {"rsa", nullptr, "AES128-SHA", false},
        // A configured list narrows the choice; a keyword never brings weak suites back...
        {"server", "HIGH", "ECDHE-ECDSA-AES128-SHA", false},
        {"server", "HIGH", "ECDHE-ECDSA-AES256-GCM-SHA384", true},
        {"rsa", "ALL", "AES128-GCM-SHA256", false},
        {"server", "ECDHE-ECDSA-AES256-GCM-SHA384", "ECDHE-ECDSA-AES128-GCM-SHA256", false},
        // ...but a suite the list names itself is the operator's explicit choice.
        {"rsa", "AES128-GCM-SHA256:ECDHE-RSA-AES128-GCM-SHA256", "AES128-GCM-SHA256", true},
    };
    for (const Case &c : cases) {
        // A fresh server for each row, since key, certificate and ciphers must be set before
        // start().
        RunningServer server(dir.root() + "/www");
        server.server().secure = TRUE;
        // file() returns a temporary string, so the record needs a copy that outlives this
        // statement.
        server.server().keyfile = strdup(file((std::string(c.key) + ".key").c_str()).c_str());
        server.server().certfile = strdup(file((std::string(c.key) + ".crt").c_str()).c_str());
        server.server().ciphers = c.configured ? strdup(c.configured) : nullptr;
        server.start();
        EXPECT_EQ(connectsWith(server.port(), c.suite), c.connects)
            << c.suite << " with " << (c.configured ? c.configured : "no list");
    }
}

// Adds a started TLS server to the files of Tls. The base SetUp has to come first, because it
// creates the key, the certificate and the page this server uses.
class TlsServing : public Tls {
protected:
    void SetUp() override
    {
        Tls::SetUp();
        server = std::make_unique<RunningServer>(dir.root() + "/www");
        server->server().secure = TRUE;
        server->server().keyfile = strdup(file("server.key").c_str());
        server->server().certfile = strdup(file("server.crt").c_str());
        server->start();
    }

    // As a member of the derived class it is destroyed before the base's directory, so the server
    // has stopped before its document root goes away.
    std::unique_ptr<RunningServer> server;
};

// Sends the same request twice over one TLS connection; the second round works only if the server
// kept the connection open after the first reply.
TEST_F(TlsServing, ServesFilesWithKeepAlive)
{
    SSL_CTX *context = SSL_CTX_new(TLS_client_method());
    ASSERT_NE(context, nullptr);
    int fd = ConnectLoopback(server->port());
    SSL *ssl = SSL_new(context);
    SSL_set_fd(ssl, fd);
    ASSERT_EQ(SSL_connect(ssl), 1);
    EXPECT_GE(SSL_version(ssl), TLS1_2_VERSION);
    std::string request = "GET /hello.txt HTTP/1.1\r\nConnection: keep-alive\r\n\r\n";
    std::string all;
    for (int i = 0; i < 2; i++) {
        ASSERT_EQ(SSL_write(ssl, request.data(), int(request.size())), int(request.size()));
        std::string response;
        char buffer[4096];
        // The connection stays open, so there is no end of stream to wait for. The page text is
        // the last thing in the reply and marks it as complete, even when it comes in several
        // records.
        while (response.find("hello over tls") == std::string::npos) {
            int n = SSL_read(ssl, buffer, sizeof(buffer));
            if (n <= 0)
                break;
            response.append(buffer, size_t(n));
        }
        EXPECT_EQ(StatusLine(response), "HTTP/1.1 200 OK");
        // Expected in both rounds, so the advertised maximum is not counted down from one request
        // to the next.
        EXPECT_NE(response.find("Keep-Alive: timeout=15, max=30"), std::string::npos);
        EXPECT_EQ(Body(response), "hello over tls");
    }
    SSL_shutdown(ssl);
    SSL_free(ssl);
    close(fd);
    SSL_CTX_free(context);
}

// Connections that never start their handshake cannot keep others out: with every slot taken
// by them and a long timeout, a TLS request is still answered.
TEST_F(Tls, SilentConnectionsMakeRoom)
{
    RunningServer server(dir.root() + "/www");
    // With 120 seconds the silent connections cannot expire within the client's 20, so only making
    // room for the newcomer lets this test pass.
    server.server().timeout = 120;
    server.server().secure = TRUE;
    server.server().keyfile = strdup(file("server.key").c_str());
    server.server().certfile = strdup(file("server.crt").c_str());
    server.start();
    std::vector<int> silent;
    for (int i = 0; i < 10; i++)
        silent.push_back(ConnectLoopback(server.port()));
    usleep(200000);  // lets the ten take their slots

    SSL_CTX *context = SSL_CTX_new(TLS_client_method());
    int fd = ConnectLoopback(server.port());
    struct timeval patience = {20, 0};  // far below the timeout, far above any real wait
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof(patience));
    SSL *ssl = SSL_new(context);
    SSL_set_fd(ssl, fd);
    ASSERT_EQ(SSL_connect(ssl), 1);
    std::string request = "GET /hello.txt HTTP/1.0\r\n\r\n";
    ASSERT_EQ(SSL_write(ssl, request.data(), int(request.size())), int(request.size()));
    std::string response;
    char buffer[4096];
    // The request is HTTP/1.0 without keep-alive, so the reply can be read until the server ends
    // the connection.
    for (int n; (n = SSL_read(ssl, buffer, sizeof(buffer))) > 0;)
        response.append(buffer, size_t(n));
    EXPECT_EQ(StatusLine(response), "HTTP/1.1 200 OK");
    EXPECT_EQ(Body(response), "hello over tls");
    SSL_free(ssl);
    close(fd);
    SSL_CTX_free(context);
    // Held open until now on purpose: closing them earlier would free their slots and defeat the
    // test.
    for (int s : silent)
        close(s);
}

// The reply need not be empty, but it must hold neither an HTTP response nor the page, and the
// server must end the connection itself within 10 seconds.
TEST_F(TlsServing, PlainHttpOnTheSecurePortIsClosed)
{
    bool closed = false;
    std::string response =
        Exchange(server->port(), "GET /hello.txt HTTP/1.0\r\n\r\n", &closed, 10000);
    EXPECT_TRUE(closed);
    EXPECT_EQ(response.find("HTTP/1.1"), std::string::npos);
    EXPECT_EQ(response.find("hello over tls"), std::string::npos);
}

// Failed handshakes are counted by kind and reported through the program's hook, never
// printed one by one: plain HTTP, a suite the server refuses and bytes that are no TLS.
TEST_F(TlsServing, FailedHandshakesAreCountedByKind)
{
    // The short period makes the counts arrive soon. They may be spread over several lines, which
    // is why reportedHandshakes adds them up.
    ReportSetHook(keepReport, 100);
    testing::internal::CaptureStderr();
    bool closed = false;
    Exchange(server->port(), "GET /hello.txt HTTP/1.0\r\n\r\n", &closed, 5000);
    EXPECT_FALSE(connectsWith(server->port(), "AES128-SHA"));
    // The length is given because the text contains zero bytes; without it the string would end
    // after the third byte. Six bytes and the seven of "garbage" make 13.
    Exchange(server->port(), std::string("\x16\x03\x01\x00\x01\x00garbage", 13), &closed, 5000);
    // One plain HTTP request, one refused suite, none closed by the peer, and the garbage under
    // other.
    std::vector<unsigned long long> expected = {1, 1, 0, 1};
    // Reports come some time after the connections end, so this polls for up to 100 times 50 ms,
    // about 5 seconds.
    for (int i = 0; i < 100 && reportedHandshakes() != expected; i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(reportedHandshakes(), expected);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // The hook is shared by the whole process; left in place, it would swallow the line the next
    // test expects on standard error.
    ReportSetHook(nullptr);
}

// Without a hook a flood of failed handshakes writes one line to standard error, not one each.
TEST_F(TlsServing, AFloodOfFailedHandshakesWritesOneLine)
{
    testing::internal::CaptureStderr();
    for (int i = 0; i < 50; i++) {
        bool closed = false;
        Exchange(server->port(), "GET /hello.txt HTTP/1.0\r\n\r\n", &closed, 5000);
    }
    // Leaves time for further lines to appear, so that a second one would be caught by the count.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    std::string written = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 1) << written;
    EXPECT_NE(written.find("TLS handshakes failed (plain HTTP: "), std::string::npos) << written;
}

}  // namespace
