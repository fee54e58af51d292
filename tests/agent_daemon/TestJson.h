// JSON text held by the agent tests.
#ifndef TESTS_AGENT_DAEMON_TESTJSON_H
#define TESTS_AGENT_DAEMON_TESTJSON_H

#include <gtest/gtest.h>
#include <json/json.h>

#include <string>

// Parses JSON text the tests hold; fails the running test on bad text.
inline Json::Value parseJson(const std::string &text)
{
    Json::Value value;
    Json::Reader reader;
    EXPECT_TRUE(reader.parse(text, value)) << text;
    return value;
}

#endif
