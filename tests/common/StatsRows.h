// Checking dynamic-statistics arrays ({"id", "name", "value"} rows) against
// their expected shape: runs of rows, each named by its first id and its
// length, in order.
#ifndef TESTS_COMMON_STATSROWS_H
#define TESTS_COMMON_STATSROWS_H

#include <json/json.h>

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace qvttest {

// A run of rows: the id of its first row and how many rows it has.
typedef std::vector<std::pair<int, int>> RowRuns;

// The runs of `rows` as text ("1001x6 8801x5 ..."), cutting a run wherever
// the expected runs start one; "not an array" when rows is no array.
inline std::string rowShape(const Json::Value &rows, const RowRuns &expected)
{
    if (!rows.isArray())
        return "not an array";
    std::ostringstream out;
    Json::ArrayIndex at = 0;
    for (const auto &run : expected) {
        if (at >= rows.size())
            break;
        out << rows[at]["id"].asInt() << "x"
            << (int)std::min<Json::ArrayIndex>(run.second, rows.size() - at) << " ";
        at += run.second;
    }
    if (at < rows.size())
        out << "+" << rows.size() - at << " more ";
    return out.str();
}

// The expected runs in the same form.
inline std::string runsText(const RowRuns &expected)
{
    std::ostringstream out;
    for (const auto &run : expected)
        out << run.first << "x" << run.second << " ";
    return out.str();
}

// The value of row `i` as a number (0 when it is not a decimal text).
inline uint64_t rowValue(const Json::Value &rows, Json::ArrayIndex i)
{
    return strtoull(rows[i]["value"].asCString(), nullptr, 10);
}

}  // namespace qvttest

#endif
