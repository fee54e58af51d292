// Writes the seed corpus of the JSON-RPC fuzz target: one request per method
// the daemon registers, each a valid call from the method table with its
// placeholders ("W", "P", "M", ...) replaced by identifiers of the lab
// topology. Each call is tried against the real library over the simulator
// with every set of identifiers below, and the first set the library answers
// without an error is kept (else the first set, reported).
//
//   jsonrpc_seed_maker OUT_DIR
//
// writes OUT_DIR/<method> for every method and prints the ones still
// answered with an error.
#include <stdio.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "MethodTable.h"
#include "RealAgentDispatcher.h"

void agentStopServer() {}

namespace {

// Methods the method table leaves out: the daemon answers them itself.
const std::map<std::string, std::string> kDaemonMethods = {
    {"discovery.getSyslogHostNames", "[]"},
    {"configuration.setSyslogHostNames", R"([["loghost1", "[::1]:514"]])"},
    {"configuration.changeAgentPassword", R"(["admin", "secret", "n3w-Secret"])"},
    {"event.getEventLog", "[0]"},
    {"event.getEventLogByTimestamp", "[0]"},
    {"os.version", "[]"},
    {"system.describe", "[]"},
    {"system.changePassword", R"(["admin", "0ther-Secret"])"},
};

// Identifier sets of the lab topology, by placeholder, tried in order: an FC
// port with its remote ports and LUNs, an FCoE port, a converged adapter's
// Ethernet function, the FC adapter, a virtual port to create, the other FC
// port (its IO profiles), an adapter with a virtual port. WWN and MAC texts
// as the library writes them (upper case).
const std::vector<std::map<std::string, std::string>> kIdentifiers = {
    {{"W", "20:00:0A:7E:51:00:01:00"},
     {"P", "20:00:0A:7E:51:00:01:00"},
     {"L", "20:00:0A:7E:51:00:01:00"},
     {"R", "50:0A:7E:51:AA:00:01:01"},
     {"N", "1"},
     {"E", "3"},
     {"H", "10:00:0A:7E:51:00:01:00"},
     {"M", "0A:7E:51:00:02:20"}},
    {{"W", "20:00:0A:7E:51:00:02:00"},
     {"P", "20:00:0A:7E:51:00:02:00"},
     {"L", "20:00:0A:7E:51:00:02:00"},
     {"R", "50:0A:7E:51:CC:00:01:01"},
     {"N", "2"},
     {"E", "3"},
     {"H", "10:00:0A:7E:51:00:02:00"},
     {"M", "0A:7E:51:00:02:10"}},
    {{"W", "0A:7E:51:00:02:20"},
     {"P", "0A:7E:51:00:02:20"},
     {"M", "0A:7E:51:00:02:20"},
     {"H", "0A:7E:51:00:02:20"}},
    {{"W", "10:00:0A:7E:51:00:01:00"},
     {"P", "20:00:0A:7E:51:00:01:01"},
     {"L", "20:00:0A:7E:51:00:01:01"},
     {"R", "50:0A:7E:51:BB:00:01:01"},
     {"N", "0"},
     {"E", "1"},
     {"H", "10:00:0A:7E:51:00:01:01"},
     {"M", "0A:7E:51:00:02:11"}},
    {{"P", "20:00:0A:7E:51:00:01:00"},
     {"N", "10:01:0A:7E:51:00:01:00"},
     {"V", "20:01:0A:7E:51:00:01:00"},
     {"S", "seed-vport"}},
};

// The text of a JSON value with every string that is a placeholder of `ids`
// replaced, keys untouched.
Json::Value substitute(const Json::Value &v, const std::map<std::string, std::string> &ids)
{
    if (v.isString()) {
        auto it = ids.find(v.asString());
        return it == ids.end() ? v : Json::Value(it->second);
    }
    Json::Value out = v;
    if (v.isArray())
        for (Json::ArrayIndex i = 0; i < v.size(); i++)
            out[i] = substitute(v[i], ids);
    else if (v.isObject())
        for (const std::string &key : v.getMemberNames())
            out[key] = substitute(v[key], ids);
    return out;
}

Json::Value parse(const std::string &text)
{
    Json::Value v;
    if (!Json::Reader().parse(text, v))
        abort();
    return v;
}

std::string request(const std::string &method, const Json::Value &params)
{
    Json::Value body;
    body["method"] = method;
    body["params"] = params;
    body["id"] = 1;
    return Json::FastWriter().write(body);
}

// The first request for `method` built from `params` that the library
// answers without an error; *answered tells whether there was one.
std::string bestRequest(qvttest::RealAgentDispatcher &agent, const std::string &method,
                        const Json::Value &params, bool *answered)
{
    std::string first;
    for (const auto &ids : kIdentifiers) {
        std::string body = request(method, substitute(params, ids));
        if (first.empty())
            first = body;
        Json::Value reply;
        JsonRpcManager::response r = agent.call(body);
        if (r.code == 200 && Json::Reader().parse(r.data, reply) && !reply.isMember("error")) {
            *answered = true;
            return body;
        }
    }
    *answered = false;
    return first;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: %s OUT_DIR\n", argv[0]);
        return 2;
    }
    qvttest::RealAgentDispatcher agent;
    std::map<std::string, std::string> params(kDaemonMethods);
    for (size_t i = 0; i < kMethodCaseCount; i++)
        params[kMethodCases[i].method] = kMethodCases[i].params;

    int written = 0, refused = 0;
    for (const std::string &method : JsonRpcManager::instance().getMethods()) {
        auto it = params.find(method);
        if (it == params.end()) {
            fprintf(stderr, "%s: no valid call in the method table\n", method.c_str());
            return 1;
        }
        bool answered = false;
        std::string body = bestRequest(agent, method, parse(it->second), &answered);
        std::ofstream(std::string(argv[1]) + "/" + method) << body;
        written++;
        if (!answered) {
            refused++;
            printf("answered with an error: %s", body.c_str());
        }
    }
    printf("%d requests written, %d of them answered with an error\n", written, refused);
    return 0;
}
