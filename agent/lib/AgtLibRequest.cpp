/*
 * Turns members of a JSON request into plain C++ values: agtMember finds the member, and the
 * converters then map null to an empty, zero or false value, so a missing member reads as a
 * default while a wrong kind throws.
 */
#include "AgtLibRequest.h"

#include <cmath>
#include <climits>
#include <cstring>
#include <stdexcept>

const Json::Value &agtMember(const Json::Value &request, const char *key)
{
    // Static, so the reference returned for a missing member outlives the call; a found member
    // lives only as long as the request.
    static const Json::Value null;
    if (!request.isObject())
        return null;
    const Json::Value *v = request.find(key, key + strlen(key));
    return v ? *v : null;
}

std::string agtText(const Json::Value &v)
{
    switch (v.type()) {
    case Json::nullValue:
        return std::string();
    case Json::booleanValue:
        return v.asBool() ? "true" : "false";
    case Json::stringValue:
        return v.asString();
    default:
        throw std::invalid_argument("Type is not convertible to string");
    }
}

int agtInt(const Json::Value &v)
{
    switch (v.type()) {
    case Json::nullValue:
        return 0;
    case Json::booleanValue:
        return v.asBool() ? 1 : 0;
    case Json::intValue:
    case Json::uintValue:
        if (v.isInt())
            return v.asInt();
        break;
    case Json::realValue: {
        double d = v.asDouble();
        // The range test must precede the cast, which is undefined for values int cannot hold; 2.9
        // gives 2 and -2.9 gives -2.
        if (std::isfinite(d) && d >= INT_MIN && d <= INT_MAX)
            return static_cast<int>(d);
        break;
    }
    default:
        break;
    }
    throw std::invalid_argument("Value is not convertible to Int");
}

bool agtBool(const Json::Value &v)
{
    switch (v.type()) {
    case Json::nullValue:
        return false;
    case Json::booleanValue:
        return v.asBool();
    case Json::intValue:
    case Json::uintValue:
    case Json::realValue:
        return v.asDouble() != 0.0;
    default:
        throw std::invalid_argument("Value is not convertible to bool");
    }
}
