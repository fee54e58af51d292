/*
 * Turns the positional parameters of an RPC call into the request object with named members that
 * the library functions take. build finds the handler's row by name, checks the parameter count
 * against the row's slots, then has store convert each parameter by its slot's kind and file it
 * under the slot's key. A wrong count or an unacceptable value ends in an exception, so the caller
 * gets either a complete request or none.
 */
#include "RpcParams.h"

#include "DiscoveryMethods.h"
#include "HbaAgentError.h"

#include <log4cxx/logger.h>

#include <cstdio>
#include <initializer_list>
#include <stdexcept>
#include <string>

std::string RpcParams::toText(const Json::Value &v)
{
    return jsonText(v);
}

int RpcParams::toInt(const Json::Value &v)
{
    return jsonInt(v);
}

unsigned RpcParams::toUInt(const Json::Value &v)
{
    return jsonUInt(v);
}

bool RpcParams::toBool(const Json::Value &v)
{
    return jsonBool(v, JsonBoolRule::Truthy);
}

// Booleans and numbers follow toBool, but a string must be exactly "true" or "false". Null, "",
// "TRUE", arrays and objects throw, so a missing value is not taken for false.
bool RpcParams::toStrictBool(const Json::Value &v)
{
    switch (v.type()) {
    case Json::booleanValue:
    case Json::intValue:
    case Json::uintValue:
    case Json::realValue:
        return toBool(v);
    case Json::stringValue:
        if (v.asString() == "true")
            return true;
        if (v.asString() == "false")
            return false;
        break;
    default:
        break;
    }
    throw ErrorBadValue();
}

// Null passes as an absent object. The result refers to the argument itself and is valid only as
// long as that is.
const Json::Value &RpcParams::requireObject(const Json::Value &v)
{
    if (!v.isNull() && !v.isObject())
        throw ErrorBadJsonObject();
    return v;
}

const Json::Value &RpcParams::requireArray(const Json::Value &v)
{
    if (!v.isNull() && !v.isArray())
        throw ErrorBadJsonArray();
    return v;
}

const Json::Value &RpcParams::member(const Json::Value &v, const char *key)
{
    return jsonMember(v, key);
}

const Json::Value &RpcParams::element(const Json::Value &v, Json::ArrayIndex i)
{
    return jsonElement(v, i);
}

// Null params count as 0, so a handler without slots accepts a call that sends none; any other
// non-array throws.
Json::ArrayIndex RpcParams::count(const Json::Value &params)
{
    return requireArray(params).size();
}

void RpcParams::checkCount(const Json::Value &params, unsigned expected, const char *handler)
{
    Json::ArrayIndex actual = count(params);
    if (actual == expected)
        return;
    log4cxx::LoggerPtr &logger = DiscoveryMethods::logger;
    // The logger and its level affect only the message; the mismatch is thrown either way.
    if (logger && logger->isWarnEnabled()) {
        char text[128];
        snprintf(text, sizeof(text), "No. of Params - Expected : %d, Actual : %d, function : %s ",
                 static_cast<int>(expected), static_cast<int>(actual), handler);
        LOG4CXX_WARN(logger, text);
    }
    throw ErrorParamMismatch();
}

// The first stored key turns a null request into an object. Skip stores nothing, so the parameter
// is counted but its key stays absent.
void RpcParams::store(Json::Value &request, const char *key, Kind kind, const Json::Value &value)
{
    switch (kind) {
    case Text:
        request[key] = toText(value);
        break;
    case Int:
        request[key] = toInt(value);
        break;
    case UInt:
        request[key] = toUInt(value);
        break;
    case Bool:
        request[key] = toBool(value);
        break;
    case StrictBool:
        request[key] = toStrictBool(value);
        break;
    case Object:
        request[key] = requireObject(value);
        break;
    case Array:
        request[key] = requireArray(value);
        break;
    case Skip:
        break;
    }
}

namespace {

// The positions of the handler's row; throws std::logic_error for a handler
// that takes "params" uncounted, which has none to check.
const std::initializer_list<RpcParams::Slot> &slotsOf(const char *handler)
{
    // The slots are returned by reference, so the row has to outlive the caller's use of them.
    const DiscoveryMethods::HandlerRow &row = DiscoveryMethods::handlerRow(handler);
    if (!row.counted)
        throw std::logic_error(std::string("the handler ") + handler + " counts no parameters");
    return row.slots;
}

}  // namespace

void RpcParams::checkCount(const Json::Value &params, const char *handler)
{
    checkCount(params, static_cast<unsigned>(slotsOf(handler).size()), handler);
}

Json::Value RpcParams::build(const Json::Value &params, const char *handler)
{
    const std::initializer_list<Slot> &slots = slotsOf(handler);
    checkCount(params, static_cast<unsigned>(slots.size()), handler);
    // Stays null, not an empty object, when the row has no slots or only Skip ones.
    Json::Value request;
    Json::ArrayIndex position = 0;
    // Position advances for Skip slots too: slots a Text, b Skip, c Int with ["x", 9, 5] give
    // {"a": "x", "c": 5}. The count check above keeps each position inside params.
    for (const Slot &slot : slots)
        store(request, slot.key, slot.kind, params[position++]);
    return request;
}

// Works on its own copy and sets key to 0, replacing a value already there; a null request becomes
// an object with just that key.
Json::Value RpcParams::withFabric(Json::Value request, const char *key)
{
    request[key] = 0;
    return request;
}
