/*
 * Builds a private run tree for the daemon, runs it there as a child process and talks to it over
 * the loopback address. The constructor lays out binary, library, configuration and FIFOs but
 * starts nothing, so a test can still change files or queue events before start(). Every HTTP
 * helper builds the request text and hands it to raw(), which opens a new connection for each
 * request, plain or TLS. The port lives both in m_port and in the written configuration, and the
 * two must agree. A positive m_pid means a child that has not been waited for yet.
 */
#include "AgentHarness.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>

namespace fs = std::filesystem;

namespace {

// Binding to port 0 makes the kernel pick an unused port, which getsockname() then reads back. The
// number is no longer reserved once the socket is closed, which is why start() can try again with
// another.
int freePort()
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof(addr));
    socklen_t length = sizeof(addr);
    getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &length);
    int port = ntohs(addr.sin_port);
    close(fd);
    return port;
}

// The appenders of the run tree's logging configuration (rolling files, as
// scripts/run-agent.sh writes them), with the files and layouts the tests read.
const char kLogConfig[] = "log4j.rootLogger=TRACE, AgentLog\n"
                          "log4j.appender.AgentLog=org.apache.log4j.RollingFileAppender\n"
                          "log4j.appender.AgentLog.File=log/agent.log\n"
                          "log4j.appender.AgentLog.MaxFileSize=5MB\n"
                          "log4j.appender.AgentLog.MaxBackupIndex=3\n"
                          "log4j.appender.AgentLog.layout=org.apache.log4j.PatternLayout\n"
                          "log4j.appender.AgentLog.layout.ConversionPattern=%-5p [%c] %m%n\n"
                          "log4j.logger.EvtLogger=TRACE, EventLog\n"
                          "log4j.additivity.EvtLogger=false\n"
                          "log4j.appender.EventLog=org.apache.log4j.RollingFileAppender\n"
                          "log4j.appender.EventLog.File=log/events.log\n"
                          "log4j.appender.EventLog.MaxFileSize=5MB\n"
                          "log4j.appender.EventLog.MaxBackupIndex=3\n"
                          "log4j.appender.EventLog.layout=org.apache.log4j.PatternLayout\n"
                          "log4j.appender.EventLog.layout.ConversionPattern=%-5p %m%n\n"
                          "log4j.logger.SyslogEvtLogger=TRACE, SyslogEvents\n"
                          "log4j.additivity.SyslogEvtLogger=false\n"
                          "log4j.appender.SyslogEvents=org.apache.log4j.RollingFileAppender\n"
                          "log4j.appender.SyslogEvents.File=log/syslog-events.log\n"
                          "log4j.appender.SyslogEvents.MaxFileSize=5MB\n"
                          "log4j.appender.SyslogEvents.MaxBackupIndex=3\n"
                          "log4j.appender.SyslogEvents.layout=org.apache.log4j.PatternLayout\n"
                          "log4j.appender.SyslogEvents.layout.ConversionPattern=%-5p %m%n\n"
                          "log4j.appender.AppenderSyslog.SyslogHost=loghost1\n"
                          "#log4j.appender.AppenderSyslog.SyslogHost=loghost2:514\n";

const char kLoginPage[] =
    "<html><body>\n<div  class=\"agentform\"> <form>\n</form></div>\n</body></html>\n";

// Joins the chunks of a chunked body. For "5\r\nhello\r\n0\r\n\r\n" the first line ends at 1, the
// data starts at 3, and the next position is 1 + 2 + 5 + 2 = 10, where size 0 ends the loop with
// "hello".
std::string dechunk(const std::string &body)
{
    std::string out;
    size_t pos = 0;
    while (pos < body.size()) {
        size_t eol = body.find("\r\n", pos);
        if (eol == std::string::npos)
            break;
        // Sizes are hexadecimal. strtoul stops at the first other character, so a chunk extension
        // is ignored, and a line without a number counts as 0 and ends the body.
        size_t size = strtoul(body.substr(pos, eol - pos).c_str(), nullptr, 16);
        if (size == 0)
            break;
        out += body.substr(eol + 2, size);
        pos = eol + 2 + size + 2;
    }
    return out;
}

