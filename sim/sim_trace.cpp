// The simulated drivers' trace rings.
#include "sim_trace.h"

#include <cstddef>
#include <cstring>

namespace qvtsim {

namespace {

// One trace record: source line, module (bits 15-10) and file id (bits 9-0),
// a time stamp (0: no line and data), and a data word; a non-zero first data
// word marks 64-bit data.
struct TraceRecord {
    uint16_t line;
    uint16_t fileno;
    uint32_t timestamp;
    uint32_t data_hi;
    uint32_t data;
};
static_assert(sizeof(TraceRecord) == 16, "a trace record is 16 bytes");
static_assert(offsetof(TraceRecord, timestamp) == 4, "");
static_assert(offsetof(TraceRecord, data) == 12, "");

constexpr uint32_t kRingRecords = 4096;

struct TraceRing {
    uint32_t head;
    uint32_t tail;  // the record at tail is not written yet
    uint32_t ntrc;
    uint32_t stopped;
    uint32_t ticks;
    uint32_t rsvd[3];
    TraceRecord trc[kRingRecords];
};
static_assert(sizeof(TraceRing) == 65568, "a trace ring is 65568 bytes");
static_assert(offsetof(TraceRing, ticks) == 16, "");
static_assert(offsetof(TraceRing, trc) == 32, "");

// Module numbers of the sources that write into the rings.
enum Module : uint16_t {
    kFirmware = 1,
    kHal = 2,
    kFcStack = 3,
    kLinuxFcDriver = 4,
    kLinuxEthDriver = 14,
    kCommonCna = 16,
};

struct Entry {
    Module module;
    uint16_t file;
    uint16_t line;
    uint32_t data;
};

// What a freshly started port leaves in each trace: probe, IOC and port
// start-up, fabric login.
const Entry kFcDriverTrace[] = {
    {kLinuxFcDriver, 1, 512, 0x1}, {kHal, 2, 231, 0x2},
    {kHal, 3, 118, 0x0},           {kFcStack, 1, 86, 0x10},
    {kFcStack, 2, 301, 0x3},       {kFcStack, 3, 145, 0x1},
    {kLinuxFcDriver, 8, 77, 0x0},  {kLinuxFcDriver, 10, 263, 0x2285},
};
const Entry kEthDriverTrace[] = {
    {kLinuxEthDriver, 55, 398, 0x1}, {kCommonCna, 2, 154, 0x2},
    {kHal, 61, 720, 0x5dc},          {kHal, 62, 233, 0x8},
    {kCommonCna, 1, 96, 0x0},        {kCommonCna, 3, 410, 0x1},
    {kLinuxEthDriver, 59, 61, 0x0},  {kLinuxEthDriver, 60, 88, 0x0},
};
const Entry kFirmwareTrace[] = {
    {kFirmware, 1, 1204, 0x3}, {kFirmware, 4, 377, 0x2},   {kFirmware, 6, 89, 0x11},
    {kFirmware, 12, 640, 0x0}, {kFirmware, 13, 215, 0x4},  {kFirmware, 14, 52, 0x0},
    {kFirmware, 22, 833, 0x1}, {kFirmware, 37, 148, 0x20},
};

template <size_t N>
void write_records(TraceRing &ring, const Entry (&entries)[N], uint32_t first_timestamp)
{
    for (size_t i = 0; i < N; i++) {
        TraceRecord &r = ring.trc[i];
        r.line = entries[i].line;
        r.fileno = (uint16_t)(entries[i].module << 10 | entries[i].file);
        r.timestamp = first_timestamp + (uint32_t)i * 25;
        r.data = entries[i].data;
    }
    ring.tail = (uint32_t)N;
}

}  // namespace

bool trace_file_of(const std::string &leaf, TraceFile &kind)
{
    if (leaf == "drvtrc")
        kind = TraceFile::driver;
    else if (leaf == "fwtrc")
        kind = TraceFile::firmware;
    else if (leaf == "fwsave")
        kind = TraceFile::firmware_saved;
    else
        return false;
    return true;
}

std::string trace_ring(TraceFile kind, bool ethernet_driver, uint32_t ticks, bool stopped)
{
    static_assert(kRingRecords && (kRingRecords & (kRingRecords - 1)) == 0,
                  "the ring's size is a power of two");
    TraceRing ring;
    memset(&ring, 0, sizeof ring);
    ring.ntrc = kRingRecords;
    ring.ticks = ticks;
    switch (kind) {
    case TraceFile::driver:
        ring.stopped = stopped ? 1 : 0;
        if (ethernet_driver)
            write_records(ring, kEthDriverTrace, 1000);
        else
            write_records(ring, kFcDriverTrace, 1000);
        break;
    case TraceFile::firmware:
        write_records(ring, kFirmwareTrace, 4000);
        break;
    case TraceFile::firmware_saved:  // what the firmware held when it last stopped
        write_records(ring, kFirmwareTrace, 200);
        break;
    }
    return std::string(reinterpret_cast<const char *>(&ring), sizeof ring);
}

}  // namespace qvtsim
