// Runs the real vltagent for a test: a run tree under a temporary folder
// (bin/vltagent copied in, lib/libdqvtj.so from the test stand-in or the real
// library over a simulator root, conf/, htdocs/, log/), a free loopback port,
// plain HTTP or HTTPS, and a small HTTP client.
#ifndef TESTS_AGENT_DAEMON_AGENTHARNESS_H
#define TESTS_AGENT_DAEMON_AGENTHARNESS_H

#include <sys/types.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <json/json.h>

// By its path, so that every program compiling the harness finds it.
#include "../common/TempRoot.h"

struct HttpReply {
    int status = 0;
    std::vector<std::pair<std::string, std::string>> headers;  // in order
    std::string body;                                          // de-chunked
    std::string header(const std::string &name) const;
};

struct AgentOptions {
    // Real: the built agent library over a simulator root laid out from
    // `topology` (a topology file; empty: the simulator's default).
    enum class Library {
        Full,
        MissingGetLldp,
        None,
        Real
    };
    Library library = Library::Full;
    std::string topology;
    std::string passwd = "admin:secret\n";   // conf/agent.passwd; empty: no file
    std::map<std::string, std::string> env;  // extra environment of the daemon
    bool secure = false;                     // HTTPS with a fresh self-signed certificate
    // The daemon's limit of open descriptors, soft and hard alike (0: the test's own), or the
    // soft one alone when softDescriptorLimitOnly.
    unsigned long descriptorLimit = 0;
    bool softDescriptorLimitOnly = false;
};

class AgentHarness {
public:
    explicit AgentHarness(AgentOptions options = AgentOptions());
    ~AgentHarness();

    // Starts bin/vltagent -c ../conf/tarsel.conf in bin/ and waits until it
    // reports that it serves. False (with the output in *why) otherwise.
    bool start(std::string *why);
    // Sends sig and waits for the daemon; returns its wait status.
    int stop(int sig);
    pid_t pid() const { return m_pid; }
    // The loopback port the daemon serves (HTTP or HTTPS as the options said).
    int port() const { return m_port; }

    const std::string &root() const { return m_dir.root(); }
    std::string path(const std::string &relative) const { return m_dir.path(relative); }
    std::string readFile(const std::string &relative) const;
    void writeFile(const std::string &relative, const std::string &text) const;
    std::string output() const { return readFile("log/stdout.txt"); }
    // Lines of the stand-in library's journal, parsed.
    std::vector<Json::Value> journal() const;

    // One request on its own connection; the raw text is sent as given.
    HttpReply raw(const std::string &request) const;
    HttpReply get(const std::string &target, const std::string &auth = "admin:secret",
                  const std::string &extraHeaders = "") const;
    HttpReply post(const std::string &target, const std::string &body,
                   const std::string &auth = "admin:secret") const;
    HttpReply put(const std::string &target, const std::string &body,
                  const std::string &auth = "admin:secret") const;
    // A JSON-RPC call; the reply body parsed (null when it is not JSON).
    Json::Value rpc(const std::string &method, const Json::Value &params,
                    const std::string &auth = "admin:secret", HttpReply *reply = nullptr) const;

    // Runs bin/vltagent with args in bin/, stdin fed from input; returns
    // the exit status and fills *out with standard output.
    int runTool(const std::vector<std::string> &args, const std::string &input,
                std::string *out) const;

    // Sends one order to the stand-in's event FIFO and waits for its ack.
    void fireEvents(int count, const Json::Value &event) const;

    static std::string basicAuth(const std::string &userColonPassword);

private:
    bool startOnce(std::string *why);

    AgentOptions m_options;
    qvttest::TempRoot m_dir;  // the run tree, removed with the harness
    int m_port = 0;
    pid_t m_pid = -1;
};

// Fails the running test when the daemon's standard error holds a sanitizer
// report (the daemon runs sanitized in the sanitized build).
inline void expectNoSanitizerReport(const AgentHarness &agent)
{
    std::string errors = agent.readFile("log/stderr.txt");
    EXPECT_EQ(std::string::npos, errors.find("Sanitizer")) << errors;
    EXPECT_EQ(std::string::npos, errors.find("runtime error")) << errors;
}

// A test over one daemon at a time: a sanitizer report inside a daemon fails
// the test that ran it.
class AgentFixture : public ::testing::Test {
protected:
    // Starts a daemon with `options`, after checking the one before it.
    void startAgent(AgentOptions options = AgentOptions())
    {
        if (agent)
            expectNoSanitizerReport(*agent);
        agent.reset(new AgentHarness(std::move(options)));
        std::string why;
        ASSERT_TRUE(agent->start(&why)) << why;
    }
    void TearDown() override
    {
        if (agent)
            expectNoSanitizerReport(*agent);
    }
    std::unique_ptr<AgentHarness> agent;
};

#endif
