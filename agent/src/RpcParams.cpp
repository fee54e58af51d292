#include "RpcParams.h"

#include "DiscoveryMethods.h"
#include "HbaAgentError.h"

#include <log4cxx/logger.h>

#include <climits>
#include <cstdio>

std::string RpcParams::toText(const Json::Value &v)
{
    switch (v.type()) {
    case Json::nullValue:
        return std::string();
    case Json::stringValue:
        return v.asString();
    case Json::booleanValue:
        return v.asBool() ? "true" : "false";
    default:
        throw RpcConversionError("Type is not convertible to string");
    }
}

int RpcParams::toInt(const Json::Value &v)
{
    switch (v.type()) {
    case Json::nullValue:
        return 0;
    case Json::booleanValue:
        return v.asBool() ? 1 : 0;
    case Json::intValue: {
        Json::LargestInt n = v.asLargestInt();
        if (n < INT_MIN || n > INT_MAX)
            throw RpcConversionError("integer out of signed integer range");
        return static_cast<int>(n);
    }
    case Json::uintValue:
        if (v.asLargestUInt() > static_cast<Json::LargestUInt>(INT_MAX))
            throw RpcConversionError("integer out of signed integer range");
        return static_cast<int>(v.asLargestUInt());
    case Json::realValue: {
        double d = v.asDouble();
        // Written so that NaN fails the test too.
        if (!(d >= static_cast<double>(INT_MIN) && d <= static_cast<double>(INT_MAX)))
            throw RpcConversionError("Real out of signed integer range");
        return static_cast<int>(d);
    }
    default:
        throw RpcConversionError("Type is not convertible to int");
    }
}

unsigned RpcParams::toUInt(const Json::Value &v)
{
    switch (v.type()) {
    case Json::nullValue:
        return 0;
    case Json::booleanValue:
        return v.asBool() ? 1 : 0;
    case Json::intValue: {
        Json::LargestInt n = v.asLargestInt();
        if (n < 0)
            throw RpcConversionError("Negative integer can not be converted to unsigned integer");
        if (n > static_cast<Json::LargestInt>(UINT_MAX))
            throw RpcConversionError("integer out of unsigned integer range");
        return static_cast<unsigned>(n);
    }
    case Json::uintValue:
        if (v.asLargestUInt() > UINT_MAX)
            throw RpcConversionError("integer out of unsigned integer range");
        return static_cast<unsigned>(v.asLargestUInt());
    case Json::realValue: {
        double d = v.asDouble();
        if (!(d >= 0.0 && d <= static_cast<double>(UINT_MAX)))
            throw RpcConversionError("Real out of unsigned integer range");
        return static_cast<unsigned>(d);
    }
    default:
        throw RpcConversionError("Type is not convertible to uint");
    }
}

bool RpcParams::toBool(const Json::Value &v)
{
    switch (v.type()) {
    case Json::nullValue:
        return false;
    case Json::booleanValue:
        return v.asBool();
    case Json::intValue:
        return v.asLargestInt() != 0;
    case Json::uintValue:
        return v.asLargestUInt() != 0;
    case Json::realValue:
        return v.asDouble() != 0.0;
    case Json::stringValue:
        return !v.asString().empty();
    case Json::arrayValue:
    case Json::objectValue:
        return v.size() != 0;
    }
    return false;
}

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
    static const Json::Value null;
    if (!v.isObject())
        return null;
    const Json::Value *found = v.find(key, key + std::char_traits<char>::length(key));
    return found ? *found : null;
}

const Json::Value &RpcParams::element(const Json::Value &v, Json::ArrayIndex i)
{
    static const Json::Value null;
    if (!v.isArray() || i >= v.size())
        return null;
    return v[i];
}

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
    if (logger && logger->isWarnEnabled()) {
        char text[128];
        snprintf(text, sizeof(text), "No. of Params - Expected : %d, Actual : %d, function : %s ",
                 static_cast<int>(expected), static_cast<int>(actual), handler);
        LOG4CXX_WARN(logger, text);
    }
    throw ErrorParamMismatch();
}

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

Json::Value RpcParams::build(const Json::Value &params, const char *handler,
                             std::initializer_list<Slot> slots)
{
    checkCount(params, static_cast<unsigned>(slots.size()), handler);
    Json::Value request;
    Json::ArrayIndex position = 0;
    for (const Slot &slot : slots)
        store(request, slot.key, slot.kind, params[position++]);
    return request;
}

Json::Value RpcParams::withFabric(Json::Value request, const char *key)
{
    request[key] = 0;
    return request;
}
