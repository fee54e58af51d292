// Keep-alive connections that pipeline unauthenticated requests with long request lines as fast
// as the server answers them, for the growth of the access log. Prints the requests answered.
//
//   http_pipeline_flood PORT [tls] [SECONDS] [connections=N] [batch=N] [line=BYTES]
//
// Each connection sends `batch` requests at once ("GET /<line bytes> HTTP/1.1", every one a
// 404), reads the answers until the server closes (it keeps a connection for a number of
// requests, "KeepAlive" of tarsel.conf) or all have come, and goes on, reconnecting as needed.
// Defaults: 10 s, 40 connections, a batch of 30, a line of 940 bytes.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Options {
    uint16_t port = 0;
    bool tls = false;
    double seconds = 10;
    int connections = 40;
    int batch = 30;
    size_t line = 940;
};

std::atomic<bool> g_stop{false};
std::atomic<long> g_answered{0};

int connectLoopback(uint16_t port)
{
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A server that stops answering ends the connection's reads, not the flood.
    timeval wait = {2, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof(wait));
    if (connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Counts the status lines in what arrives ("HTTP/1.1 " at the start of an answer).
long countAnswers(const std::string &text, std::string *carry)
{
    std::string all = *carry + text;
    long n = 0;
    for (size_t at = all.find("HTTP/1.1 "); at != std::string::npos;
         at = all.find("HTTP/1.1 ", at + 1))
        n++;
    *carry = all.size() > 8 ? all.substr(all.size() - 8) : all;
    return n;
}

// One connection after the other, until stopped.
void flood(const Options &options, SSL_CTX *context, const std::string &requests)
{
    char buffer[65536];
    while (!g_stop) {
        int fd = connectLoopback(options.port);
        if (fd < 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        SSL *ssl = nullptr;
        if (context) {
            ssl = SSL_new(context);
            SSL_set_fd(ssl, fd);
            if (SSL_connect(ssl) != 1) {
                SSL_free(ssl);
                close(fd);
                continue;
            }
        }
        auto send = [&](const char *data, size_t length) {
            return ssl ? SSL_write(ssl, data, int(length)) == int(length)
                       : write(fd, data, length) == ssize_t(length);
        };
        std::string carry;
        long answered = 0;
        while (!g_stop && send(requests.data(), requests.size())) {
            long batch = 0;
            while (batch < options.batch) {
                int n = ssl ? SSL_read(ssl, buffer, sizeof(buffer))
                            : int(read(fd, buffer, sizeof(buffer)));
                if (n <= 0)
                    break;
                batch += countAnswers(std::string(buffer, size_t(n)), &carry);
            }
            answered += batch;
            if (batch < options.batch)
                break;  // the server closed the connection
        }
        g_answered += answered;
        if (ssl) {
            SSL_shutdown(ssl);
            SSL_free(ssl);
        }
        close(fd);
    }
}

int usage(const char *program)
{
    fprintf(stderr, "Usage: %s PORT [tls] [SECONDS] [connections=N] [batch=N] [line=BYTES]\n",
            program);
    return 2;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 2)
        return usage(argv[0]);
    Options options;
    options.port = uint16_t(atoi(argv[1]));
    for (int i = 2; i < argc; i++) {
        std::string arg = argv[i];
        if (arg == "tls")
            options.tls = true;
        else if (arg.rfind("connections=", 0) == 0)
            options.connections = atoi(arg.c_str() + 12);
        else if (arg.rfind("batch=", 0) == 0)
            options.batch = atoi(arg.c_str() + 6);
        else if (arg.rfind("line=", 0) == 0)
            options.line = size_t(atol(arg.c_str() + 5));
        else if (!arg.empty() && arg[0] >= '0' && arg[0] <= '9')
            options.seconds = atof(arg.c_str());
        else
            return usage(argv[0]);
    }
    if (options.port == 0 || options.connections < 1 || options.batch < 1)
        return usage(argv[0]);
    signal(SIGPIPE, SIG_IGN);

    SSL_CTX *context = nullptr;
    if (options.tls) {
        context = SSL_CTX_new(TLS_client_method());
        SSL_CTX_set_verify(context, SSL_VERIFY_NONE, nullptr);
    }
    std::string one =
        "GET /" + std::string(options.line, 'p') + " HTTP/1.1\r\nHost: localhost\r\n\r\n";
    std::string requests;
    for (int i = 0; i < options.batch; i++)
        requests += one;

    std::vector<std::thread> threads;
    for (int c = 0; c < options.connections; c++)
        threads.emplace_back(flood, std::cref(options), context, std::cref(requests));
    std::this_thread::sleep_for(std::chrono::duration<double>(options.seconds));
    g_stop = true;
    for (std::thread &thread : threads)
        thread.join();
    SSL_CTX_free(context);
    printf("answered %ld\n", g_answered.load());
    return 0;
}
