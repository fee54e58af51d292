#ifndef DISCOVERY_METHODS_H
#define DISCOVERY_METHODS_H

// The console's JSON-RPC methods ("discovery.", "configuration.", "event.",
// "diagnostics."). Every handler takes the call's "params" as `request` and
// fills the reply's "result" in `response`; failures are thrown (agent errors,
// conversion errors) or come back from the agent library inside the result.
// Handlers keep no state and run concurrently on the connection threads.
// A method's name, its handler and its positional parameters are written only
// in its row of ConsoleMethods.def; a handler names itself in its
// parameter-count warning with __func__, so no name is retyped.

#include <json/json.h>
#include <log4cxx/logger.h>

class JsonRpcManager;

class DiscoveryMethods {
public:
    // The "DiscoveryMethods" logger: the registration trace lines and the
    // parameter-count warning.
    static log4cxx::LoggerPtr logger;

    // Registers the methods of ConsoleMethods.def with the dispatcher, in the
    // order of their rows.
    static void registerMethods(JsonRpcManager &manager);

    // The handlers, one per method row of ConsoleMethods.def (a further name
    // for a handler adds none).
#define QVTJ_METHOD(method, handler, calls, params)                                                \
    static void handler(const Json::Value &request, Json::Value &response);
#include "ConsoleMethods.def"

private:
    DiscoveryMethods() = delete;
};

#endif
