// libdqvtj.so exports exactly the names of its export lists (the entry points
// the daemon binds, the entry-point rows of ConsoleMethods.def, and the *.list
// files under agent/lib/exports), and nothing of the adapter access library or
// of its own internals. The symbols are read from the library file itself, so
// a name that a list keeps but the code no longer defines under it (renamed,
// or turned into a C++ symbol) shows up as missing.
#include <dlfcn.h>
#include <elf.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The two routines exported only under their C++ symbol names.
const char *const kCompleteRemotePortByVF = "_Z25getCompleteRemotePortByVFRKN4Json5ValueE";
const char *const kDynamicAdvancedIoData =
    "_Z24getDynamicAdvancedIoDataRKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEES6_S6_"
    "S6_25qvtj_io_profile_data_at_e";

// The export lists: the bound entry points, then the names of every *.list
// file, in a stable order. A name listed twice appears twice.
std::vector<std::string> listedNames()
{
    std::vector<std::string> names;
#define QVTJ_ENTRY_POINT(kind, name, pointer) names.push_back(#name);
#include "ConsoleMethods.def"
    std::set<std::filesystem::path> files;
    for (const auto &entry : std::filesystem::directory_iterator(QVTJ_EXPORT_DIR))
        if (entry.path().extension() == ".list")
            files.insert(entry.path());
    for (const std::filesystem::path &file : files) {
        std::ifstream in(file);
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream words(line.substr(0, line.find('#')));
            std::string word;
            if (words >> word)
                names.push_back(word);
        }
    }
    return names;
}

// The library file's sections and its dynamic symbol table.
class LibraryImage {
public:
    explicit LibraryImage(const char *path)
    {
        std::ifstream in(path, std::ios::binary);
        image_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (image_.size() < sizeof(Elf64_Ehdr))
            return;
        const auto *eh = reinterpret_cast<const Elf64_Ehdr *>(image_.data());
        if (eh->e_shoff + uint64_t{eh->e_shnum} * sizeof(Elf64_Shdr) > image_.size())
            return;
        sections_ = reinterpret_cast<const Elf64_Shdr *>(image_.data() + eh->e_shoff);
        sectionCount_ = eh->e_shnum;
        for (unsigned i = 0; i < sectionCount_; ++i)
            if (sections_[i].sh_type == SHT_DYNSYM && fits(sections_[i]) &&
                sections_[i].sh_link < sectionCount_ && fits(sections_[sections_[i].sh_link])) {
                dynsym_ = i;
                symbols_ = reinterpret_cast<const Elf64_Sym *>(at(sections_[i].sh_offset));
                symbolCount_ = sections_[i].sh_size / sizeof(Elf64_Sym);
                strings_ = at(sections_[sections_[i].sh_link].sh_offset);
                stringsSize_ = sections_[sections_[i].sh_link].sh_size;
            }
    }

    bool readable() const { return symbols_ != nullptr; }

    // The defined global or weak dynamic symbols: name to symbol type.
    std::map<std::string, unsigned> exported() const
    {
        std::map<std::string, unsigned> names;
        for (size_t k = 1; k < symbolCount_; ++k) {
            const Elf64_Sym &s = symbols_[k];
            const unsigned bind = ELF64_ST_BIND(s.st_info);
            if (s.st_shndx != SHN_UNDEF && (bind == STB_GLOBAL || bind == STB_WEAK))
                names[name(s)] = ELF64_ST_TYPE(s.st_info);
        }
        return names;
    }

    // The functions the library defines that one of its own dynamic
    // relocations refers to: calls or addresses that the dynamic linker
    // would bind, and so another module's function of the same name could
    // take over.
    std::set<std::string> selfBoundFunctions() const
    {
        std::set<std::string> names;
        for (unsigned i = 0; i < sectionCount_; ++i) {
            const Elf64_Shdr &sh = sections_[i];
            if (sh.sh_type != SHT_RELA || sh.sh_link != dynsym_ || !fits(sh))
                continue;
            const auto *rel = reinterpret_cast<const Elf64_Rela *>(at(sh.sh_offset));
            for (size_t r = 0; r < sh.sh_size / sizeof(Elf64_Rela); ++r) {
                const size_t sym = ELF64_R_SYM(rel[r].r_info);
                if (sym == 0 || sym >= symbolCount_)
                    continue;
                const Elf64_Sym &s = symbols_[sym];
                if (s.st_shndx != SHN_UNDEF && ELF64_ST_TYPE(s.st_info) == STT_FUNC)
                    names.insert(name(s));
            }
        }
        return names;
    }

private:
    bool fits(const Elf64_Shdr &sh) const
    {
        return sh.sh_offset <= image_.size() && sh.sh_size <= image_.size() - sh.sh_offset;
    }
    const char *at(uint64_t offset) const { return image_.data() + offset; }
    std::string name(const Elf64_Sym &s) const
    {
        if (s.st_name >= stringsSize_)
            return std::string();
        return std::string(strings_ + s.st_name);  // the table ends with a NUL
    }

