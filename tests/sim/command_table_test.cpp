// The command table: one row per code, each row's record as large as its
// code says.
#include <gtest/gtest.h>

#include <set>

#include "sim_commands.h"

namespace {

TEST(CommandTable, CodesAreUniqueAndSizesMatchTheirRecords)
{
    size_t count = 0;
    const qvtsim::CommandRow *const *rows = qvtsim::all_rows(&count);
    ASSERT_GT(count, 0u);
    std::set<uint32_t> seen;
    for (size_t i = 0; i < count; i++) {
        const qvtsim::CommandRow &r = *rows[i];
        SCOPED_TRACE(testing::Message() << std::hex << "code 0x" << r.code);
        EXPECT_TRUE(seen.insert(r.code).second) << "listed twice";
        EXPECT_EQ(qvtsim::find_row(r.code), &r);
        if (r.declared) {
            EXPECT_GE(r.payload, r.record);  // the declared payload holds the record
            EXPECT_NE(r.payload, (size_t)QVT_IOCMD_SIZE(r.code));
        } else {
            EXPECT_EQ(r.record, (size_t)QVT_IOCMD_SIZE(r.code));
            EXPECT_EQ(r.payload, r.record);
        }
    }
}

}  // namespace