std::string exchangePlain(int fd, const std::string &request)
{
    size_t sent = 0;
    while (sent < request.size()) {
        // send() may take only part of the request, hence the loop. MSG_NOSIGNAL turns a
        // connection the daemon has closed into an error return; otherwise SIGPIPE would end the
        // test program.
        ssize_t n = send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            break;
        sent += static_cast<size_t>(n);
    }
    // The whole request is out: a body shorter than announced ends here.
    shutdown(fd, SHUT_WR);
    std::string text;
    char buffer[65536];
    ssize_t n;
    // The reply ends where the daemon closes the connection; its Content-Length is not consulted.
    while ((n = recv(fd, buffer, sizeof(buffer), 0)) > 0)
        text.append(buffer, static_cast<size_t>(n));
    return text;
}

// The same over TLS (the test trusts the daemon's self-signed certificate).
std::string exchangeTls(int fd, const std::string &request)
{
    std::string text;
    SSL_CTX *ctx = SSL_CTX_new(TLS_client_method());
    SSL *ssl = ctx != nullptr ? SSL_new(ctx) : nullptr;
    // The first step that fails leaves the text empty, which raw() returns as a reply with no
    // status. One SSL_write is enough because, by default, it returns success on a blocking socket
    // only after writing everything.
    if (ssl != nullptr && SSL_set_fd(ssl, fd) == 1 && SSL_connect(ssl) == 1 &&
        SSL_write(ssl, request.data(), static_cast<int>(request.size())) > 0) {
        char buffer[65536];
        int n;
        while ((n = SSL_read(ssl, buffer, sizeof(buffer))) > 0)
            text.append(buffer, static_cast<size_t>(n));
    }
    // Both free functions accept null. SSL_set_fd does not hand over the descriptor, so the caller
    // still closes it.
    SSL_free(ssl);
    SSL_CTX_free(ctx);
    return text;
}

// Runs "qvtsim init --root DIR [--topology FILE]"; false when it fails.
bool layOutSimulator(const std::string &dir, const std::string &topology)
{
    pid_t pid = fork();
    if (pid == 0) {
        int null = open("/dev/null", O_WRONLY);
        // Only standard output is silenced; the tool's error messages still show in the test's
        // output.
        dup2(null, 1);
        if (topology.empty())
            execl(QVTSIM_TOOL, QVTSIM_TOOL, "init", "--root", dir.c_str(),
                  static_cast<char *>(nullptr));
        else
            execl(QVTSIM_TOOL, QVTSIM_TOOL, "init", "--root", dir.c_str(), "--topology",
                  topology.c_str(), static_cast<char *>(nullptr));
        // Reached only when execl fails. _exit skips the exit handlers and stdio buffers copied
        // from the test process, and the nonzero status reports the failure to the parent.
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        fprintf(stderr, "qvtsim init failed for %s\n", dir.c_str());
        return false;
    }
    return true;
}

}  // namespace

// Names match regardless of case and the first match wins. An absent header and an empty one both
// give an empty string.
std::string HttpReply::header(const std::string &name) const
{
    for (const auto &h : headers)
        if (strcasecmp(h.first.c_str(), name.c_str()) == 0)
            return h.second;
    return std::string();
}

