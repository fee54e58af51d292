// Reading the members of a request object with the agent's own conversion
// rules, which do not depend on the jsoncpp version: a member of the wrong
// kind throws (and the entry point's guard answers ErrorBadValue).
#ifndef AGENT_LIB_AGTLIBREQUEST_H
#define AGENT_LIB_AGTLIBREQUEST_H

#include <json/json.h>

#include <string>

// The member `key` of request, or null when the request is not an object
// or lacks it. Never throws.
const Json::Value &agtMember(const Json::Value &request, const char *key);

// Text of v: null gives "", a flag "true" or "false", a string itself.
// Throws std::invalid_argument for a number, array or object.
std::string agtText(const Json::Value &v);

// v as a 32-bit int: null 0, a flag 1 or 0, an integral number in range, a
// real truncated. Throws std::invalid_argument otherwise.
int agtInt(const Json::Value &v);

// v as a flag: null false, a flag itself, a number non-zero. Throws
// std::invalid_argument for a text, array or object.
bool agtBool(const Json::Value &v);

#endif
