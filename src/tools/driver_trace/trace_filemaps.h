// The nine source-name tables: each maps the file id of a trace record of
// one group of modules to the path of the source file that wrote it.
#pragma once

#include <array>
#include <cstddef>

// Root of the build tree the tables' paths name.
#define QVT_TRC_SRC "/home/qvtbld/qvt_tree/src"

namespace qvttrc {

using FileMap1024 = std::array<const char *, 1024>;
using FileMap256 = std::array<const char *, 256>;
using FileMap64 = std::array<const char *, 64>;

// One entry of a source-name table.
struct FileName {
    unsigned id;
    const char *path;
};

// Assigns `names` to their ids in `m`; ids beyond the map are skipped.
template <size_t N, size_t M>
void fill_file_map(std::array<const char *, N> &m, const FileName (&names)[M])
{
    for (const FileName &f : names)
        if (f.id < N)
            m[f.id] = f.path;
}

// Each filler assigns its table's entries; it leaves the others as they are
// (empty in a fresh table).
void fwinit(FileMap1024 &m);
void halinit(FileMap256 &m);
void fcsinit(FileMap64 &m);
void ldrvinit(FileMap256 &m);
void sdrvinit(FileMap256 &m);
void wdrvinit(FileMap256 &m);
void aeninit(FileMap64 &m);
void cnainit(FileMap64 &m);
void imdrvinit(FileMap64 &m);

// One view of a table: its entries (nullptr for an unfilled one) and its size.
struct FileMapRef {
    const char *const *entries = nullptr;
    size_t size = 0;
};

// All nine tables, filled on construction.
struct TraceFileMaps {
    FileMap1024 fwfilemap{};   // module 1: adapter firmware
    FileMap256 halfilemap{};   // modules 2, 15: hardware abstraction layer
    FileMap64 fcsfilemap{};    // module 3: FC protocol stack
    FileMap256 ldrvfilemap{};  // modules 4, 14: Linux FC and Ethernet drivers
    FileMap256 sdrvfilemap{};  // modules 5, 13: Solaris drivers
    FileMap256 wdrvfilemap{};  // modules 7, 11: Windows drivers
    FileMap64 aenfilemap{};    // module 8: event notification
    FileMap64 cnafilemap{};    // module 16: converged-adapter common modules
    FileMap64 imdrvfilemap{};  // module 17: Windows intermediate driver

    TraceFileMaps();

    // Returns the table that module selects; a ref with no entries when the
    // module's records are not printed.
    FileMapRef table_for_module(unsigned module) const;
};

}  // namespace qvttrc
