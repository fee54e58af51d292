// libFuzzer target: any request body through the JSON-RPC dispatcher, with
// every registered method reachable (the agent library is absent, so its
// entry points are the stubs). Nothing may crash or escape as an exception.
#include <cstddef>
#include <cstdint>
#include <string>

#include "JsonRpcManager.h"

// The dispatcher's start sequence hands this to the library; no server here.
void agentStopServer() {}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string body(reinterpret_cast<const char *>(data), size);
    JsonRpcManager::response answer;
    JsonRpcManager::instance().process(body, answer);
    if (answer.code != 200 && answer.code != 500)
        __builtin_trap();
    return 0;
}
