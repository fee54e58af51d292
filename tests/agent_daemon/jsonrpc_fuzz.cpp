// libFuzzer target: any request body through the daemon's JSON-RPC
// dispatcher and the real agent library over simulated adapters, each input
// starting from the same adapters and files. Nothing may crash, escape as an
// exception or answer other than 200 with one reply object or 500.
#include <cstddef>
#include <cstdint>
#include <string>

#include "../common/FuzzScratch.h"
#include "RealAgentDispatcher.h"

// The dispatcher's start sequence hands this to the library; no server here.
void agentStopServer() {}

namespace {
qvttest::RealAgentDispatcher *g_agent;
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // The access library prints some refusals on standard output.
    qvttest::dropStandardOutput();
    g_agent = new qvttest::RealAgentDispatcher;
    // Before the library's own exit handlers run: its threads are stopped and
    // the scratch root and folder removed.
    atexit([] { delete g_agent; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string body(reinterpret_cast<const char *>(data), size);
    JsonRpcManager::response answer = g_agent->call(body);
    if (answer.code == 500)
        return 0;
    Json::Value reply;
    if (answer.code != 200 || !Json::Reader().parse(answer.data, reply) || !reply.isObject() ||
        reply.isMember("result") == reply.isMember("error"))
        __builtin_trap();
    return 0;
}
