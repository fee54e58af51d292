#ifndef RPC_PARAMS_H
#define RPC_PARAMS_H

// Positional parameters of a JSON-RPC method: the count check and every
// conversion of a parameter into a member of a named request. These are the
// agent's own conversion rules and error texts (JsonValues.h); they do not
// depend on what a particular jsoncpp version does in asString/asInt/asBool.

#include <json/json.h>

#include "JsonValues.h"

#include <string>

// Thrown when a value cannot be converted; what() is the conversion's text
// ("Type is not convertible to string", ...). The dispatcher answers it as a
// "JSONRPCError" with code 200, like any other std::exception. The
// conversions are the ones the agent library reads its requests with.
using RpcConversionError = JsonConversionError;

class RpcParams {
public:
    // How one positional parameter becomes a member of the named request.
    enum Kind {
        Text,        // string conversion, stored as a string
        Int,         // integer conversion, stored as an int
        UInt,        // unsigned conversion, stored as an unsigned int
        Bool,        // boolean conversion (never fails), stored as a bool
        StrictBool,  // a value that really says true or false, else error 50
        Object,      // object test (null passes, else error 55), copied whole
        Array,       // array test (null passes, else error 54), copied whole
        Skip         // counted but not read
    };
    struct Slot {
        const char *key;
        Kind kind;
    };

    // Returns the text of v: null gives "", a flag "true"/"false", a string
    // itself. Throws RpcConversionError for a number, array or object.
    static std::string toText(const Json::Value &v);

    // Returns v as a 32-bit int: null 0, a flag 1/0, an integral number in
    // range, a real truncated. Throws RpcConversionError for a text, array,
    // object or a number out of range.
    static int toInt(const Json::Value &v);

    // Returns v as a 32-bit unsigned: as toInt, but throws for a negative
    // number or one above the unsigned range.
    static unsigned toUInt(const Json::Value &v);

    // Returns the truth of v; never fails: null, 0, "" and empty containers
    // are false, everything else true.
    static bool toBool(const Json::Value &v);

    // Returns true or false for a flag, a number (non-zero is true) or the
    // texts "true"/"false"; throws ErrorBadValue (50) for anything else,
    // null and the empty text included.
    static bool toStrictBool(const Json::Value &v);

    // Returns v when it is an object or null; else throws ErrorBadJsonObject (55).
    static const Json::Value &requireObject(const Json::Value &v);

    // Returns v when it is an array or null; else throws ErrorBadJsonArray (54).
    static const Json::Value &requireArray(const Json::Value &v);

    // Returns the member key of v, or null when v is not an object or lacks
    // it. Never throws.
    static const Json::Value &member(const Json::Value &v, const char *key);

    // Returns element i of v, or null when v is not an array or is too
    // short. Never throws.
    static const Json::Value &element(const Json::Value &v, Json::ArrayIndex i);

    // Returns the number of positional parameters (0 for null). Throws
    // ErrorBadJsonArray (54) when params is neither an array nor null.
    static Json::ArrayIndex count(const Json::Value &params);

    // Returns normally when params holds exactly `expected` parameters.
    // Otherwise logs the count warning naming `handler` on the
    // "DiscoveryMethods" logger and throws ErrorParamMismatch (51).
    static void checkCount(const Json::Value &params, unsigned expected, const char *handler);

    // checkCount with as many parameters as the positions of the handler's
    // row in ConsoleMethods.def. Throws std::logic_error for a handler whose
    // row has none or takes "params" uncounted.
    static void checkCount(const Json::Value &params, const char *handler);

    // Converts value as `kind` says and stores it as request[key]. Throws the
    // conversion's or the type test's error; request is then left unchanged.
    static void store(Json::Value &request, const char *key, Kind kind, const Json::Value &value);

    // Returns request with the virtual-fabric member `key` set to the integer
    // 0: the console never chooses the fabric.
    static Json::Value withFabric(Json::Value request, const char *key = "vfId");

    // The common handler's request, made by the positions of the handler's
    // row in ConsoleMethods.def: checks the count (one slot per position),
    // then converts the positions in order into their keys. Throws as
    // checkCount and store do; nothing is returned then.
    static Json::Value build(const Json::Value &params, const char *handler);

private:
    RpcParams() = delete;
};

#endif
