#include "DiscoveryMethods.h"

#include "JsonRpcManager.h"

log4cxx::LoggerPtr DiscoveryMethods::logger(log4cxx::Logger::getLogger("DiscoveryMethods"));

namespace {

struct MethodEntry {
    const char *name;
    void (*handler)(const Json::Value &, Json::Value &);
};

// The console's methods in registration order, one per row of
// ConsoleMethods.def. A further name for a handler shares it, so the warnings
// name the handler, not the method.
const MethodEntry kMethods[] = {
#define QVTJ_METHOD(method, handler, calls, params) {method, &DiscoveryMethods::handler},
#define QVTJ_ALIAS(method, handler) {method, &DiscoveryMethods::handler},
#include "ConsoleMethods.def"
};

}  // namespace

void DiscoveryMethods::registerMethods(JsonRpcManager &manager)
{
    (void)manager;  // registration goes through the dispatcher's static entry
    LOG4CXX_TRACE(logger, "registerMethods started");
    for (const MethodEntry &entry : kMethods)
        JsonRpcManager::registerMethod(entry.name, entry.handler);
    LOG4CXX_TRACE(logger, "registerMethods finished");
}
