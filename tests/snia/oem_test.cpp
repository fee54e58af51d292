// The OEM interface: WMXFC_ functions found by name, with the extended
// adapter attributes record.
#include "snia_fixture.h"
#include "wmxfc_hbaapi.h"

namespace snia_test {
namespace {

// Drives the WMXFC_ functions through pointers looked up by name, with no handler table in
// between. SetUp resolves the pointers and makes one load, the tests call through them, and
// TearDown gives the load back before the library goes. The tests fix the numbering (indexes from
// 0, handles from 1, handle 0 for no adapter), the content of the extended record and the status
// of each refusal.
class SniaOem : public ::testing::Test {
protected:
    void SetUp() override
    {
        lib = std::make_unique<Library>(lab_topology());
        load = lib->sym<decltype(&WMXFC_LoadLibrary)>("WMXFC_LoadLibrary");
        free_library = lib->sym<decltype(&WMXFC_FreeLibrary)>("WMXFC_FreeLibrary");
        count = lib->sym<decltype(&WMXFC_GetNumberOfAdapters)>("WMXFC_GetNumberOfAdapters");
        name = lib->sym<decltype(&WMXFC_GetAdapterName)>("WMXFC_GetAdapterName");
        open = lib->sym<decltype(&WMXFC_OpenAdapter)>("WMXFC_OpenAdapter");
        close = lib->sym<decltype(&WMXFC_CloseAdapter)>("WMXFC_CloseAdapter");
        attributes = lib->sym<decltype(&WMXFC_GetAdapterAttributes)>("WMXFC_GetAdapterAttributes");
        attributes2 =
            lib->sym<decltype(&WMXFC_GetAdapterAttributes2)>("WMXFC_GetAdapterAttributes2");
        // Every pointer is checked before the first call. A failure here skips the test body, but
        // TearDown still runs.
        ASSERT_TRUE(load && free_library && count && name && open && close && attributes &&
                    attributes2);
        ASSERT_EQ(load(), HBA_STATUS_OK);
    }
    void TearDown() override
    {
        // The pointer is null when SetUp stopped before resolving it.
        if (free_library)
            free_library();
        // This comes last, because free_library points into the library that lib holds.
        lib.reset();
    }
    std::unique_ptr<Library> lib;
    decltype(&WMXFC_LoadLibrary) load = nullptr;
    decltype(&WMXFC_FreeLibrary) free_library = nullptr;
    decltype(&WMXFC_GetNumberOfAdapters) count = nullptr;
    decltype(&WMXFC_GetAdapterName) name = nullptr;
    decltype(&WMXFC_OpenAdapter) open = nullptr;
    decltype(&WMXFC_CloseAdapter) close = nullptr;
    decltype(&WMXFC_GetAdapterAttributes) attributes = nullptr;
    decltype(&WMXFC_GetAdapterAttributes2) attributes2 = nullptr;
};

TEST_F(SniaOem, CountNamesAndHandles)
{
    EXPECT_EQ(count(), 5u);
    char text[256];
    ASSERT_EQ(name(2, text), HBA_STATUS_OK);
    EXPECT_STREQ(text, "QVS0303");
    // The name read at index 2 opens handle 3, one more than the index.
    EXPECT_EQ(open(text), 3u);
    EXPECT_EQ(name(5, text), HBA_STATUS_ERROR_ILLEGAL_INDEX);
    char pci[] = "0001:0c:00.0";
    // A PCI address is accepted in place of a name.
    EXPECT_EQ(open(pci), 5u);
    close(5);
    EXPECT_EQ(open(nullptr), 0u);
}

TEST_F(SniaOem, ExtendedAttributesCarryThePciIdentity)
{
    // The devfn value packs the device number above three function bits: for 03.2 it is 3 * 8 + 2
    // = 26, or 0x1A, and for 00.1 it is 1.
    struct Case {
        HBA_HANDLE handle;
        HBA_UINT32 vendor_specific, subsystem;
        HBA_UINT8 bus, devfn, domain;
    } cases[] = {
        {1, 0x0B213B7Au, 0x01013B7Au, 0x04, 0x00, 0},  // 0000:04:00.0
        {3, 0x0B213B7Au, 0x01013B7Au, 0x0A, 0x01, 0},  // 0000:0a:00.1
        {5, 0x0B223B7Au, 0x02023B7Bu, 0x0C, 0x1A, 1},  // 0001:0c:03.2
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.handle);
        WMXFC_ADAPTERATTRIBUTES a, b;
        memset(&a, 0xEE, sizeof a);
        // The two records start with different fills, so they compare equal only if both calls
        // write every byte, padding included. A byte that both skipped would be 0xEE in one and
        // 0x11 in the other.
        memset(&b, 0x11, sizeof b);
        ASSERT_EQ(attributes(c.handle, &a), HBA_STATUS_OK);
        ASSERT_EQ(attributes2(c.handle, &b), HBA_STATUS_OK);
        EXPECT_EQ(memcmp(&a, &b, sizeof a), 0) << "the two calls differ";
        EXPECT_EQ(a.VendorSpecificID, c.vendor_specific);
        EXPECT_EQ(a.SubsystemID, c.subsystem);
        EXPECT_EQ(a.BusID, c.bus);
        EXPECT_EQ(a.DevFuncID, c.devfn);
        EXPECT_EQ(a.DomainID, c.domain);
        EXPECT_EQ(reinterpret_cast<const uint8_t *>(&a)[2199], 0) << "trailing byte not cleared";
        EXPECT_STREQ(a.Manufacturer, c.handle == 3 ? "Qv" : "Calvora");
        EXPECT_STREQ(a.DriverName, "qvt");
    }
}

TEST_F(SniaOem, RefusalsAndUnsupportedFunctions)
{
    WMXFC_ADAPTERATTRIBUTES a;
    // The fill shows at the end of the refusals whether a refused call wrote to the record.
    memset(&a, 0xEE, sizeof a);
    EXPECT_EQ(attributes(0, &a), HBA_STATUS_ERROR_INVALID_HANDLE);
    // With five adapters the handles end at 5, so 6 is the first one past them.
    EXPECT_EQ(attributes(6, &a), HBA_STATUS_ERROR_INVALID_HANDLE);
    EXPECT_EQ(attributes(4, &a), HBA_STATUS_ERROR_INVALID_HANDLE);  // Ethernet-only port 0
    // The cast is needed because a signed char holding 0xEE would compare as -18.
    EXPECT_EQ(static_cast<uint8_t>(a.Manufacturer[0]), 0xEE);

    auto port =
        lib->sym<decltype(&WMXFC_GetAdapterPortAttributes)>("WMXFC_GetAdapterPortAttributes");
    auto disc =
        lib->sym<decltype(&WMXFC_GetDiscoveredPortAttributes)>("WMXFC_GetDiscoveredPortAttributes");
    auto scsi = lib->sym<decltype(&WMXFC_SendScsiCommand)>("WMXFC_SendScsiCommand");
    ASSERT_TRUE(port && disc && scsi);
    WMXFC_PORTATTRIBUTES p;
    FCP_CMD cmd{};
    FCP_RSP rsp{};
    HBA_UINT32 len = 0;
    // The handle and port index are ones that exist, so the refusal comes from the function and
    // not from its arguments.
    EXPECT_EQ(port(1, 0, &p), HBA_STATUS_ERROR_NOT_SUPPORTED);
    EXPECT_EQ(disc(1, 0, 0, &p), HBA_STATUS_ERROR_NOT_SUPPORTED);
    EXPECT_EQ(scsi(1, kFc1Port0, &cmd, nullptr, &len, &rsp), HBA_STATUS_ERROR_NOT_SUPPORTED);
}

TEST_F(SniaOem, FreeReleasesTheAdapters)
{
    ASSERT_EQ(free_library(), HBA_STATUS_OK);
    WMXFC_ADAPTERATTRIBUTES a;
    // This interface reports a released adapter as an invalid handle, where the SNIA
    // GetAdapterAttributes gives HBA_STATUS_ERROR.
    EXPECT_EQ(attributes(1, &a), HBA_STATUS_ERROR_INVALID_HANDLE);
    EXPECT_EQ(count(), 0u);
    // Loading again makes handle 1 valid once more and leaves TearDown a load to free.
    ASSERT_EQ(load(), HBA_STATUS_OK);
    EXPECT_EQ(attributes(1, &a), HBA_STATUS_OK);
}

}  // namespace
}  // namespace snia_test
