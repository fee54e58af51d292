// Version, vendor library attributes, and the counted load and free that the
// SNIA and OEM interfaces share.
#include "snia_fixture.h"

namespace snia_test {
namespace {

using SniaLibrary = SniaClient;

// Pins down that one load count stands behind both interfaces, judged by two signs: which adapters
// still answer, and whether the simulator's journal shows driver commands. The SniaClient tests
// start with one load already made, so a test that uses it up clears loaded. The last two tests
// build their own Library with a chosen topology and must register the handler table before they
// can load.
TEST_F(SniaLibrary, VersionAndVendorAttributes)
{
    EXPECT_EQ(hba.GetVersionHandler(), 2u);
    HBA_LIBRARYATTRIBUTES attr;
    // The 0x5A fill gives the zero checks below their force: a field the call skipped would still
    // hold 0x5A.
    memset(&attr, 0x5A, sizeof attr);
    // Success is 1 here, whereas HBA_STATUS_OK is 0.
    EXPECT_EQ(hba.GetVendorLibraryAttributesHandler(&attr), 1u);
    EXPECT_EQ(attr.final, 0);
    EXPECT_STREQ(attr.LibPath, "");
    EXPECT_STREQ(attr.VName, "Calvora");
    EXPECT_STREQ(attr.VVersion, "Version 1.0");
    struct tm zero;
    memset(&zero, 0, sizeof zero);
    EXPECT_EQ(memcmp(&attr.build_date, &zero, sizeof zero), 0);
    EXPECT_EQ(hba.GetNumberOfAdaptersHandler(), 5u);
}

TEST_F(SniaLibrary, SecondLoadStartsNothingAndTheLastFreeReleasesTheAdapters)
{
    // The fixture's own load may have left entries, so the journal is emptied to show only what
    // the second load sends.
    lib->sim().clear_journal();
    ASSERT_EQ(hba.LoadLibraryHandler(), HBA_STATUS_OK);
    EXPECT_TRUE(lib->sim().journal().empty()) << "a second load sent driver commands";

    char name[256];
    // The count goes from 2 to 1 here and to 0 at the next free.
    ASSERT_EQ(hba.FreeLibraryHandler(), HBA_STATUS_OK);
    EXPECT_EQ(hba.GetAdapterNameHandler(0, name), HBA_STATUS_OK) << "the first load still holds";
    ASSERT_EQ(hba.FreeLibraryHandler(), HBA_STATUS_OK);
    loaded = false;
    // The adapters are gone, and the count with them.
    EXPECT_EQ(hba.GetNumberOfAdaptersHandler(), 0u);
    EXPECT_EQ(hba.GetAdapterNameHandler(0, name), HBA_STATUS_ERROR_ILLEGAL_INDEX);
    HBA_ADAPTERATTRIBUTES attr;
    // A stale handle gives the general error, where a stale index gives ILLEGAL_INDEX.
    EXPECT_EQ(hba.GetAdapterAttributesHandler(1, &attr), HBA_STATUS_ERROR);
    // An unpaired free changes nothing.
    EXPECT_EQ(hba.FreeLibraryHandler(), HBA_STATUS_OK);
}

TEST_F(SniaLibrary, OemAndSniaLoadsShareTheAdapters)
{
    auto oem_load = lib->sym<HBA_STATUS (*)()>("WMXFC_LoadLibrary");
    auto oem_free = lib->sym<HBA_STATUS (*)()>("WMXFC_FreeLibrary");
    ASSERT_TRUE(oem_load && oem_free);
    lib->sim().clear_journal();
    ASSERT_EQ(oem_load(), HBA_STATUS_OK);
    EXPECT_TRUE(lib->sim().journal().empty()) << "the OEM load rescanned under the SNIA client";

    ASSERT_EQ(hba.FreeLibraryHandler(), HBA_STATUS_OK);
    // The fixture's load is used up, and only the OEM load now keeps the adapters.
    loaded = false;
    char name[256];
    EXPECT_EQ(hba.GetAdapterNameHandler(0, name), HBA_STATUS_OK) << "the OEM load still holds";
    EXPECT_STREQ(name, "lab-fc-1");
    ASSERT_EQ(oem_free(), HBA_STATUS_OK);
    EXPECT_EQ(hba.GetAdapterNameHandler(0, name), HBA_STATUS_ERROR_ILLEGAL_INDEX);
    EXPECT_EQ(oem_free(), HBA_STATUS_OK);
}

TEST(SniaLibraryNoAdapters, LoadReportsNoAdapterAndCountsNone)
{
    Library lib(R"({"hostname": "empty-host", "adapters": []})");
    HBA_ENTRYPOINTSV2 hba;
    // An entry that registration left out stays null instead of holding stack garbage.
    memset(&hba, 0, sizeof hba);
    ASSERT_TRUE(lib.register_v2(&hba));
    testing::internal::CaptureStderr();
    EXPECT_EQ(hba.LoadLibraryHandler(), HBA_STATUS_OK);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("No Adapter Found!\n"), std::string::npos) << err;
    EXPECT_EQ(hba.GetNumberOfAdaptersHandler(), 0u);
    char name[256];
    EXPECT_EQ(hba.GetAdapterNameHandler(0, name), HBA_STATUS_ERROR_ILLEGAL_INDEX);
    EXPECT_EQ(hba.FreeLibraryHandler(), HBA_STATUS_OK);
}

// Freeing and unloading the library lets go of the simulated platform it
// attached (the sanitized build checks that nothing is left behind), and a
// later load in the same process attaches afresh, here to another root.
TEST(SniaLibraryReload, UnloadedLibraryLoadsAgainOnAnotherRoot)
{
    // The empty root sits between two full ones, so adapters kept from round one would show as 5
    // instead of 0, and an empty state that stuck would show in round three.
    const struct {
        std::string topology;
        HBA_UINT32 adapters;
    } rounds[] = {{lab_topology(), 5},
                  {R"({"hostname": "empty-host", "adapters": []})", 0},
                  {lab_topology(), 5}};
    for (const auto &round : rounds) {
        Library lib(round.topology);
        HBA_ENTRYPOINTSV2 hba;
        memset(&hba, 0, sizeof hba);
        ASSERT_TRUE(lib.register_v2(&hba));
        // The empty round prints that no adapter was found, so the text is captured and dropped.
        testing::internal::CaptureStderr();
        EXPECT_EQ(hba.LoadLibraryHandler(), HBA_STATUS_OK);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(hba.GetNumberOfAdaptersHandler(), round.adapters);
        EXPECT_EQ(hba.FreeLibraryHandler(), HBA_STATUS_OK);
    }
}

}  // namespace
}  // namespace snia_test
