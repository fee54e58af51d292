// Reading JSON values with the agent's own conversion rules, shared by the
// daemon (positional parameters) and the agent library (request members).
// The rules and the error texts do not depend on what a particular jsoncpp
// version does in asString/asInt/asUInt/asBool. Also the literal form of the
// member names the code writes.
#ifndef AGENT_INCLUDE_JSONVALUES_H
#define AGENT_INCLUDE_JSONVALUES_H

#include <json/json.h>

#include <stdexcept>
#include <string>

// Thrown when a value cannot be converted; what() is the conversion's text
// ("Type is not convertible to string", ...).
class JsonConversionError : public std::runtime_error {
public:
    explicit JsonConversionError(const char *text) : std::runtime_error(text) {}
};

// Returns the member key of v, or null when v is not an object or lacks it.
// Never throws.
const Json::Value &jsonMember(const Json::Value &v, const char *key);

// Returns element i of v, or null when v is not an array or is too short.
// Never throws.
const Json::Value &jsonElement(const Json::Value &v, Json::ArrayIndex i);

// Returns the text of v: null gives "", a flag "true"/"false", a string
// itself. Throws JsonConversionError for a number, array or object.
std::string jsonText(const Json::Value &v);

// Returns v as a 32-bit int: null 0, a flag 1/0, an integral number in
// range, a real truncated. Throws JsonConversionError for a text, array,
// object or a number out of range.
int jsonInt(const Json::Value &v);

// Returns v as a 32-bit unsigned: as jsonInt, but throws for a negative
// number or one above the unsigned range.
unsigned jsonUInt(const Json::Value &v);

// How a value reads as a flag.
enum class JsonBoolRule {
    // Any value has a truth: null, 0, "" and empty containers are false,
    // everything else true. Never throws. (The daemon's parameters.)
    Truthy,
    // Only null (false), a flag and a number (non-zero is true) are flags;
    // a text, array or object throws JsonConversionError, as the JSON
    // library's own boolean conversion does. (The library's request members.)
    Typed,
};

// Returns v as a flag by `rule`.
bool jsonBool(const Json::Value &v, JsonBoolRule rule);

// A member name written as a literal (result["wwn"_key] = ...): a literal
// lives as long as its module stays loaded (the agent library is never
// unloaded), so the object keeps the name by pointer instead of two copies
// of its own.
inline Json::StaticString operator""_key(const char *name, size_t)
{
    return Json::StaticString(name);
}

#endif
