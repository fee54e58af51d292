#include "DiscoveryMethods.h"

#include "JsonRpcManager.h"

#include <cstring>
#include <iterator>
#include <stdexcept>
#include <string>

log4cxx::LoggerPtr DiscoveryMethods::logger(log4cxx::Logger::getLogger("DiscoveryMethods"));

namespace {

typedef DiscoveryMethods::HandlerRow HandlerRow;
typedef DiscoveryMethods::MethodRow MethodRow;

// The handlers' rows: <handler>Row for each method row of ConsoleMethods.def.
// clang-format off
#define CALLS(...) #__VA_ARGS__
#define PARAMS(...) true, {__VA_ARGS__}
#define ANY_PARAMS false, {}
#define Text(key) {#key, RpcParams::Text}
#define Int(key) {#key, RpcParams::Int}
#define UInt(key) {#key, RpcParams::UInt}
#define Bool(key) {#key, RpcParams::Bool}
#define StrictBool(key) {#key, RpcParams::StrictBool}
#define Object(key) {#key, RpcParams::Object}
#define Array(key) {#key, RpcParams::Array}
#define Skip(key) {#key, RpcParams::Skip}
// clang-format on
#define QVTJ_METHOD(method, handler, calls, params)                                                \
    const HandlerRow handler##Row = {#handler, &DiscoveryMethods::handler, calls, params};
#include "ConsoleMethods.def"
#undef CALLS
#undef PARAMS
#undef ANY_PARAMS
#undef Text
#undef Int
#undef UInt
#undef Bool
#undef StrictBool
#undef Object
#undef Array
#undef Skip

// The console's methods in registration order, one per method or alias row.
// A further name for a handler shares its row, so the warnings name the
// handler, not the method.
const MethodRow kMethods[] = {
#define QVTJ_METHOD(method, handler, calls, params) {method, &handler##Row},
#define QVTJ_ALIAS(method, handler) {method, &handler##Row},
#include "ConsoleMethods.def"
};

}  // namespace

DiscoveryMethods::MethodTable DiscoveryMethods::methods()
{
    return MethodTable{std::begin(kMethods), std::end(kMethods)};
}

// A linear search: a call costs far more than one pass over the rows.
const DiscoveryMethods::HandlerRow &DiscoveryMethods::handlerRow(const char *name)
{
    for (const MethodRow &method : kMethods)
        if (strcmp(method.handler->name, name) == 0)
            return *method.handler;
    throw std::logic_error(std::string("no method row names the handler ") + name);
}

void DiscoveryMethods::registerMethods(JsonRpcManager &manager)
{
    (void)manager;  // registration goes through the dispatcher's static entry
    LOG4CXX_TRACE(logger, "registerMethods started");
    for (const MethodRow &method : kMethods)
        JsonRpcManager::registerMethod(method.name, method.handler->function);
    LOG4CXX_TRACE(logger, "registerMethods finished");
}