std::string AgentHarness::basicAuth(const std::string &userColonPassword)
{
    // Base64 turns each started group of 3 bytes into 4 characters, and EVP_EncodeBlock adds a
    // NUL. The 3 bytes of "a:b" need 4 * 1 + 1 = 5; the call returns 4, and the resize below drops
    // the NUL.
    std::string out(4 * ((userColonPassword.size() + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char *>(&out[0]),
                            reinterpret_cast<const unsigned char *>(userColonPassword.data()),
                            static_cast<int>(userColonPassword.size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

AgentHarness::AgentHarness(AgentOptions options)
    : m_options(std::move(options)), m_dir("vltagent-test-")
{
    for (const char *dir : {"bin", "lib", "conf", "htdocs", "log", "scripts"})
        if (!m_dir.mkdirs(dir))
            ADD_FAILURE() << "cannot make " << path(dir);
    fs::copy_file(VLTAGENT_BINARY, m_dir.root() + "/bin/vltagent");
    fs::permissions(m_dir.root() + "/bin/vltagent", fs::perms::owner_all);
    // Whichever library is chosen gets the same file name, so the rest of the tree does not depend
    // on the choice. With None the lib directory stays empty.
    if (m_options.library == AgentOptions::Library::Real) {
        fs::copy_file(AGENT_LIB_REAL, m_dir.root() + "/lib/libdqvtj.so");
        layOutSimulator(path("sim-root"), m_options.topology);
        // Kept in the options because startOnce() passes them to the child. They replace values a
        // test gave under the same names.
        m_options.env["QVT_ROOT"] = path("sim-root");
        m_options.env["QVT_PLATFORM"] = QVTSIM_LIBRARY;
    } else if (m_options.library != AgentOptions::Library::None) {
        std::string lib =
            m_options.library == AgentOptions::Library::Full ? FAKE_LIB_FULL : FAKE_LIB_MISSING;
        fs::copy_file(lib, m_dir.root() + "/lib/libdqvtj.so");
    }
    m_port = freePort();
    std::string tls;
    if (m_options.secure) {
        std::string command =
            "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=localhost"
            " -keyout " +
            path("conf/key.pem") + " -out " + path("conf/cert.pem") + " >/dev/null 2>&1";
        if (system(command.c_str()) != 0)
            fprintf(stderr, "openssl could not make a certificate\n");
        // A secure tree names the port twice, here and in the Port line below, so a change of port
        // has to reach both.
        tls = "SecureServer yes\nSecurePort " + std::to_string(m_port) +
              "\nSSLKeyFile conf/key.pem\nSSLCertificateFile conf/cert.pem\n";
    }
    writeFile("conf/tarsel.conf", "ServerRoot " + m_dir.root() + "\nPort " +
                                      std::to_string(m_port) +
                                      "\nPath htdocs\nPidFile log/vltagent.pid\n"
                                      "LogFile log/access.log\nKeepAlive 100\n" +
                                      tls);
    writeFile("conf/log4j.properties", kLogConfig);
    // Without a password text the file is not created at all, rather than created empty.
    if (!m_options.passwd.empty())
        writeFile("conf/agent.passwd", m_options.passwd);
    writeFile("htdocs/index.html", kLoginPage);
    // One FIFO carries event orders and the other their acknowledgements. fireEvents() opens both
    // without creating them, so they must exist from here on.
    mkfifo(path("log/events.fifo").c_str(), 0600);
    mkfifo(path("log/events.fifo.ack").c_str(), 0600);
}

// stop() also waits for the child, so the daemon is gone before m_dir is destroyed.
AgentHarness::~AgentHarness()
{
    if (m_pid > 0)
        stop(SIGKILL);
}

std::string AgentHarness::readFile(const std::string &relative) const
{
    return m_dir.read(relative);
}

void AgentHarness::writeFile(const std::string &relative, const std::string &text) const
{
    if (!m_dir.write(relative, text))
        ADD_FAILURE() << "cannot write " << path(relative);
}

// Expects one JSON value on each line, in file order. Lines that do not parse are skipped, and a
// journal with no such line gives an empty list.
std::vector<Json::Value> AgentHarness::journal() const
{
    std::vector<Json::Value> lines;
    std::istringstream in(readFile("log/journal.txt"));
    std::string line;
    while (std::getline(in, line)) {
        Json::Value v;
        Json::Reader reader;
        if (reader.parse(line, v))
            lines.push_back(v);
    }
    return lines;
}

bool AgentHarness::start(std::string *why)
{
    // A port taken by someone else between our probe and the daemon's bind
    // gets a fresh port and another start.
    for (int attempt = 0; attempt < 3; attempt++) {
        if (startOnce(why))
            return true;
        // Only a failed bind is worth another try. Any other failure ends here, with the reason
        // already in `why`.
        if (output().find("Can't bind") == std::string::npos)
            return false;
        std::string conf = readFile("conf/tarsel.conf");
        // The blank and the newline tie the match to a whole number: " 8080\n" is not found in
        // "Port 18080\n".
        std::string oldPort = " " + std::to_string(m_port) + "\n";
        m_port = freePort();
        for (size_t at; (at = conf.find(oldPort)) != std::string::npos;)
            conf.replace(at, oldPort.size(), " " + std::to_string(m_port) + "\n");
        writeFile("conf/tarsel.conf", conf);
    }
    return false;
}

bool AgentHarness::startOnce(std::string *why)
{
    // Emptied before the daemon starts, so that an earlier run's output never
    // passes for this one's.
    writeFile("log/stdout.txt", "");
    pid_t pid = fork();
    if (pid == 0) {
        // The program and configuration paths given to execl are relative to bin.
        if (chdir(path("bin").c_str()) != 0)
            _exit(127);
        int out = open(path("log/stdout.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err = open(path("log/stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(out, 1);
        dup2(err, 2);
        setenv("FAKE_DQVTJ_JOURNAL", path("log/journal.txt").c_str(), 1);
        setenv("FAKE_DQVTJ_EVENTS", path("log/events.fifo").c_str(), 1);
        unsetenv("LD_LIBRARY_PATH");
        // Applied after the settings above, so a test can override the journal and event paths or
        // bring LD_LIBRARY_PATH back.
        for (const auto &e : m_options.env)
            setenv(e.first.c_str(), e.second.c_str(), 1);
        // Zero leaves the inherited limit alone. Set last before the exec, so the lower limit is
        // what the daemon starts with.
        if (m_options.descriptorLimit != 0) {
            struct rlimit limit;
            getrlimit(RLIMIT_NOFILE, &limit);
            limit.rlim_cur = m_options.descriptorLimit;
            // With only the soft limit lowered, the daemon may raise it again up to the hard one.
            // Lowering both takes that way out from an unprivileged process.
            if (!m_options.softDescriptorLimitOnly)
                limit.rlim_max = m_options.descriptorLimit;
            if (setrlimit(RLIMIT_NOFILE, &limit) != 0)
                _exit(126);
        }
        execl("./vltagent", "./vltagent", "-c", "../conf/tarsel.conf",
              static_cast<char *>(nullptr));
        _exit(127);
    }
    m_pid = pid;
    // Serving once it says so; bounded so a broken start fails the test.
    for (int i = 0; i < 600; i++) {
        // Checked before the child's exit. The 600 rounds of 50 ms allow about 30 seconds; a child
        // still running after that keeps its m_pid, so stop() or the destructor can end it.
        if (output().find("Server is running on port") != std::string::npos)
            return true;
        int status;
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            // waitpid has already collected the child, so its number may be reused; clearing it
            // keeps stop() from signalling another process.
            m_pid = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (why != nullptr)
        *why = output() + readFile("log/stderr.txt");
    return false;
}

// Returns the raw wait status, to be read with WIFEXITED and the like, or -1 when there is no
// child. The wait has no time limit, so the signal must be one that ends the daemon.
int AgentHarness::stop(int sig)
{
    if (m_pid <= 0)
        return -1;
    kill(m_pid, sig);
    int status = 0;
    waitpid(m_pid, &status, 0);
    m_pid = -1;
    return status;
}

HttpReply AgentHarness::raw(const std::string &request) const
{
    HttpReply reply;
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(m_port));
    // A refused connection gives a default HttpReply, as does an answer without a complete head.
    if (connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)) != 0) {
        close(fd);
        return reply;
    }
    std::string text = m_options.secure ? exchangeTls(fd, request) : exchangePlain(fd, request);
    close(fd);

    size_t headEnd = text.find("\r\n\r\n");
    if (headEnd == std::string::npos)
        return reply;
    std::istringstream head(text.substr(0, headEnd));
    std::string line;
    std::getline(head, line);
    // "HTTP/1.1 " is 9 characters long, so the code starts at index 9. More than 12 characters
    // means that all three digits are there.
    if (line.size() > 12)
        reply.status = atoi(line.c_str() + 9);
    while (std::getline(head, line)) {
        // getline removes only the "\n". The last header has no "\r" because the head was cut just
        // before it, hence the test.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        size_t colon = line.find(": ");
        if (colon != std::string::npos)
            reply.headers.emplace_back(line.substr(0, colon), line.substr(colon + 2));
    }
    reply.body = text.substr(headEnd + 4);
    // Decoded here, so that tests see the same body whether or not it came in chunks.
    if (reply.header("Transfer-Encoding") == "chunked")
        reply.body = dechunk(reply.body);
    return reply;
}

namespace {

// Empty credentials leave the header out altogether, which makes the request anonymous.
std::string authHeader(const std::string &auth)
{
    return auth.empty() ? std::string()
                        : "Authorization: Basic " + AgentHarness::basicAuth(auth) + "\r\n";
}

}  // namespace

// Each line in `extraHeaders` must bring its own "\r\n"; the one added at the end is the blank
// line that closes the head.
HttpReply AgentHarness::get(const std::string &target, const std::string &auth,
                            const std::string &extraHeaders) const
{
    return raw("GET " + target + " HTTP/1.1\r\nHost: localhost\r\n" + authHeader(auth) +
               extraHeaders + "\r\n");
}

HttpReply AgentHarness::post(const std::string &target, const std::string &body,
                             const std::string &auth) const
{
    return raw("POST " + target + " HTTP/1.1\r\nHost: localhost\r\n" + authHeader(auth) +
               "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
}

HttpReply AgentHarness::put(const std::string &target, const std::string &body,
                            const std::string &auth) const
{
    return raw("PUT " + target + " HTTP/1.1\r\nHost: localhost\r\n" + authHeader(auth) +
               "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
}

// Returns the parsed body, or null when the body is not JSON. A test that needs the HTTP status or
// headers gets them through `replyOut`.
Json::Value AgentHarness::rpc(const std::string &method, const Json::Value &params,
                              const std::string &auth, HttpReply *replyOut) const
{
    Json::Value call;
    call["method"] = method;
    call["params"] = params;
    call["id"] = 1;
    HttpReply reply = post("/JSONRPCServiceApp/JSON-RPC", Json::FastWriter().write(call), auth);
    Json::Value parsed;
    Json::Reader().parse(reply.body, parsed);
    if (replyOut != nullptr)
        *replyOut = reply;
    return parsed;
}

// Runs the tree's own vltagent binary once, to its end. m_pid is not touched, so this works beside
// a running daemon.
int AgentHarness::runTool(const std::vector<std::string> &args, const std::string &input,
                          std::string *out) const
{
    // Input comes from a file, not a pipe: the tool sees end of file after it, and neither process
    // can block on the other.
    writeFile("log/tool-input.txt", input);
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(path("bin").c_str()) != 0)
            _exit(127);
        int in = open(path("log/tool-input.txt").c_str(), O_RDONLY);
        int o = open(path("log/tool-output.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(in, 0);
        dup2(o, 1);
        // Both streams share one open file and one offset, so messages land in the order written
        // and do not overwrite each other.
        dup2(o, 2);
        std::vector<char *> argv;
        std::string program = "./vltagent";
        argv.push_back(&program[0]);
        // execv wants writable char pointers, so they point into a copy that must live until the
        // exec.
        std::vector<std::string> copy = args;
        for (auto &a : copy)
            argv.push_back(&a[0]);
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (out != nullptr)
        *out = readFile("log/tool-output.txt");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void AgentHarness::fireEvents(int count, const Json::Value &event) const
{
    Json::Value order;
    order["count"] = count;
    order["event"] = event;
    // FastWriter ends its text with a newline, so the order is one complete line.
    std::string line = Json::FastWriter().write(order);
    // Bounded waits, so a daemon that never reads fails the test instead of hanging it.
    int ack = open(path("log/events.fifo.ack").c_str(), O_RDONLY | O_NONBLOCK);
    int fd = -1;
    for (int i = 0; i < 600 && fd < 0; i++) {
        // A non-blocking open for writing fails until some process has the FIFO open for reading,
        // so it is tried for up to about 30 seconds.
        fd = open(path("log/events.fifo").c_str(), O_WRONLY | O_NONBLOCK);
        if (fd < 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (fd >= 0) {
        ssize_t written = write(fd, line.data(), line.size());
        (void)written;
        close(fd);
    }
    pollfd wait{ack, POLLIN, 0};
    // Waits up to 60 seconds for the acknowledgement. Its bytes are not read: their arrival, or
    // the writer closing its end, is the signal.
    poll(&wait, 1, 60000);
    close(ack);
}
