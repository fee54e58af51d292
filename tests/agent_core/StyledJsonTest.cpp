// The reply writer against jsoncpp's own StyledWriter: every value must come
// out byte for byte the same.
#include <gtest/gtest.h>
#include <json/json.h>

#include <cstdint>
#include <random>
#include <string>

#include "StyledJson.h"

namespace {

Json::Value parsed(const std::string &text)
{
    Json::Value v;
    Json::Reader reader;
    EXPECT_TRUE(reader.parse(text, v, true)) << text;
    return v;
}

void expectSameAsStyledWriter(const Json::Value &v, const std::string &what)
{
    EXPECT_EQ(styledJson(v), Json::StyledWriter().write(v)) << what;
}

// Values at the edges of the layout rules: the 74-character line of a short
// array, 25 elements, nested and empty containers, escapes, numbers, and
// comments (which a parsed request may carry into the reply's "id").
TEST(StyledJson, WritesWhatStyledWriterWrites)
{
    const char *const cases[] = {
        "null",
        "0",
        "-1",
        "true",
        "false",
        "1.5",
        "-0.0",
        "1e300",
        "0.1",
        "12345678901234567890",
        "-9223372036854775808",
        "\"\"",
        "\"plain text\"",
        "\"quote \\\" and \\\\ slash /\"",
        "\"tab\\tline\\nbell\\u0007 del\\u007f\"",
        "\"caf\\u00e9 \\u20ac \\ud83d\\ude00\"",
        "[]",
        "{}",
        "[[]]",
        "[{}]",
        "[[], {}]",
        "[1, 2, 3]",
        "[\"a\", \"b\"]",
        "[[1], 2]",
        "[{\"a\": 1}]",
        // 24 and 25 elements: the count rule.
        "[0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0]",
        "[0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0]",
        // Line lengths of 73 and 74 characters: the margin rule.
        "[\"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\", \"bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb\"]",
        "[\"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\", \"bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb\"]",
        "[\"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\", [], "
        "{}]",
        "{\"id\": 1, \"version\": \"1.1\", \"result\": {\"a\": [1, 2], \"b\": {\"c\": []}, \"d\": "
        "{}}}",
        "{\"\": 1, \"a b\": 2, \"\\u00e9\": 3, \"q\\\"\": [{\"x\": [[1, 2], [3]]}]}",
        "{\"rows\": [{\"id\": 1, \"name\": \"n\", \"value\": \"v\"}, {\"id\": 2, \"name\": \"m\", "
        "\"value\": \"w\"}]}",
        "{\"id\" : 7 /* a comment */, \"method\": \"m\"}",
        "// before\n{\"id\": [1, // inside\n 2]}",
    };
    for (const char *text : cases)
        expectSameAsStyledWriter(parsed(text), text);

    // Texts with NUL bytes, as values and as member names.
    Json::Value withZeros(Json::objectValue);
    withZeros[std::string("a\0b", 3)] = Json::Value("x\0y", "x\0y" + 3);
    withZeros["list"].append(Json::Value("\0", "\0" + 1));
    expectSameAsStyledWriter(withZeros, "NUL bytes");
}

// Random documents of every kind of value, nested a few levels.
Json::Value randomValue(std::mt19937 &random, int depth)
{
    std::uniform_int_distribution<int> kind(0, depth > 3 ? 6 : 9);
    std::uniform_int_distribution<int> small(0, 40);
    switch (kind(random)) {
    case 0:
        return Json::Value();
    case 1:
        return Json::Value(static_cast<Json::Int64>(random()) - Json::Int64(1) * (1 << 30) * 2);
    case 2:
        return Json::Value(static_cast<Json::UInt64>(random()) << 32 | Json::UInt64(random()));
    case 3:
        return Json::Value(static_cast<double>(random()) / 7.0);
    case 4:
        return Json::Value(small(random) % 2 == 0);
    case 5:
    case 6: {
        std::string text;
        int length = small(random);
        for (int i = 0; i < length; ++i)
            text += static_cast<char>(small(random) < 36 ? 'a' + i % 26 : random() % 256);
        return Json::Value(text);
    }
    case 7:
    case 8: {
        Json::Value array(Json::arrayValue);
        int n = small(random) % 30;
        for (int i = 0; i < n; ++i)
            array.append(randomValue(random, depth + 1));
        return array;
    }
    default: {
        Json::Value object(Json::objectValue);
        int n = small(random) % 8;
        for (int i = 0; i < n; ++i)
            object["k" + std::to_string(small(random))] = randomValue(random, depth + 1);
        return object;
    }
    }
}

TEST(StyledJson, RandomDocumentsMatchStyledWriter)
{
    std::mt19937 random(20261217);
    for (int i = 0; i < 2000; ++i)
        expectSameAsStyledWriter(randomValue(random, 0), "random document " + std::to_string(i));
}

}  // namespace
