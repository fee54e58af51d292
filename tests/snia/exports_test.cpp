// libqvthbaapi.so exports its registrations, its QVT_ and WMXFC_ functions
// and qvtl_port_get_fcp_statistics, and nothing of the adapter access
// library it carries.
#include <stdio.h>

#include <set>

#include "snia_fixture.h"

namespace snia_test {
namespace {

TEST(SniaExports, OnlyTheVendorAndOemFunctions)
{
    std::set<std::string> expected = {"HBA_RegisterLibrary", "HBA_RegisterLibraryV2",
                                      "qvtl_port_get_fcp_statistics"};
    for (const std::string &name : slot_functions())
        expected.insert(name);
    for (const char *name : {"WMXFC_LoadLibrary", "WMXFC_FreeLibrary", "WMXFC_GetNumberOfAdapters",
                             "WMXFC_GetAdapterName", "WMXFC_OpenAdapter", "WMXFC_CloseAdapter",
                             "WMXFC_GetAdapterAttributes", "WMXFC_GetAdapterAttributes2",
                             "WMXFC_GetAdapterPortAttributes", "WMXFC_GetDiscoveredPortAttributes",
                             "WMXFC_SendScsiCommand"})
        expected.insert(name);
    ASSERT_EQ(expected.size(), 2u + 54u + 11u + 1u);

    FILE *nm = popen("nm -D --defined-only '" QVTHBAAPI_LIBRARY_PATH "'", "r");
    ASSERT_NE(nm, nullptr);
    std::set<std::string> exported;
    char line[512];
    while (fgets(line, sizeof line, nm)) {
        char addr[64], type[8], name[400];
        if (sscanf(line, "%63s %7s %399s", addr, type, name) == 3)
            exported.insert(name);
    }
    ASSERT_EQ(pclose(nm), 0);
    EXPECT_EQ(exported, expected);
}

TEST(SniaExports, LoadsBesideAnotherCopyOfTheAdapterAccessLibrary)
{
    // This test program links its own copy; the library must not bind to it.
    Library lib(lab_topology());
    for (const char *name : {"qvtl_adapter_scan", "qvtl_libinit", "qvtl_get_name", "qvtl_snia_load",
                             "qvtl_port_get_attributes"})
        EXPECT_EQ(lib.sym<void *>(name), nullptr) << name;
}

}  // namespace
}  // namespace snia_test
