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

#include <initializer_list>

#include "RpcParams.h"

class JsonRpcManager;

class DiscoveryMethods {
public:
    // The "DiscoveryMethods" logger: the registration trace lines and the
    // parameter-count warning.
    static log4cxx::LoggerPtr logger;

    typedef void (*Handler)(const Json::Value &request, Json::Value &response);

    // A handler as its row of ConsoleMethods.def declares it.
    struct HandlerRow {
        const char *name;  // as its count warning names it
        Handler function;
        const char *calls;  // the entry points it may call, "name, name"; "" for none
        bool counted;       // false: "params" is taken as it comes, uncounted
        std::initializer_list<RpcParams::Slot> slots;  // its positions, in order
    };

    // A method: its name and its handler's row, which further names share.
    struct MethodRow {
        const char *name;
        const HandlerRow *handler;
    };

    // The method rows in registration order.
    struct MethodTable {
        const MethodRow *first, *last;
        const MethodRow *begin() const { return first; }
        const MethodRow *end() const { return last; }
    };
    static MethodTable methods();

    // Returns the row of the handler called name. Throws std::logic_error
    // when no method row names it, which is a slip in the code.
    static const HandlerRow &handlerRow(const char *name);

    // Registers the methods with the dispatcher, in registration order.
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
