// The two flag rules of the shared JSON conversions side by side: the
// daemon's (every value has a truth) and the library's (only null, flags and
// numbers are flags). The other conversions are covered with the daemon's
// parameters; these are the inputs where the rules part.
#include <gtest/gtest.h>

#include <string>

#include "JsonValues.h"

namespace {

// "true", "false" or "!" + the error text.
std::string flag(const Json::Value &v, JsonBoolRule rule)
{
    try {
        return jsonBool(v, rule) ? "true" : "false";
    } catch (const JsonConversionError &e) {
        return std::string("!") + e.what();
    }
}

TEST(JsonValues, FlagRules)
{
    const char *bad = "!Value is not convertible to bool";
    Json::Value list(Json::arrayValue);
    list.append(1);
    Json::Value object(Json::objectValue);
    object["a"] = 1;
    struct Row {
        Json::Value value;
        const char *truthy;
        const char *typed;
    } rows[] = {
        {Json::Value(), "false", "false"},
        {Json::Value(true), "true", "true"},
        {Json::Value(0), "false", "false"},
        {Json::Value(-2), "true", "true"},
        {Json::Value(0.5), "true", "true"},
        {Json::Value(""), "false", bad},
        {Json::Value("false"), "true", bad},
        {Json::Value(Json::arrayValue), "false", bad},
        {list, "true", bad},
        {object, "true", bad},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.value.toStyledString());
        EXPECT_EQ(flag(r.value, JsonBoolRule::Truthy), r.truthy);
        EXPECT_EQ(flag(r.value, JsonBoolRule::Typed), r.typed);
    }
}

TEST(JsonValues, MemberAndElementNeverThrow)
{
    Json::Value object(Json::objectValue);
    object["k"] = 3;
    EXPECT_EQ(jsonMember(object, "k").asInt(), 3);
    EXPECT_TRUE(jsonMember(object, "x").isNull());
    EXPECT_TRUE(jsonMember(Json::Value("text"), "k").isNull());
    EXPECT_TRUE(jsonElement(object, 0).isNull());
    Json::Value list(Json::arrayValue);
    list.append("a");
    EXPECT_EQ(jsonElement(list, 0).asString(), "a");
    EXPECT_TRUE(jsonElement(list, 1).isNull());
}

}  // namespace