    std::string image_;
    const Elf64_Shdr *sections_ = nullptr;
    unsigned sectionCount_ = 0;
    unsigned dynsym_ = 0;
    const Elf64_Sym *symbols_ = nullptr;
    size_t symbolCount_ = 0;
    const char *strings_ = nullptr;
    size_t stringsSize_ = 0;
};

// Every listed name is exported, and nothing else is: a function that loses
// its plain name, and a helper that starts leaking, both fail here.
TEST(Exports, DynamicSymbolsAreExactlyTheExportLists)
{
    const std::vector<std::string> names = listedNames();
    const std::set<std::string> listed(names.begin(), names.end());
    EXPECT_EQ(listed.size(), names.size()) << "a name is listed twice";
    ASSERT_TRUE(listed.count("init_hba_lib") && listed.count("adapter_getPciFunctionsInfo"))
        << "export lists not read from " << QVTJ_EXPORT_DIR;

    const LibraryImage lib(QVTJ_LIBRARY_PATH);
    ASSERT_TRUE(lib.readable()) << QVTJ_LIBRARY_PATH;
    const std::map<std::string, unsigned> exported = lib.exported();
    for (const std::string &name : listed)
        EXPECT_TRUE(exported.count(name)) << name << " is listed but not exported";
    for (const auto &[name, type] : exported) {
        EXPECT_TRUE(listed.count(name)) << name << " is exported but not listed";
        // The message table is the one exported datum.
        EXPECT_EQ(type, name == "qvtl_aen_msg_array" ? unsigned{STT_OBJECT} : unsigned{STT_FUNC})
            << name;
    }

    // The dynamic linker finds each of them.
    void *handle = dlopen(QVTJ_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    for (const std::string &name : listed)
        EXPECT_NE(dlsym(handle, name.c_str()), nullptr) << name;
    dlclose(handle);
}

// Nothing of the adapter access library (whose names all start "qvtl_") and
// none of the library's own helpers leaves it, under a plain or a C++ name;
// the access library's copy inside the HBA API library may share a process
// with this one.
TEST(Exports, AccessLibraryAndInternalsStayHidden)
{
    for (const auto &[name, type] : LibraryImage(QVTJ_LIBRARY_PATH).exported()) {
        if (name.compare(0, 5, "qvtl_") == 0) {
            EXPECT_EQ(name, "qvtl_aen_msg_array") << "the access library's " << name << " leaks";
        }
    }

    void *lib = dlopen(QVTJ_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    for (const char *name :
         {"qvtl_status_to_string", "qvtl_aen_init", "qvtl_adapter_scan", "qvtl_cee_get_attr",
          "qvtl_pcifn_cfg_get", "qvtl_vf_get_attr", "getSystemDetails", "_Z16getSystemDetailsv",
          "_Z15hba_getHostInfoP12_hostInfo_s", "_Z14get_adapter_idPKc",
          "_Z13init_for_qvtl13qvt_aen_app_e",
          "_Z20updateErrorDetailsRK13HbaAgentErrorRN4Json5ValueE"})
        EXPECT_EQ(dlsym(lib, name), nullptr) << name;
    auto version = reinterpret_cast<char *(*)()>(dlsym(lib, "get_agt_version"));
    ASSERT_NE(version, nullptr);
    EXPECT_NE(version()[0], '\0');
    dlclose(lib);
}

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

// The library's calls to its exported helpers (validateWWN, the lookups...)
// are bound when it is linked, so a function of the same name exported by
// another module of the process cannot stand in for them.
TEST(Exports, OwnCallsBindInsideTheLibrary)
{
    const LibraryImage lib(QVTJ_LIBRARY_PATH);
    ASSERT_TRUE(lib.readable()) << QVTJ_LIBRARY_PATH;
    const std::set<std::string> selfBound = lib.selfBoundFunctions();
    for (const std::string &name : selfBound)
        ADD_FAILURE() << name << " is bound at run time";
}

}  // namespace
