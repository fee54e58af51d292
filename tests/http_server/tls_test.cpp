// HTTPS: start-up checks of the key and certificate, and serving over TLS.
#include "test_server.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

class Tls : public ::testing::Test {
protected:
    void SetUp() override
    {
        MIMETypeInit();
        dir.mkdir("www");
        dir.write("www/hello.txt", "hello over tls");
        std::string d = dir.path();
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
        dir.write("tarsel.conf", text);
        return RunProgram({DemoServerPath(), "-c", dir.path() + "/tarsel.conf", "-p", "0", "-b",
                           "127.0.0.1", "-r", dir.path() + "/www"},
                          output, 20000);
    }

    std::string file(const char *name) { return dir.path() + "/" + name; }

    TempDir dir;
};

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

class TlsServing : public Tls {
protected:
    void SetUp() override
    {
        Tls::SetUp();
        server = std::make_unique<RunningServer>(dir.path() + "/www");
        server->server().secure = TRUE;
        server->server().keyfile = strdup(file("server.key").c_str());
        server->server().certfile = strdup(file("server.crt").c_str());
        server->start();
    }

    std::unique_ptr<RunningServer> server;
};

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
        while (response.find("hello over tls") == std::string::npos) {
            int n = SSL_read(ssl, buffer, sizeof(buffer));
            if (n <= 0)
                break;
            response.append(buffer, size_t(n));
        }
        EXPECT_EQ(StatusLine(response), "HTTP/1.1 200 OK");
        EXPECT_NE(response.find("Keep-Alive: timeout=15, max=30"), std::string::npos);
        EXPECT_EQ(Body(response), "hello over tls");
    }
    SSL_shutdown(ssl);
    SSL_free(ssl);
    close(fd);
    SSL_CTX_free(context);
}

TEST_F(TlsServing, PlainHttpOnTheSecurePortIsClosed)
{
    bool closed = false;
    std::string response =
        Exchange(server->port(), "GET /hello.txt HTTP/1.0\r\n\r\n", &closed, 10000);
    EXPECT_TRUE(closed);
    EXPECT_EQ(response.find("HTTP/1.1"), std::string::npos);
    EXPECT_EQ(response.find("hello over tls"), std::string::npos);
}

}  // namespace
