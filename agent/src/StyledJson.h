// The JSON-RPC reply text: exactly what jsoncpp's Json::StyledWriter writes
// (three-blank indentation, " : " between a name and its value, short arrays
// of scalars on one line), made in one pass over the value without the
// writer's copies of member names and lookups of every member.
#ifndef AGENT_SRC_STYLEDJSON_H
#define AGENT_SRC_STYLEDJSON_H

#include <string>

#include <json/json.h>

// The text Json::StyledWriter().write(value) gives, byte for byte, for every
// value (a value carrying comments is handed to Json::StyledWriter itself).
// Throws what Json::StyledWriter throws.
std::string styledJson(const Json::Value &value);

#endif
