// Feeds arbitrary bytes to the decoder as a trace dump or as a firmware log.
// The first byte picks the reading: bit 0 presents the rest as a 131072-byte
// firmware log (held bytes may be fewer, so reads come up short), bit 1 as a
// dump claiming a size beyond the bytes held.
#include <cstddef>
#include <cstdint>
#include <sstream>

#include "trace_filemaps.h"
#include "trace_input.h"
#include "trace_printer.h"

namespace {
const qvttrc::TraceFileMaps maps;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    uint8_t mode = data[0];
    const uint8_t *bytes = data + 1;
    size_t len = size - 1;
    uint64_t reported = len;
    if (mode & 1)
        reported = 131072;
    else if (mode & 2)
        reported = len + 65568;
    qvttrc::MemoryTraceInput in(bytes, len, reported);
    std::ostringstream out, err;
    qvttrc::print_trace_file(in, maps, out, err);
    return 0;
}
