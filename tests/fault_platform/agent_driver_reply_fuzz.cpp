// The agent library's JSON entry points over driver replies corrupted as the
// input says, through the daemon's JSON-RPC dispatcher and the real library
// as the daemon runs it (RealAgentDispatcher.h), over the fault platform
// library stacked on the simulator.
//
// The input begins with a fault script (fault_script.h); then an options
// byte, whose value 1 starts the library anew under the script (its
// discovery, inventory and event registration read corrupted replies too; the
// library is started once more without faults afterwards); then up to three
// bytes, each picking one of the requests: the JSON-RPC target's seed
// requests of the methods that read from the drivers, whose parameters name
// the lab topology's adapters, ports, remote ports and LUNs.
//
// Whatever the replies were, each answer keeps its promises: 200 with a
// reply that parses, with exactly one of result and error, an error object
// the library made (name, code, message; no exception that escaped), texts
// without NUL characters (a text that did not end within its field) and no
// list longer than a driver's whole argument buffer.
#include <dirent.h>
#include <stdlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../agent_daemon/RealAgentDispatcher.h"
#include "../common/FuzzPromise.h"
#include "../common/FuzzScratch.h"
#include "fault_platform.h"
#include "qvt_ioctl.h"

// The dispatcher's start sequence hands this to the library; no server here.
void agentStopServer() {}

namespace {

using qvttest::brokenPromise;

qvtfault::Control *g_faults;
qvttest::RealAgentDispatcher *g_agent;
std::vector<std::string> g_requests;

const int kMostRequests = 3;
// The options byte that starts the library anew under the script: one value
// of 256, since two starts cost as much as a hundred requests.
const uint8_t kStartAgain = 1;

// Methods whose answers come from the drivers, less those that read nothing
// of them and two that repeat getAllEthByPort's reads at its cost (a quarter
// of a second each). Setters and resets are left out: each changes the
// simulated adapters, which then have to be put back, at the cost of a
// library start.
bool wanted(const std::string &method)
{
    static const char *const kSkipped[] = {"discovery.getDriverUpdateStatusLog",
                                           "discovery.getServerTime",
                                           "discovery.getHost",
                                           "discovery.getSyslogHostNames",
                                           "discovery.getCompleteEthByEthMac",
                                           "discovery.getCompleteEthByPort"};
    for (const char *skipped : kSkipped)
        if (method == skipped)
            return false;
    return method.rfind("discovery.", 0) == 0 || method.rfind("diagnostics.getOptics", 0) == 0 ||
           method == "diagnostics.getDPortTestResults";
}

// The wanted requests of the JSON-RPC target's seeds, in the order of their
// names.
std::vector<std::string> readRequests(const std::string &dir)
{
    std::vector<std::string> names;
    if (DIR *d = opendir(dir.c_str())) {
        while (struct dirent *e = readdir(d))
            if (wanted(e->d_name))
                names.push_back(e->d_name);
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    std::vector<std::string> bodies;
    for (const std::string &name : names) {
        std::ifstream in(dir + "/" + name);
        bodies.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    if (bodies.empty())
        abort();
    return bodies;
}

// Texts and lists anywhere in a reply.
void checkValue(const Json::Value &v, const std::string &reply)
{
    if (v.isString()) {
        const char *begin = nullptr, *end = nullptr;
        v.getString(&begin, &end);
        if (std::find(begin, end, '\0') != end)
            brokenPromise("texts end within their fields", reply);
    } else if (v.isArray()) {
        if (v.size() > QVTL_ARGS_SIZE)
            brokenPromise("lists within a driver's room", reply);
        for (const Json::Value &e : v)
            checkValue(e, reply);
    } else if (v.isObject()) {
        for (const std::string &key : v.getMemberNames())
            checkValue(v[key], reply);
    }
}

void checkAnswer(const JsonRpcManager::response &answer)
{
    Json::Value reply;
    if (answer.code != 200 || !Json::Reader().parse(answer.data, reply) || !reply.isObject() ||
        reply.isMember("result") == reply.isMember("error"))
        brokenPromise("one reply object with a result or an error", answer.data);
    if (reply.isMember("error")) {
        const Json::Value &e = reply["error"];
        if (!e.isObject() || !e["name"].isString() || !e["code"].isIntegral() ||
            !e["message"].isString())
            brokenPromise("an error object has its name, code and message", answer.data);
        if (e["name"].asString() == "UnCaughtError" || e["name"].asString() == "JSONRPCError")
            brokenPromise("no exception escapes the library", answer.data);
    }
    checkValue(reply, answer.data);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // The access library prints some refusals on standard output.
    qvttest::dropStandardOutput();
    g_requests = readRequests(QVT_JSONRPC_SEEDS);
    g_faults = new qvtfault::Control(QVTFAULT_LIBRARY_PATH);
    g_agent = new qvttest::RealAgentDispatcher(QVTFAULT_LIBRARY_PATH);
    // Before the library's own exit handlers run: its threads are stopped and
    // the scratch root and folder removed.
    atexit([] { delete g_agent; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const size_t script = g_faults->set(data, size);
    data += script;
    size -= script;
    const bool startAgain = size > 0 && data[0] == kStartAgain;
    if (startAgain)
        g_agent->startAgain();
    for (size_t i = 1; i < size && i <= kMostRequests; i++)
        checkAnswer(g_agent->call(g_requests[data[i] % g_requests.size()]));
    g_faults->clear();
    if (startAgain)
        g_agent->restart();
    return 0;
}
