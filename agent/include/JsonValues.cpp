/*
 * Reads JSON values in two steps: the lookups fetch a member or element and give null for whatever
 * isn't there, and the converters turn the value into a text, number or flag. Every converter
 * accepts null, so an absent parameter comes out as "", 0 or false without a test by the caller. A
 * value of the wrong type or range throws JsonConversionError. The functions branch on the stored
 * type themselves and call a jsoncpp accessor only where it fits that type.
 */
#include "JsonValues.h"

#include <climits>
#include <cstring>

// The result refers into v, or to the shared null, so v must outlive it and must not be changed
// meanwhile. A member that is absent and one stored as null look the same to the caller.
const Json::Value &jsonMember(const Json::Value &v, const char *key)
{
    // Static, so that the reference returned for a missing member stays valid after the call.
    static const Json::Value null;
    if (!v.isObject())
        return null;
    // The const find takes the two ends of the key and, unlike the non-const operator[], never
    // adds a missing member.
    const Json::Value *found = v.find(key, key + strlen(key));
    return found ? *found : null;
}

// As with jsonMember, the result refers into v or to a shared null, so it must not be used after v
// is gone.
const Json::Value &jsonElement(const Json::Value &v, Json::ArrayIndex i)
{
    static const Json::Value null;
    // The type is tested first because size() also counts the members of an object. With two
    // elements, index 1 is the last that is read and 2 gives null.
    if (!v.isArray() || i >= v.size())
        return null;
    return v[i];
}

// Numbers are refused, not formatted: the text "12" passes, the number 12 throws.
std::string jsonText(const Json::Value &v)
{
    switch (v.type()) {
    case Json::nullValue:
        return std::string();
    case Json::stringValue:
        return v.asString();
    case Json::booleanValue:
        return v.asBool() ? "true" : "false";
    default:
        throw JsonConversionError("Type is not convertible to string");
    }
}

// The stored type picks the range test, and each test comes before the narrowing cast, so a number
// that doesn't fit throws and never wraps. Texts are not parsed: "5" throws like an array does.
int jsonInt(const Json::Value &v)
{
    switch (v.type()) {
    case Json::nullValue:
        return 0;
    case Json::booleanValue:
        return v.asBool() ? 1 : 0;
    case Json::intValue: {
        // Read at jsoncpp's widest integer type, so 2147483648 is still whole when it is compared
        // and is refused.
        Json::LargestInt n = v.asLargestInt();
        if (n < INT_MIN || n > INT_MAX)
            throw JsonConversionError("integer out of signed integer range");
        return static_cast<int>(n);
    }
    case Json::uintValue:
        // Only the upper bound can fail for an unsigned value. INT_MAX is cast so that both sides
        // of the comparison are unsigned.
        if (v.asLargestUInt() > static_cast<Json::LargestUInt>(INT_MAX))
            throw JsonConversionError("integer out of signed integer range");
        return static_cast<int>(v.asLargestUInt());
    case Json::realValue: {
        // The range is tested on the double because converting one that is out of range to int is
        // undefined. The cast then cuts toward zero: 2.9 gives 2 and -2.9 gives -2. 2147483647.5
        // is refused, although its whole part would fit.
        double d = v.asDouble();
        // Written so that NaN fails the test too.
        if (!(d >= static_cast<double>(INT_MIN) && d <= static_cast<double>(INT_MAX)))
            throw JsonConversionError("Real out of signed integer range");
        return static_cast<int>(d);
    }
    default:
        throw JsonConversionError("Type is not convertible to int");
    }
}

// Follows jsonInt case by case with the bounds 0 and UINT_MAX, so 4294967295 passes here but
// throws there.
unsigned jsonUInt(const Json::Value &v)
{
    switch (v.type()) {
    case Json::nullValue:
        return 0;
    case Json::booleanValue:
        return v.asBool() ? 1 : 0;
    case Json::intValue: {
        Json::LargestInt n = v.asLargestInt();
        // Tested apart from the upper bound so that a negative number gets its own error text.
        if (n < 0)
            throw JsonConversionError("Negative integer can not be converted to unsigned integer");
        if (n > static_cast<Json::LargestInt>(UINT_MAX))
            throw JsonConversionError("integer out of unsigned integer range");
        return static_cast<unsigned>(n);
    }
    case Json::uintValue:
        if (v.asLargestUInt() > UINT_MAX)
            throw JsonConversionError("integer out of unsigned integer range");
        return static_cast<unsigned>(v.asLargestUInt());
    case Json::realValue: {
        double d = v.asDouble();
        // Tested before truncation, so -0.5 throws and doesn't become 0. NaN fails both
        // comparisons and throws too.
        if (!(d >= 0.0 && d <= static_cast<double>(UINT_MAX)))
            throw JsonConversionError("Real out of unsigned integer range");
        return static_cast<unsigned>(d);
    }
    default:
        throw JsonConversionError("Type is not convertible to uint");
    }
}

// Null, flags and numbers read the same under both rules; the rule decides only about texts,
// arrays and objects.
bool jsonBool(const Json::Value &v, JsonBoolRule rule)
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
    // Compared without truncation, so 0.5 is true here although jsonInt makes it 0.
    case Json::realValue:
        return v.asDouble() != 0.0;
    // Under Truthy only the length counts, so the texts "false" and "0" are both true. Under Typed
    // the break leads to the throw after the switch.
    case Json::stringValue:
        if (rule == JsonBoolRule::Truthy)
            return !v.asString().empty();
        break;
    // An array or object counts by its size: [] is false, while [0] is true whatever its element
    // holds.
    case Json::arrayValue:
    case Json::objectValue:
        if (rule == JsonBoolRule::Truthy)
            return v.size() != 0;
        break;
    }
    // Reached under Typed by a text, array or object; under Truthy each of those has already
    // returned.
    throw JsonConversionError("Value is not convertible to bool");
}
