// What each console method that calls the agent library must do with a valid
// call and with a wrong count: written from the method tables, independently
// of ConsoleMethods.def and the handlers.
#ifndef TESTS_AGENT_METHODS_METHODTABLE_H
#define TESTS_AGENT_METHODS_METHODTABLE_H

#include <cstddef>
#include <string>

struct MethodCase {
    const char *method;
    const char *params;  // a valid call's "params" (JSON)
    const char *calls;   // [[entry point, exact request], ...] (JSON)
};

// The cases in registration order.
extern const MethodCase kMethodCases[];
extern const size_t kMethodCaseCount;

// The handler that the count warning of `method` names: the method's name
// without its prefix, but for the few handlers named otherwise or shared.
std::string expectedHandler(const std::string &method);

// The parameter count of the case's method: as many as its valid call has,
// or -1 for the methods that take "params" uncounted.
int expectedCount(const MethodCase &test);

#endif
