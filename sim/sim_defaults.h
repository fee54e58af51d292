#ifndef QVTSIM_DEFAULTS_H
#define QVTSIM_DEFAULTS_H

// The one table of the values the simulated adapters report when the
// topology names none. `qvtsim init` writes every one of them into the state,
// so commands never fall back to a value of their own and a read never
// creates state. A test that asserts a value names it in its topology, or
// reads it here by scope and key.

#include <json/json.h>

#include <string>

namespace qvtsim {

enum class Scope {
    control,   // the state's "control" object
    adapter,   // an adapter
    function,  // a PCI function
    port,      // a function's physical port ("pport")
};

// What a derived default may look at.
struct DefaultContext {
    const Json::Value &adapter;   // the adapter as built so far
    const Json::Value &function;  // the function as built so far; adapter scope: the
                                  // topology's "functions" array
    unsigned adapter_index;
    unsigned function_index;  // among the adapter's functions
    bool fc_only;             // every function of the adapter is FC
    unsigned port_count;      // distinct ports of the adapter
};

struct Default {
    const char *key;
    Json::Value value;                                 // when `derive` is null
    Json::Value (*derive)(const DefaultContext &ctx);  // a value from the context
};

// The defaults of a scope, in the order they are applied (later entries may
// derive from earlier ones).
const std::vector<Default> &defaults(Scope scope);
// A default that does not depend on the topology; null when there is none
// (unknown, or derived).
Json::Value default_value(Scope scope, const std::string &key);
// Gives `obj` every default of `scope` it lacks (a null member counts as
// missing).
void apply_defaults(Scope scope, Json::Value &obj, const DefaultContext &ctx);

}  // namespace qvtsim

#endif
