#include "AgtLibStats.h"

#include "AgtLibCommon.h"
#include "AgtLibLog.h"
#include "qvtl_lport.h"

#include <cassert>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Nesting deeper than any shipped table; stops a table that reaches itself.
constexpr int kMaxDepth = 16;

// Byte width of a counter type, 0 for anything that is not a counter.
size_t counter_width(qvtl_field_type type)
{
    switch (type) {
    case QVTL_UINT16:
        return sizeof(uint16_t);
    case QVTL_UINT32:
        return sizeof(uint32_t);
    case QVTL_UINT64:
        return sizeof(uint64_t);
    default:
        return 0;
    }
}

// Decimal text of the counter of `width` bytes at `at` (unaligned reads are fine).
Json::Value counter_text(const unsigned char *at, size_t width)
{
    if (width == sizeof(uint16_t)) {
        uint16_t v;
        memcpy(&v, at, sizeof v);
        return agtDecimalText(v);
    }
    if (width == sizeof(uint32_t)) {
        uint32_t v;
        memcpy(&v, at, sizeof v);
        return agtDecimalText(v);
    }
    uint64_t v;
    memcpy(&v, at, sizeof v);
    return agtDecimalText(v);
}

// The row's display text: kept by pointer when it ends inside the descriptor
// (the tables outlive the rows), else its whole width copied.
Json::Value row_name(const qvtl_stats_desc_t &row)
{
    if (memchr(row.desc, '\0', sizeof row.desc) != nullptr)
        return Json::Value(Json::StaticString(row.desc));
    return Json::Value(row.desc, row.desc + sizeof row.desc);
}

// True when a union member row is excluded by the filter.
bool filtered_out(const qvtl_stats_desc_t &row, const char *filter)
{
    if (filter == nullptr || row.parent_type != QVTL_UNION || row.type != QVTL_STRUCT)
        return false;
    if (row.qvtl_stats == nullptr)
        return true;
    const char *text = row.qvtl_stats->struct_name;
    const std::string_view name(text, strnlen(text, sizeof row.qvtl_stats->struct_name));
    return name.find(filter) == std::string_view::npos;
}

void walk(const qvtl_stats_t *table, const unsigned char *record, size_t size, size_t base,
          const char *filter, Json::Value &output, int depth)
{
    if (table == nullptr || table->desc == nullptr || depth > kMaxDepth)
        return;
    for (int32_t i = 0; i < table->count; ++i) {
        const qvtl_stats_desc_t &row = table->desc[i];
        if (row.offset > size || base > size - row.offset)
            continue;  // starts past the record: nothing of it can be read
        const size_t at = base + row.offset;

        if (row.type == QVTL_STRUCT || row.type == QVTL_UNION) {
            if (!filtered_out(row, filter))
                walk(row.qvtl_stats, record, size, at, filter, output, depth + 1);
            continue;
        }
        const size_t width = counter_width(row.type);
        if (width == 0 || width > size - at)
            continue;
        agtAppendStatsRow(output, row.id, row_name(row), counter_text(record + at, width));
    }
}

}  // namespace

void getStatsInJsonFormat(const qvtl_stats_t *table, const void *record, size_t record_size,
                          unsigned long base, const char *filter, Json::Value &output)
{
    if (table == nullptr || record == nullptr)
        return;
    if (!output.isNull() && !output.isArray())
        return;
    walk(table, static_cast<const unsigned char *>(record), record_size, base, filter, output, 0);
}

void agtAppendStatsRow(Json::Value &rows, int id, Json::Value &&name, Json::Value &&value)
{
    // A copy of a row that has its three members costs no key compares; its
    // members are then reached in key order ("id" < "name" < "value"), by
    // walking the copy, not by looking each one up.
    // Never destroyed: calls may still copy it while the process exits.
    static const Json::Value &kRow = *[] {
        auto *row = new Json::Value(Json::objectValue);
        (*row)[Json::StaticString("id")] = 0;
        (*row)[Json::StaticString("name")] = Json::Value();
        (*row)[Json::StaticString("value")] = Json::Value();
        assert(row->getMemberNames() == (std::vector<std::string>{"id", "name", "value"}));
        return row;
    }();
    // The copy's members carry no comments: taking the payloads is enough.
    Json::Value::iterator member = rows.append(kRow).begin();
    Json::Value number(id);
    member->swapPayload(number);
    ++member;
    member->swapPayload(name);
    ++member;
    member->swapPayload(value);
}

void agtAppendStatsRow(Json::Value &rows, const AgtStatsRow &row)
{
    agtAppendStatsRow(rows, row.id, Json::Value(row.name), Json::Value(row.value));
}

Json::Value agtDecimalText(uint64_t value)
{
    char text[24];
    const std::to_chars_result end = std::to_chars(text, text + sizeof text, value);
    return Json::Value(text, end.ptr);
}

void agtAppendThroughputRow(const qvtl_stats_t *table, const qvt_itnim_iostats_t &iostats,
                            Json::Value &rows)
{
    const uint32_t total = qvtl_itnim_get_iothroughput(table, &iostats);
    AGT_LOG(AGT_LOG_TRACE, "After qvtl_itnim_get_iothroughput. retVal = %u", total);
    agtAppendStatsRow(rows, 0, Json::StaticString("Total data transfered in bytes"),
                      agtDecimalText(total));
}

namespace {

// The unsigned 64-bit value of a decimal row value; 0 when it is not one.
uint64_t rowValue(const Json::Value &row)
{
    const Json::Value &v = row["value"];
    if (!v.isString())
        return 0;
    const std::string text = v.asString();
    errno = 0;
    char *end = nullptr;
    const unsigned long long n = strtoull(text.c_str(), &end, 10);
    return errno == 0 && end != text.c_str() && *end == '\0' ? n : 0;
}

}  // namespace

int agtReadStatsValues(const std::function<int(Json::Value &)> &read,
                       std::vector<AgtStatsValue> &values)
{
    Json::Value rows;
    const int rc = read(rows);
    if (rc != 0)
        return rc;
    for (const Json::Value &row : rows) {
        if (!row["id"].isInt())
            continue;
        values.push_back({row["id"].asInt(), rowValue(row)});
    }
    return rc;
}
