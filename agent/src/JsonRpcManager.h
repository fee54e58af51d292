// The JSON-RPC dispatcher: the table of method names and handlers, and the
// processing of one request body into one reply.
#ifndef AGENT_SRC_JSONRPCMANAGER_H
#define AGENT_SRC_JSONRPCMANAGER_H

#include <map>
#include <string>
#include <vector>

#include <json/json.h>

class JsonRpcManager {
public:
    // A method handler: request is a copy of the call's "params" (null when
    // the call has none); response is the reply's "result", null on entry.
    // A handler fails by throwing or by leaving {"error": ...} in response.
    typedef void (*Method)(const Json::Value &request, Json::Value &response);

    // Outcome of one call: the body to send and its HTTP status (200 or 500).
    struct response {
        std::string data;
        int code;
        response() : code(0) {}
    };

    // The one dispatcher. The first call creates it and then runs the start
    // sequence (MethodRegistration::registerMethods), which registers every
    // method and starts the agent library. Not thread-safe on first call:
    // start-up makes it on the main thread before any connection exists.
    static JsonRpcManager &instance();

    // Files function under method in the table; the last registration of a
    // name wins. Only called during start-up.
    static void registerMethod(const std::string &method, Method function);

    // Handles one request body: fills outResponse with the reply text and
    // status. Never throws: every failure becomes an error answer.
    void process(const std::string &data, response &outResponse);

    // Registered names in ascending byte order.
    std::vector<std::string> getMethods() const;

    // For a handler whose answer holds a value it keeps from call to call:
    // moves kept into slot (a member of the handler's response) instead of
    // copying it, and moves it back into kept once the reply is written or
    // dropped, before process() returns. kept must outlive the call and
    // belong to the calling thread (a thread_local); until it comes back it
    // is null.
    static void lendToReply(Json::Value &kept, Json::Value &slot);

private:
    JsonRpcManager() = default;
    void _registerMethod(const std::string &method, Method function);

    std::map<std::string, Method> m_methods;
    static JsonRpcManager *s_instance;
};

// Built-in method "os.version": {"version": first line of /proc/version}.
class VersionMethod {
public:
    static void execute(const Json::Value &request, Json::Value &response);
};

// Built-in method "system.describe": {"procs": [{"name", "idempotent"}...]},
// the methods registered when it is first called (registration ends with
// the start-up).
class SystemDescription {
public:
    static void execute(const Json::Value &request, Json::Value &response);
};

#endif
