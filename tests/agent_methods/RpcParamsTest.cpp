// The agent's own parameter conversions, independent of jsoncpp's: a table of
// inputs per conversion with the value or the exact error text.

#include "RpcParams.h"

#include "HbaAgentError.h"
#include "TestJson.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

// Runs conversion on the JSON text and returns its value printed, or the
// error: "!" + what() for a conversion error, "#" + code for an agent error.
template <typename F>
std::string outcome(F conversion, const char *text)
{
    // Parsing and converting share one try, so a throw from the conversion becomes text that a
    // table row can name. The value is wrapped in a Json::Value so that strings, numbers and
    // booleans print through one path.
    try {
        Json::Value result(conversion(parseJson(text)));
        // A string is returned bare, without quotes. Other values print as styled text, whose
        // closing newline is cut: 5 prints as "5\n" and comes back as "5".
        return result.isString()
                   ? result.asString()
                   : result.toStyledString().substr(0, result.toStyledString().size() - 1);
    } catch (const RpcConversionError &e) {
        return std::string("!") + e.what();
    } catch (const HbaAgentError &e) {
        return "#" + std::to_string(e.getErrorCode());
    }
}

// One row: JSON text, and what outcome() must return for it, errors included.
struct Case {
    const char *input;
    const char *expected;
};

TEST(RpcParamsTest, TextConversion)
{
    // Null gives the same empty text as "", and booleans become words, but numbers are refused.
    const Case cases[] = {
        {"null", ""},
        {"\"abc\"", "abc"},
        {"\"\"", ""},
        {"true", "true"},
        {"false", "false"},
        {"5", "!Type is not convertible to string"},
        {"-5", "!Type is not convertible to string"},
        {"1.5", "!Type is not convertible to string"},
        {"[]", "!Type is not convertible to string"},
        {"{}", "!Type is not convertible to string"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.expected, outcome(RpcParams::toText, c.input)) << c.input;
}

TEST(RpcParamsTest, IntegerConversions)
{
    // The rows stand on both sides of each int limit. A fraction is cut toward zero, so 2.9 gives
    // 2. 1e12 is parsed as a real because of its exponent, hence the other error text.
    const Case ints[] = {
        {"null", "0"},
        {"true", "1"},
        {"false", "0"},
        {"-7", "-7"},
        {"2.9", "2"},
        {"2147483647", "2147483647"},
        {"-2147483648", "-2147483648"},
        {"2147483648", "!integer out of signed integer range"},
        {"-2147483649", "!integer out of signed integer range"},
        {"1e12", "!Real out of signed integer range"},
        {"\"3\"", "!Type is not convertible to int"},
        {"[]", "!Type is not convertible to int"},
        {"{}", "!Type is not convertible to int"},
    };
    for (const Case &c : ints)
        EXPECT_EQ(c.expected, outcome(RpcParams::toInt, c.input)) << c.input;

    // Cutting -0.5 toward zero would give 0, yet it is refused: the range applies to the real
    // itself. -1 has a message of its own, unlike a value that is too large.
    const Case uints[] = {
        {"null", "0"},
        {"true", "1"},
        {"7", "7"},
        {"4294967295", "4294967295"},
        {"-1", "!Negative integer can not be converted to unsigned integer"},
        {"4294967296", "!integer out of unsigned integer range"},
        {"-0.5", "!Real out of unsigned integer range"},
        {"\"3\"", "!Type is not convertible to uint"},
        {"{}", "!Type is not convertible to uint"},
    };
    for (const Case &c : uints)
        EXPECT_EQ(c.expected, outcome(RpcParams::toUInt, c.input)) << c.input;
}

TEST(RpcParamsTest, BooleanConversions)
{
    // The plain conversion never fails; the strict one refuses what does not
    // say true or false (error 50).
    const struct {
        // Both results are in outcome()'s form. The text "false" sets the conversions apart: plain
        // gives true because the text is not empty, strict reads the word. Likewise [0] is true to
        // plain for having an element.
        const char *input;
        const char *plain;
        const char *strict;
    } cases[] = {
        {"true", "true", "true"},     {"false", "false", "false"},    {"1", "true", "true"},
        {"0", "false", "false"},      {"-2", "true", "true"},         {"0.0", "false", "false"},
        {"\"true\"", "true", "true"}, {"\"false\"", "true", "false"}, {"null", "false", "#50"},
        {"\"\"", "false", "#50"},     {"\"yes\"", "true", "#50"},     {"[]", "false", "#50"},
        {"[0]", "true", "#50"},       {"{}", "false", "#50"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.plain, outcome(RpcParams::toBool, c.input)) << c.input;
        EXPECT_EQ(c.strict, outcome(RpcParams::toStrictBool, c.input)) << c.input;
    }
}

TEST(RpcParamsTest, TypeTestsPassNull)
{
    EXPECT_TRUE(RpcParams::requireObject(Json::Value()).isNull());
    EXPECT_TRUE(RpcParams::requireArray(Json::Value()).isNull());
    // A wrong type that is not null gives 55 where an object is required and 54 for an array.
    EXPECT_EQ("#55", outcome(RpcParams::requireObject, "[]"));
    EXPECT_EQ("#55", outcome(RpcParams::requireObject, "\"x\""));
    EXPECT_EQ("#54", outcome(RpcParams::requireArray, "{}"));
    EXPECT_EQ("#54", outcome(RpcParams::requireArray, "3"));
    // Member and element reads never throw, whatever the container.
    EXPECT_TRUE(RpcParams::member(parseJson("\"x\""), "a").isNull());
    // The object has a member, but an index does not reach it; in the next check, index 1 is just
    // past a one-element array.
    EXPECT_TRUE(RpcParams::element(parseJson("{\"a\": 1}"), 0).isNull());
    EXPECT_TRUE(RpcParams::element(qvttest::params(1), 1).isNull());
}

}  // namespace
