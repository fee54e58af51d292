// Builders for the JSON the tests send: JSON-RPC "params" arrays, lists inside
// them and request objects, written inline instead of appended by hand; and
// the parser for JSON text the tests hold.
#ifndef QVT_TEST_JSON_PARAMS_H
#define QVT_TEST_JSON_PARAMS_H

#include <gtest/gtest.h>
#include <json/json.h>

#include <initializer_list>
#include <string>
#include <utility>

namespace qvttest {

// The array of `values` in order (strings, numbers, bools or Json::Value);
// params() is the empty array. A Json::Value argument is one element, even
// when it is an array itself.
template <class... Values>
Json::Value params(const Values &...values)
{
    Json::Value array(Json::arrayValue);
    (array.append(Json::Value(values)), ...);
    return array;
}

// The array of `items`, for a list whose length the test chooses at run time.
inline Json::Value array(std::initializer_list<Json::Value> items)
{
    Json::Value list(Json::arrayValue);
    for (const Json::Value &item : items)
        list.append(item);
    return list;
}

// The object of the `members` key/value pairs; a later key replaces an
// earlier one.
inline Json::Value object(std::initializer_list<std::pair<const char *, Json::Value>> members)
{
    Json::Value result(Json::objectValue);
    for (const auto &member : members)
        result[member.first] = member.second;
    return result;
}

// Parses JSON text the tests hold; fails the running test on bad text.
inline Json::Value parseJson(const std::string &text)
{
    Json::Value value;
    Json::Reader reader;
    EXPECT_TRUE(reader.parse(text, value)) << text;
    return value;
}

}  // namespace qvttest

#endif
