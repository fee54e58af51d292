// What each console method must do with a valid call and with a wrong count:
// written from the method tables, independently of the handlers.
#ifndef TESTS_AGENT_METHODS_METHODTABLE_H
#define TESTS_AGENT_METHODS_METHODTABLE_H

#include <cstddef>

struct MethodCase {
    const char *method;
    const char *handler;  // the name the count warning carries
    int count;            // exact parameter count; -1: not checked
    const char *params;   // a valid call's "params" (JSON)
    const char *calls;    // [[entry point, exact request], ...] (JSON)
};

extern const MethodCase kMethodCases[];
extern const size_t kMethodCaseCount;

#endif
