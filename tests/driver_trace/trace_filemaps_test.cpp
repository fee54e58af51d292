// The nine source-name tables: which ids are filled and which modules use them.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "trace_filemaps.h"

namespace {

// Compares the source-name tables with a hand-written list of filled ids, sizes and modules. ids()
// expands inclusive spans into single ids, so {1, 3} and {12, 13} give 1, 2, 3, 12, 13, and
// filled() collects the ids a table really holds, in the same rising order, so the two lists can
// be compared directly. The test also gathers the modules and paths it meets, for the checks after
// the loop.
std::vector<unsigned> ids(std::initializer_list<std::pair<unsigned, unsigned>> spans)
{
    std::vector<unsigned> r;
    for (auto [from, to] : spans)
        for (unsigned i = from; i <= to; i++)
            r.push_back(i);
    return r;
}

// A null entry marks an id without a source file.
std::vector<unsigned> filled(const qvttrc::FileMapRef &t)
{
    std::vector<unsigned> r;
    for (unsigned i = 0; i < t.size; i++)
        if (t.entries[i])
            r.push_back(i);
    return r;
}

TEST(TraceFileMaps, FilledIdsAndModules)
{
    const qvttrc::TraceFileMaps maps;
    // Firmware: 164 of ids 1-171; our sources leave 9, 33, 58, 84, 112, 139, 160 empty.
    std::vector<unsigned> fw;
    for (unsigned i : ids({{1, 171}}))
        if (std::set<unsigned>{9, 33, 58, 84, 112, 139, 160}.count(i) == 0)
            fw.push_back(i);
    ASSERT_EQ(164u, fw.size());

    struct Table {
        const char *name;
        std::vector<unsigned> modules;
        size_t size;
        std::vector<unsigned> filled;
    } tables[] = {
        {"fw", {1}, 1024, fw},
        {"hal", {2, 15}, 256, ids({{1, 3}, {12, 13}, {17, 19}, {21, 21}, {23, 24}, {61, 62}})},
        {"fcs", {3}, 64, ids({{1, 6}})},
        {"ldrv",
         {4, 14},
         256,
         ids({{1, 1}, {5, 5}, {7, 12}, {14, 17}, {55, 55}, {58, 61}, {63, 63}})},
        {"sdrv", {5, 13}, 256, ids({{1, 7}, {59, 63}})},
        {"wdrv", {7, 11}, 256, ids({{1, 7}, {58, 66}})},
        {"aen", {8}, 64, ids({{1, 1}})},
        {"cna", {16}, 64, ids({{1, 10}, {12, 13}})},
        {"imdrv", {17}, 64, ids({{40, 49}})},
    };
    std::set<unsigned> with_table;
    std::set<std::string> paths;
    size_t entries = 0;
    for (const Table &t : tables) {
        const qvttrc::FileMapRef ref = maps.table_for_module(t.modules[0]);
        EXPECT_EQ(t.size, ref.size) << t.name;
        EXPECT_EQ(t.filled, filled(ref)) << t.name;
        for (unsigned m : t.modules) {
            // Compares addresses: modules listed together must share one array, not hold equal
            // copies.
            EXPECT_EQ(ref.entries, maps.table_for_module(m).entries) << t.name << " module " << m;
            with_table.insert(m);
        }
        for (unsigned i : t.filled) {
            EXPECT_EQ('/', ref.entries[i][0]) << t.name << " id " << i;
            paths.insert(ref.entries[i]);
            entries++;
        }
    }
    // The set drops duplicates, so the counts agree only if no path occurs twice, within a table
    // or across tables.
    EXPECT_EQ(entries, paths.size()) << "every source file has a path of its own";
    // A module number is the upper six bits of a 16-bit fileno, so 0 to 63 covers every one a
    // record can carry.
    for (unsigned m = 0; m < 64; m++) {
        if (!with_table.count(m)) {
            EXPECT_EQ(nullptr, maps.table_for_module(m).entries) << m;
        }
    }
}

}  // namespace
