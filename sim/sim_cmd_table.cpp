// The table of command codes the simulated drivers serve, gathered from the
// object areas.
#include <unordered_map>
#include <vector>

#include "qvtl_bsg_map.h"
#include "sim_commands.h"

namespace qvtsim {

namespace {

// Turns each name of the area list into the address of its rows, so an area added to QVTSIM_AREAS
// enters the table without a change here.
#define QVTSIM_AREA_POINTER(name) &name##_area,
const AreaRows *const kAreas[] = {QVTSIM_AREAS(QVTSIM_AREA_POINTER)};
#undef QVTSIM_AREA_POINTER

// Lookup tables over the areas' rows. The row pointers refer to the areas' own arrays, which must
// stay in place. Since emplace ignores a key it already holds, the first row of a repeated code
// wins.
struct Index {
    std::vector<const CommandRow *> rows;
    std::unordered_map<uint32_t, const CommandRow *> by_code;
    std::unordered_map<uint32_t, uint32_t> by_eth_request;
    std::unordered_map<uint32_t, uint32_t> by_bsg_number;

    Index()
    {
        for (const AreaRows *a : kAreas)
            for (size_t i = 0; i < a->count; i++)
                rows.push_back(&a->rows[i]);
        for (const CommandRow *r : rows) {
            by_code.emplace(r->code, r);
            // Replaces the type byte, bits 8-15, with the Ethernet driver's: 0xC008C201 becomes
            // 0xC0084401. Codes that differ only in that byte therefore meet on one request.
            uint32_t request = (r->code & ~0xFF00u) | (QVT_IOC_TYPE_ETH_DRIVER << 8);
            auto it = by_eth_request.find(request);
            if (it == by_eth_request.end())
                by_eth_request.emplace(request, r->code);
            else if (QVT_IOCMD_TYPE(r->code) == QVT_IOC_TYPE_COMMON &&
                     QVT_IOCMD_TYPE(it->second) != QVT_IOC_TYPE_COMMON)
                it->second = r->code;  // the common module first
        }
        for (size_t i = 0; i < qvtl_bsg_cmd_map_len; i++)  // the map's first entry of a number
            by_bsg_number.emplace(qvtl_bsg_cmd_map[i].number, qvtl_bsg_cmd_map[i].code);
    }
};

// Built on the first call, so it does not depend on the order in which static objects of different
// source files are initialized, and is not changed afterwards.
const Index &index()
{
    static const Index idx;
    return idx;
}

}  // namespace

// The array belongs to the index and stays valid until the program ends.
const CommandRow *const *all_rows(size_t *count)
{
    *count = index().rows.size();
    return index().rows.data();
}

const CommandRow *find_row(uint32_t code)
{
    auto it = index().by_code.find(code);
    return it == index().by_code.end() ? nullptr : it->second;
}

uint32_t code_for_eth_request(uint32_t request)
{
    auto it = index().by_eth_request.find(request);
    return it == index().by_eth_request.end() ? 0 : it->second;
}

uint32_t code_for_bsg_number(uint32_t number)
{
    auto it = index().by_bsg_number.find(number);
    return it == index().by_bsg_number.end() ? 0 : it->second;
}

}  // namespace qvtsim
