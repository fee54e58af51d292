// Registration: both tables are filled completely, in the header's slot
// order, with the library's own vendor functions.
#include "snia_fixture.h"

namespace snia_test {
namespace {

using Slot = void (*)();

// The slots of a table as an array of pointers (the tables are nothing else).
template <typename Table>
std::vector<Slot> slots(const Table &t)
{
    // Dividing the sizes gives the slot count: 54 for the version-2 table, 24 for version 1. The
    // bytes are copied rather than read through a cast pointer, which the aliasing rules would not
    // allow.
    std::vector<Slot> out(sizeof t / sizeof(Slot));
    memcpy(out.data(), &t, sizeof t);
    return out;
}

TEST(Registration, VersionTwoFillsAllSlotsInOrder)
{
    Library lib(lab_topology());
    HBA_ENTRYPOINTSV2 table;
    // Zeroed first, so a slot the registration skips stays null and fails the null check below.
    memset(&table, 0, sizeof table);
    ASSERT_TRUE(lib.register_v2(&table));
    std::vector<Slot> got = slots(table);
    ASSERT_EQ(got.size(), 54u);
    ASSERT_EQ(slot_functions().size(), 54u);
    for (size_t i = 0; i < got.size(); i++) {
        const std::string &name = slot_functions()[i];
        // Checked apart from the name, because sym() returns null for an absent function and two
        // nulls would compare equal.
        EXPECT_NE(got[i], nullptr) << "slot " << i;
        EXPECT_EQ(got[i], lib.sym<Slot>(name.c_str())) << "slot " << i << " " << name;
    }
    EXPECT_EQ(got[53], lib.sym<Slot>("QVT_HBA_SendRLS"));
    EXPECT_EQ(got[52], lib.sym<Slot>("QVT_HBA_GetFCPStatistics"));
}

TEST(Registration, VersionOneFillsTheSharedSlotsAndNothingMore)
{
    Library lib(lab_topology());
    struct {
        HBA_ENTRYPOINTS table;
        // Sits directly behind the table, where slots 24 to 27 of a version-2 table would land; it
        // must still be null after the call.
        Slot guard[4];
    } v1;
    memset(&v1, 0, sizeof v1);
    auto reg = lib.sym<HBARegisterLibraryFunc>("HBA_RegisterLibrary");
    ASSERT_NE(reg, nullptr);
    ASSERT_EQ(reg(&v1.table), HBA_STATUS_OK);
    std::vector<Slot> got = slots(v1.table);
    ASSERT_EQ(got.size(), 24u);
    for (size_t i = 0; i < got.size(); i++)
        EXPECT_EQ(got[i], lib.sym<Slot>(slot_functions()[i].c_str())) << "slot " << i;
    for (Slot s : v1.guard)
        EXPECT_EQ(s, nullptr);

    EXPECT_EQ(reg(nullptr), HBA_STATUS_ERROR_ARG);
    EXPECT_EQ(lib.sym<HBARegisterLibraryV2Func>("HBA_RegisterLibraryV2")(nullptr),
              HBA_STATUS_ERROR_ARG);
}

TEST(Registration, RegisteringBeforeAndAfterLoadGivesTheSameTable)
{
    Library lib(lab_topology());
    HBA_ENTRYPOINTSV2 before, after;
    memset(&before, 0, sizeof before);
    // The fills differ, 0 and 0xAB, so a byte that neither registration wrote makes the comparison
    // fail.
    memset(&after, 0xAB, sizeof after);
    ASSERT_TRUE(lib.register_v2(&before));
    ASSERT_EQ(before.LoadLibraryHandler(), HBA_STATUS_OK);
    ASSERT_TRUE(lib.register_v2(&after));
    EXPECT_EQ(memcmp(&before, &after, sizeof before), 0);
    EXPECT_EQ(before.FreeLibraryHandler(), HBA_STATUS_OK);
}

}  // namespace
}  // namespace snia_test
