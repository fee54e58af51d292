// libdqvtj.so exports its entry points under plain names and nothing of the
// adapter access library or of its own internals.
#include <dlfcn.h>
#include <elf.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>

#include "QvtjEntryPoints.h"

namespace {

// The two routines exported only under their C++ symbol names.
const char *const kCompleteRemotePortByVF = "_Z25getCompleteRemotePortByVFRKN4Json5ValueE";
const char *const kDynamicAdvancedIoData =
    "_Z24getDynamicAdvancedIoDataRKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEES6_S6_"
    "S6_25qvtj_io_profile_data_at_e";

TEST(Exports, MangledOnlyRoutinesAreNotFoundByTheirPlainNames)
{
    void *lib = dlopen(QVTJ_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    for (const char *name : {kCompleteRemotePortByVF, kDynamicAdvancedIoData})
        EXPECT_NE(dlsym(lib, name), nullptr) << name;
    for (const char *name : {"getCompleteRemotePortByVF", "getDynamicAdvancedIoData"})
        EXPECT_EQ(dlsym(lib, name), nullptr) << name;
    dlclose(lib);
}

TEST(Exports, EntryPointsOnly)
{
    void *lib = dlopen(QVTJ_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    for (const char *name : {"init_hba_lib",
                             "init_for_agent",
                             "register_for_events",
                             "registerLogMsgCb",
                             "registerEventProcessingCb",
                             "updateStopAgentServerFn",
                             "free_hba_lib",
                             "get_agt_version",
                             "getHost",
                             "getServerTime",
                             "getGlobalInfo",
                             "getHbaByWwn",
                             "getHbaByMac",
                             "getAdvAdapterData",
                             "getAdapterPciFnData",
                             "adapter_getPciFunctionsInfo",
                             "getAllAdaptersIndexString",
                             "getFcPhyPortIndicesByAdapter",
                             "getEthPhyPortIndicesByAdapter",
                             "getAdapterId",
                             "getAdapterIdByPort",
                             "unregister_for_events",
                             "getPortByWwn"})
        EXPECT_NE(dlsym(lib, name), nullptr) << name;
    for (const char *name :
         {"qvtl_status_to_string", "qvtl_aen_init", "getSystemDetails", "_Z16getSystemDetailsv",
          "_Z15hba_getHostInfoP12_hostInfo_s", "qvtl_adapter_scan", "qvtl_cee_get_attr",
          "qvtl_pcifn_cfg_get", "get_adapter_id", "_Z14get_adapter_idPKc",
          "_Z13init_for_qvtl13qvt_aen_app_e",
          "_Z20updateErrorDetailsRK13HbaAgentErrorRN4Json5ValueE"})
        EXPECT_EQ(dlsym(lib, name), nullptr) << name;
    auto version = reinterpret_cast<char *(*)()>(dlsym(lib, "get_agt_version"));
    ASSERT_NE(version, nullptr);
    EXPECT_NE(version()[0], '\0');
    dlclose(lib);
}

// The names under "global:" in the export map.
std::set<std::string> mapGlobals()
{
    std::ifstream in(QVTJ_EXPORT_MAP);
    std::set<std::string> names;
    bool global = false;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string word;
        if (!(words >> word))
            continue;
        if (word == "global:" || word == "local:") {
            global = word == "global:";
            continue;
        }
        if (global && word.back() == ';')
            names.insert(word.substr(0, word.size() - 1));
    }
    return names;
}

// The function symbols the library defines, exported or not (its full
// symbol table, which the linker keeps unless the library is stripped).
std::set<std::string> definedFunctions(const char *path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::set<std::string> names;
    if (image.size() < sizeof(Elf64_Ehdr))
        return names;
    const char *base = image.data();
    const auto *eh = reinterpret_cast<const Elf64_Ehdr *>(base);
    if (eh->e_shoff + uint64_t{eh->e_shnum} * sizeof(Elf64_Shdr) > image.size())
        return names;
    const auto *sections = reinterpret_cast<const Elf64_Shdr *>(base + eh->e_shoff);
    for (unsigned i = 0; i < eh->e_shnum; ++i) {
        if (sections[i].sh_type != SHT_SYMTAB)
            continue;
        const char *strings = base + sections[sections[i].sh_link].sh_offset;
        const auto *syms = reinterpret_cast<const Elf64_Sym *>(base + sections[i].sh_offset);
        size_t count = sections[i].sh_size / sizeof(Elf64_Sym);
        for (size_t k = 0; k < count; ++k)
            if (ELF64_ST_TYPE(syms[k].st_info) == STT_FUNC && syms[k].st_shndx != SHN_UNDEF)
                names.insert(strings + syms[k].st_name);
    }
    return names;
}

// The export map against the daemon's entry-point list: every entry point
// of the list that the library defines is in the map, and the map names only
// entry points (of the list, or the library's own few the daemon does not
// bind), each of which the library really exports.
TEST(Exports, MapMatchesTheEntryPointList)
{
    std::set<std::string> listed;
#define QVTJ_LISTED(kind, name, pointer) listed.insert(#name);
    QVTJ_ENTRY_POINTS(QVTJ_LISTED)
#undef QVTJ_LISTED
    const std::set<std::string> libraryOnly = {"unregister_for_events",
                                               "registerLogLevelCb",  // bound apart, when present
                                               "getAllAdaptersIndexString",
                                               "getFcPhyPortIndicesByAdapter",
                                               "getEthPhyPortIndicesByAdapter",
                                               "getAdapterId",
                                               "getAdapterIdByPort",
                                               "adapter_getPciFunctionsInfo",
                                               "getFlashInfo",
                                               "adapterUpdateFlash",
                                               "diagLoopbackTest",
                                               "diagEthLoopbackTest",
                                               "diagMemoryTest",
                                               "diagPCILoopbackTest",
                                               "hba_memoryTest",
                                               "hba_postTest",
                                               "hba_loopbackTest",
                                               "hba_queueTest",
                                               "eth_loopbackTest",
                                               "hba_pciLoopbackTest",
                                               "hba_beaconTest",
                                               "hba_ledTest",
                                               "EraseChar",
                                               "hba_getDynamicPortStatistics",
                                               "hba_getPortStatistics",
                                               "hba_resetPortStatistics",
                                               "hba_getFabricStatistics",
                                               "hba_resetStatisticsForFabric",
                                               "hba_getQosStatistics",
                                               "hba_resetStatisticsForQos",
                                               "cna_getFcoeStatistics",
                                               "cna_resetFcoeStatistics",
                                               "adapter_getDynamicFirmwareStatistics",
                                               "adapter_resetFirmwareStatistics",
                                               "hba_getDynamicvHBAStatistics",
                                               "hba_resetvHBAStatistics",
                                               "hba_getPortAuthentication",
                                               "hba_setPortAuthentication",
                                               "hba_resetPortAuthentication",
                                               "hba_getPortAuthStatistics",
                                               "hba_resetPortAuthStatistics",
                                               "wwn_string_to_uint64",
                                               "getLunNumberRepresentation",
                                               "hba_getFcpimProperties",
                                               "hba_setAdvIoProfile",
                                               "hba_getAdvIoProfile",
                                               "hba_clearAdvIoProfile",
                                               "hba_getAdvancedIoData",
                                               "hba_resetDataForAdvIoProf",
                                               kCompleteRemotePortByVF,
                                               kDynamicAdvancedIoData};

    const std::set<std::string> exported = mapGlobals();
    ASSERT_FALSE(exported.empty()) << QVTJ_EXPORT_MAP;
    const std::set<std::string> defined = definedFunctions(QVTJ_LIBRARY_PATH);
    ASSERT_TRUE(defined.count("init_hba_lib")) << "no symbol table in " << QVTJ_LIBRARY_PATH;

    void *lib = dlopen(QVTJ_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    for (const std::string &name : exported) {
        EXPECT_TRUE(listed.count(name) || libraryOnly.count(name)) << name << " is no entry point";
        EXPECT_NE(dlsym(lib, name.c_str()), nullptr) << name << " is in the map but not exported";
    }
    for (const std::string &name : libraryOnly)
        EXPECT_TRUE(exported.count(name)) << name;
    for (const std::string &name : listed) {
        if (defined.count(name)) {
            EXPECT_TRUE(exported.count(name)) << name << " is defined but missing from the map";
        }
    }
    dlclose(lib);
}

}  // namespace
