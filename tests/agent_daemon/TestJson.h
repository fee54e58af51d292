// JSON text held by the agent tests: the shared test JSON helpers.
#ifndef TESTS_AGENT_DAEMON_TESTJSON_H
#define TESTS_AGENT_DAEMON_TESTJSON_H

// By its path, so that every program including this header finds it.
#include "../common/JsonParams.h"

using qvttest::parseJson;

#endif
