// How a fuzz target reports a promise of the code under test that an input
// broke: the promise and what it concerns on standard error, then abort, so
// that libFuzzer keeps the input as a crash.
#ifndef QVT_TEST_FUZZ_PROMISE_H
#define QVT_TEST_FUZZ_PROMISE_H

#include <stdio.h>
#include <stdlib.h>

#include <string>

namespace qvttest {

[[noreturn]] inline void brokenPromise(const char *promise, const std::string &detail = "")
{
    fprintf(stderr, "broken promise: %s\n%s\n", promise, detail.c_str());
    abort();
}

}  // namespace qvttest

#endif
