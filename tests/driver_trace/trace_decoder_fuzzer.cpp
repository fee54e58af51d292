// Trace files as qvttrc reads them: the program's own main over a file of the
// input's bytes (through the file reader), and the decoder over the same
// bytes held in memory.
//
// The first byte picks the reading. Bit 7 clear: a file, whose size bits 0-1
// choose: as written, stretched to 131072 bytes (a firmware log, zeros past
// the bytes), to 4 GiB + 131072 (the low 32 bits of the size decide), or to
// the bytes plus 65568. Bit 7 set: memory, presented (bits 0-1) as written,
// as a 131072-byte firmware log or as a dump larger than the bytes held, so
// that reads come up short. Bit 6 also runs main's other paths: no or too
// many arguments, a name asking for help, a missing file, a folder.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "../common/FuzzScratch.h"
#include "trace_filemaps.h"
#include "trace_input.h"
#include "trace_printer.h"

// trace_main.cpp, built into this program with its main renamed.
int qvttrc_main(int argc, char **argv);

namespace {

const qvttrc::TraceFileMaps maps;
std::string g_dir;   // scratch folder of the trace files
std::string g_file;  // the trace file main reads

int runMain(std::initializer_list<std::string> args)
{
    std::vector<std::string> copies(args);
    std::vector<char *> argv;
    for (std::string &a : copies)
        argv.push_back(&a[0]);
    argv.push_back(nullptr);
    return qvttrc_main((int)copies.size(), argv.data());
}

void writeTraceFile(const uint8_t *bytes, size_t len, uint64_t size)
{
    int fd = open(g_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0 || write(fd, bytes, len) != (ssize_t)len)
        abort();
    if (size != len && ftruncate(fd, (off_t)size) != 0)
        abort();
    close(fd);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    g_dir = qvttest::fuzzScratchDir("qvttrc-fuzz-");
    g_file = g_dir + "/trace.bin";
    // main prints the trace on standard output; nobody reads it here.
    qvttest::dropStandardOutput();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t mode = data[0];
    const uint8_t *bytes = data + 1;
    const size_t len = size - 1;

    if (mode & 0x80) {
        const uint64_t reported[] = {len, 131072, len + 65568, len + 65568};
        qvttrc::MemoryTraceInput in(bytes, len, reported[mode & 3]);
        std::ostringstream out, err;
        qvttrc::print_trace_file(in, maps, out, err);
    } else {
        const uint64_t sizes[] = {len, len > 131072 ? len : 131072, (1ull << 32) + 131072,
                                  len + 65568};
        writeTraceFile(bytes, len, sizes[mode & 3]);
        if (runMain({"qvttrc", g_file}) != 0)
            abort();  // a readable file always prints
    }
    if (mode & 0x40) {
        runMain({"qvttrc"});
        runMain({"qvttrc", g_file, "extra"});
        runMain({"qvttrc", g_dir + "/help"});
        runMain({"qvttrc", g_dir + "/missing"});
        runMain({"qvttrc", g_dir});
    }
    return 0;
}
