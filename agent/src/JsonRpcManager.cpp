#include "JsonRpcManager.h"

#include <exception>
#include <memory>
#include <stdexcept>

#include "HbaAgentError.h"
#include "MethodRegistration.h"

JsonRpcManager *JsonRpcManager::s_instance = nullptr;

namespace {

const char kParseErrorPrefix[] =
    "There was an error parsing the JSON text comprising the Procedure Call:\n";

Json::Value errorObject(const char *name, int code, const std::string &message)
{
    Json::Value error(Json::objectValue);
    error["name"] = name;
    error["code"] = code;
    error["message"] = message;
    return error;
}

// Parses body with comments allowed. Returns false with the reader's
// formatted messages in errors. The reader's own depth guard throws for very
// deep nesting; that becomes a parse error like any other.
bool parseRequest(const std::string &body, Json::Value &root, std::string &errors)
{
    try {
        Json::Reader reader;
        if (reader.parse(body, root, true))
            return true;
        errors = reader.getFormattedErrorMessages();
    } catch (const std::exception &e) {
        errors = std::string("* ") + e.what() + "\n";
    }
    return false;
}

// Runs the handler and fills reply's "result" or "error" by the dispatcher's rules.
void callHandler(JsonRpcManager::Method handler, const Json::Value &params, Json::Value &reply)
{
    try {
        Json::Value &result = reply["result"];
        handler(params, result);
        if (result.isObject() && result.isMember("error")) {
            Json::Value error = result["error"];
            reply.removeMember("result");
            reply["error"] = error;
        }
    } catch (const HbaAgentError &e) {
        reply.removeMember("result");
        reply["error"] = errorObject("USERDEFINEDError", e.getErrorCode(), e.getErrorString());
    } catch (const std::exception &e) {
        reply.removeMember("result");
        reply["error"] = errorObject("JSONRPCError", 200, e.what());
    } catch (...) {
        reply.removeMember("result");
        reply["error"] = errorObject("UnCaughtError", 5000, "Unknown error that was not caught");
    }
}

}  // namespace

JsonRpcManager &JsonRpcManager::instance()
{
    if (s_instance == nullptr) {
        s_instance = new JsonRpcManager();
        MethodRegistration::registerMethods();
    }
    return *s_instance;
}

void JsonRpcManager::registerMethod(const std::string &method, Method function)
{
    instance()._registerMethod(method, function);
}

void JsonRpcManager::_registerMethod(const std::string &method, Method function)
{
    m_methods[method] = function;
}

std::vector<std::string> JsonRpcManager::getMethods() const
{
    std::vector<std::string> names;
    names.reserve(m_methods.size());
    for (const auto &entry : m_methods)
        names.push_back(entry.first);
    return names;
}

void JsonRpcManager::process(const std::string &data, response &outResponse)
{
    Json::Value root;
    std::string parseErrors;
    if (!parseRequest(data, root, parseErrors)) {
        outResponse.code = 500;
        outResponse.data = kParseErrorPrefix + parseErrors;
        return;
    }

    Json::Value reply;
    try {
        // A root that is not an object, or a "method" that is not text, gets
        // an error answer; the reply keeps the "id" when it could be read.
        if (!root.isObject())
            throw std::runtime_error("The request is not a JSON object");
        if (root.isMember("id"))
            reply["id"] = root["id"];
        reply["version"] = "1.1";
        const Json::Value &method = root["method"];
        if (!method.isNull() && !method.isString())
            throw std::runtime_error("The member \"method\" is not a string");
        std::string name = method.asString();
        Json::Value params = root.isMember("params") ? root["params"] : Json::Value();

        auto found = m_methods.find(name);
        if (found == m_methods.end())
            reply["error"] = errorObject("JSONRPCError", 105, "Procedure not found");
        else
            callHandler(found->second, params, reply);
    } catch (const std::exception &e) {
        reply.removeMember("result");
        reply["version"] = "1.1";
        reply["error"] = errorObject("JSONRPCError", 200, e.what());
    }

    outResponse.code = 200;
    try {
        Json::StyledWriter writer;
        outResponse.data = writer.write(reply);
    } catch (const std::exception &e) {
        // A result too deep to write: answer with the error alone.
        Json::Value failed;
        if (reply.isMember("id"))
            failed["id"] = reply["id"];
        failed["version"] = "1.1";
        failed["error"] = errorObject("JSONRPCError", 200, e.what());
        outResponse.data = Json::StyledWriter().write(failed);
    }
}
