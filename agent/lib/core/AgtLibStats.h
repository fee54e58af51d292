// Dynamic statistics: turns a raw driver statistics record and its descriptor
// table into the console's array of {"id", "name", "value"} objects.
#ifndef AGTLIB_STATS_H
#define AGTLIB_STATS_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include <json/json.h>

#include "qvt_lport_records.h"
#include "qvtl_stats_nvpair.h"

// Appends one {"id": row id, "name": row text, "value": decimal text} object per
// counter of `table`, read from `record` at `base` + the row's offset, walking
// embedded records and unions depth first. A row's name that ends inside its
// descriptor is kept by pointer: the tables must outlive the rows (the access
// library's are constant and never freed). `output` becomes an array on the
// first append; when nothing is appended (null table or record, no counters)
// it is left exactly as it was, and so is an `output` that is neither null nor
// an array. With a non-null `filter`, a union member is walked only when its
// table's struct_name contains the filter; the filter applies at every depth.
// `record_size` is the number of readable bytes at `record`: a counter that
// does not lie wholly inside them is skipped, never read.
void getStatsInJsonFormat(const qvtl_stats_t *table, const void *record, size_t record_size,
                          unsigned long base, const char *filter, Json::Value &output);

// The same over a whole record object (a struct or a byte array), whose size
// bounds the walk. Pass the record itself, not a pointer to it.
template <typename Record>
void getStatsInJsonFormat(const qvtl_stats_t *table, const Record &record, unsigned long base,
                          const char *filter, Json::Value &output)
{
    static_assert(!std::is_pointer<Record>::value,
                  "pass the record object; a pointer carries no size");
    getStatsInJsonFormat(table, &record, sizeof(Record), base, filter, output);
}

// One row of a dynamic-statistics array, for the rows that no descriptor
// table gives and that the data layer (which builds no JSON) names.
struct AgtStatsRow {
    int id;
    std::string name;
    std::string value;  // decimal text
};

// Appends {"id": id, "name": name, "value": value}, the one shape of every
// statistics row, to `rows`, which becomes an array on the first append. The
// row is built in place: its member names are shared, and name and value are
// moved in, so a name made from a Json::StaticString (a literal or a
// descriptor table's text) is kept by pointer, not copied.
void agtAppendStatsRow(Json::Value &rows, int id, Json::Value &&name, Json::Value &&value);

// The same for a row named by the data layer; its texts are copied.
void agtAppendStatsRow(Json::Value &rows, const AgtStatsRow &row);

// The decimal text of `value` ("%llu"), as a JSON string.
Json::Value agtDecimalText(uint64_t value);

// Appends {"id": 0, "name": "Total data transfered in bytes", "value": the
// 32-bit sum of the block's read and written bytes}.
void agtAppendThroughputRow(const qvtl_stats_t *table, const qvt_itnim_iostats_t &iostats,
                            Json::Value &rows);

// The id and value of one dynamic-statistics row.
struct AgtStatsValue {
    int id;
    uint64_t value;  // the row's decimal text; 0 when it is not one
};

// Runs `read` over a fresh rows array and, when it answers 0, lists the id
// and value of every row that has an integer id. Returns read's result.
int agtReadStatsValues(const std::function<int(Json::Value &)> &read,
                       std::vector<AgtStatsValue> &values);

#endif  // AGTLIB_STATS_H
