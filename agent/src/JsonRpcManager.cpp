#include "JsonRpcManager.h"

#include <exception>
#include <memory>
#include <stdexcept>
#include <vector>

#include "HbaAgentError.h"
#include "MethodRegistration.h"

JsonRpcManager *JsonRpcManager::s_instance = nullptr;

namespace {

const char kParseErrorPrefix[] =
    "There was an error parsing the JSON text comprising the Procedure Call:\n";

const Json::StaticString kId("id"), kVersion("version"), kResult("result"), kError("error"),
    kMethod("method"), kParams("params"), kName("name"), kCode("code"), kMessage("message");

// Writers whose text grew past this are not kept: a thread keeps no more room
// than ordinary replies need.
const size_t kKeptWriterBytes = 1 << 20;

Json::Value errorObject(const char *name, int code, const std::string &message)
{
    Json::Value error(Json::objectValue);
    error[kName] = name;
    error[kCode] = code;
    error[kMessage] = message;
    return error;
}

// A request thread's reader and writer, kept from one request to the next so
// that their buffers keep their room. One that threw is replaced by a fresh
// one: nothing of a failed parse or write reaches the next request.
class ThreadCodec {
public:
    static ThreadCodec &mine()
    {
        thread_local ThreadCodec codec;
        return codec;
    }

    // Parses [begin, end) with comments allowed. Returns false with the
    // reader's formatted messages in errors. The reader's own depth guard
    // throws for very deep nesting; that becomes a parse error like any other.
    bool parse(const char *begin, const char *end, Json::Value &root, std::string &errors)
    {
        try {
            if (reader_->parse(begin, end, root, true))
                return true;
            errors = reader_->getFormattedErrorMessages();
        } catch (const std::exception &e) {
            reader_ = std::make_unique<Json::Reader>();
            errors = std::string("* ") + e.what() + "\n";
        }
        return false;
    }

    // The styled text of value; throws as the writer does.
    std::string write(const Json::Value &value)
    {
        std::string text;
        try {
            text = writer_->write(value);
        } catch (...) {
            writer_ = std::make_unique<Json::StyledWriter>();
            throw;
        }
        if (text.size() > kKeptWriterBytes)
            writer_ = std::make_unique<Json::StyledWriter>();
        return text;
    }

private:
    std::unique_ptr<Json::Reader> reader_ = std::make_unique<Json::Reader>();
    std::unique_ptr<Json::StyledWriter> writer_ = std::make_unique<Json::StyledWriter>();
};

// The values handlers lent to this thread's reply, with where each went.
struct Loan {
    Json::Value *kept;
    Json::Value *slot;
};
thread_local std::vector<Loan> tLoans;

// Moves every lent value back to its keeper, newest first. Runs before any
// change to the reply that could remove a slot, and after the reply is written.
void takeBackLoans()
{
    for (auto loan = tLoans.rbegin(); loan != tLoans.rend(); ++loan)
        loan->kept->swap(*loan->slot);
    tLoans.clear();
}

// Runs the handler and fills reply's "result" or "error" by the dispatcher's rules.
void callHandler(JsonRpcManager::Method handler, const Json::Value &params, Json::Value &reply)
{
    try {
        Json::Value &result = reply[kResult];
        handler(params, result);
        if (result.isObject() && result.isMember("error")) {
            takeBackLoans();
            Json::Value error = result[kError];
            reply.removeMember("result");
            reply[kError] = std::move(error);
        }
    } catch (const HbaAgentError &e) {
        takeBackLoans();
        reply.removeMember("result");
        reply[kError] = errorObject("USERDEFINEDError", e.getErrorCode(), e.getErrorString());
    } catch (const std::exception &e) {
        takeBackLoans();
        reply.removeMember("result");
        reply[kError] = errorObject("JSONRPCError", 200, e.what());
    } catch (...) {
        takeBackLoans();
        reply.removeMember("result");
        reply[kError] = errorObject("UnCaughtError", 5000, "Unknown error that was not caught");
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

void JsonRpcManager::lendToReply(Json::Value &kept, Json::Value &slot)
{
    slot.swap(kept);
    tLoans.push_back({&kept, &slot});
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
    ThreadCodec &codec = ThreadCodec::mine();
    Json::Value root;
    std::string parseErrors;
    if (!codec.parse(data.data(), data.data() + data.size(), root, parseErrors)) {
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
            reply[kId] = root[kId];
        reply[kVersion] = "1.1";
        const Json::Value &method = root[kMethod];
        if (!method.isNull() && !method.isString())
            throw std::runtime_error("The member \"method\" is not a string");
        std::string name = method.asString();
        // The request is not read again: its parameters are taken, not copied.
        Json::Value params;
        if (root.isMember("params"))
            params.swap(root[kParams]);

        auto found = m_methods.find(name);
        if (found == m_methods.end())
            reply[kError] = errorObject("JSONRPCError", 105, "Procedure not found");
        else
            callHandler(found->second, params, reply);
    } catch (const std::exception &e) {
        takeBackLoans();
        reply.removeMember("result");
        reply[kVersion] = "1.1";
        reply[kError] = errorObject("JSONRPCError", 200, e.what());
    }

    outResponse.code = 200;
    try {
        outResponse.data = codec.write(reply);
        takeBackLoans();
    } catch (const std::exception &e) {
        takeBackLoans();
        // A result too deep to write: answer with the error alone.
        Json::Value failed;
        if (reply.isMember("id"))
            failed[kId] = reply[kId];
        failed[kVersion] = "1.1";
        failed[kError] = errorObject("JSONRPCError", 200, e.what());
        outResponse.data = Json::StyledWriter().write(failed);
    }
}
