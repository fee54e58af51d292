// Trace dumps: record lines, byte-order detection, the ring walk and its
// refusal of rings it cannot walk.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "trace_filemaps.h"
#include "trace_input.h"
#include "trace_printer.h"
#include "trace_test_bytes.h"

using namespace qvttrc_test;

namespace {

// Builds dumps byte by byte in memory and compares the decoder's text with what is expected.
// decode() takes a whole dump through print_trace_file, which covers the header, the byte order
// and the wording of records. walk() calls print_traces on a bare ring instead, so that the ring's
// capacity can be chosen, and reduces the text to line numbers that show which slots were printed
// and in what order.
const std::string kDashes(80, '-');
const std::string kGarbage = "looks like a garbage trace!!exiting.....\n";

class TraceDumpTest : public ::testing::Test {
protected:
    // The status must be 0 for every dump, a garbage one included; a refusal shows in the text
    // alone.
    std::string decode(const std::vector<uint8_t> &bytes, std::string *err_text = nullptr)
    {
        qvttrc::MemoryTraceInput in(bytes.data(), bytes.size());
        std::ostringstream out, err;
        EXPECT_EQ(0, qvttrc::print_trace_file(in, maps_, out, err));
        if (err_text)
            *err_text = err.str();
        return out.str();
    }
    const qvttrc::TraceFileMaps maps_;
};

// The 64-byte dump: header and two records, the second with a 64-bit data word.
std::vector<uint8_t> two_record_dump()
{
    std::vector<uint8_t> b(64);
    put_ring_header(b, 0, 0, 2, 4096, 1, 0x2a);
    // The low data word is zero, so only the high word is printed, as 0xdeadbeef. The next
    // record's low word is 2, so all 64 bits are printed: 0x0000000100000002, or 4294967298.
    put_record(b, 0, 0, 123, fileno_of(4, 7), 1000, 0xdeadbeefull << 32);
    put_record(b, 0, 1, 77, fileno_of(1, 5), 42, 0x0000000100000002ull);
    return b;
}

const std::string kTwoRecordText =
    "head\ttail\tntrc\tstopped\tticks\t\t\n" + kDashes + "\n" +
    "0    \t2    \t1000 \t1    \t2a   \t\n\n"
    "/home/qvtbld/qvt_tree/src/drv/linux/fc/qvtd_ioctl.c: 123:\t ts 1000, \tdata "
    "0xdeadbeef/3735928559\n"
    "/home/qvtbld/qvt_tree/src/fw/ioc/ioc_hbfail.c: 77:\t ts 42, \tdata "
    "0x0000000100000002/4294967298\n";

TEST_F(TraceDumpTest, PrintsRecordsOfALittleEndianDump)
{
    std::string err;
    EXPECT_EQ(kTwoRecordText, decode(two_record_dump(), &err));
    EXPECT_EQ("", err);
}

TEST_F(TraceDumpTest, SwapsADumpWrittenInTheOtherByteOrder)
{
    std::vector<uint8_t> b = two_record_dump();
    // Whole 32-bit words are reversed, so a record's 16-bit line and fileno also trade places, and
    // the decoder has to undo that too.
    swap_words(b, 0, b.size());
    EXPECT_EQ(kTwoRecordText, decode(b));
}

TEST_F(TraceDumpTest, EmptyFilePrintsTheHeaderOnly)
{
    EXPECT_EQ("head\ttail\tntrc\tstopped\tticks\t\t\n" + kDashes + "\n" +
                  "0    \t0    \t0    \t0    \t0    \t\n\n",
              decode({}));
}

TEST_F(TraceDumpTest, HeadOutOfRangeInBothOrdersPrintsSwappedHeaderAndGarbage)
{
    std::vector<uint8_t> b(64);
    // This head is too large either way: 0x00100010 as stored and 0x10001000 swapped, both beyond
    // 4096 slots. The expected header shows the swapped values, so tail 1 reads 1000000.
    put_ring_header(b, 0, 0x00100010, 1, 4096);
    EXPECT_EQ("head\ttail\tntrc\tstopped\tticks\t\t\n" + kDashes + "\n" +
                  "10001000\t1000000\t100000\t0    \t0    \t\n\n" + kGarbage,
              decode(b));
}

TEST_F(TraceDumpTest, RecordLinesByModuleAndFile)
{
    const std::string hal = "/home/qvtbld/qvt_tree/src/hal/hal_core.c: ";
    struct Case {
        uint16_t fileno;
        uint32_t timestamp;
        std::string line;
    } cases[] = {
        {fileno_of(6, 1), 9, ""},  // module without a table
        {fileno_of(63, 1), 9, ""},
        {fileno_of(3, 200), 9, "File not found (0xc8): 5:\t ts 9, \tdata 0x00000007/7\n"},
        {fileno_of(1, 9), 9, "File not found (0x9): 5:\t ts 9, \tdata 0x00000007/7\n"},
        {fileno_of(2, 1), 0, hal + "\n"},  // no line and data
        {fileno_of(15, 1), 9, hal + "5:\t ts 9, \tdata 0x00000007/7\n"},
    };
    for (const Case &c : cases) {
        std::vector<uint8_t> b(48);
        put_ring_header(b, 0, 0, 1, 4096);
        put_record(b, 0, 0, 5, c.fileno, c.timestamp, 7ull << 32);
        std::string text = decode(b);
        // The header ends with the first blank line; what follows is the record text, empty for a
        // module without a table.
        std::string records = text.substr(text.find("\n\n") + 2);
        EXPECT_EQ(c.line, records) << "fileno 0x" << std::hex << c.fileno;
    }
}

// Counts the bytes asked for beyond a limit.
class CountingInput : public qvttrc::TraceInput {
public:
    explicit CountingInput(uint64_t size) : size_(size) {}
    uint64_t size() override { return size_; }
    size_t read_at(uint64_t offset, uint8_t *buf, size_t len) override
    {
        if (offset + len > furthest)
            furthest = offset + len;
        // Always fills the whole request, so a short read never stops the decoder early and
        // furthest shows its own limit.
        std::fill(buf, buf + len, 0);
        return len;
    }
    uint64_t furthest = 0;

private:
    uint64_t size_;
};

TEST_F(TraceDumpTest, ReadsNoMoreThanOneRingOfALargeFile)
{
    CountingInput in(64ull << 20);
    std::ostringstream out, err;
    qvttrc::print_trace_file(in, maps_, out, err);
    // One full ring: a 32-byte header and 4096 records of 16 bytes, 32 + 65536 = 65568.
    EXPECT_EQ(65568u, in.furthest);
}

// Walks one ring whose record i has line i; returns the lines printed, or
// {-1} when the garbage line came instead.
std::vector<int> walk(const qvttrc::TraceFileMaps &maps, uint32_t capacity, uint32_t head,
                      uint32_t tail, uint32_t ntrc)
{
    std::vector<uint8_t> ring(32 + capacity * 16);
    put_ring_header(ring, 0, head, tail, ntrc);
    // Fills every slot, so a wrongly visited one shows up in the result. The file must have a name
    // in the tables and the timestamp must not be zero, or the line number parsed below would not
    // be printed.
    for (uint32_t i = 0; i < capacity; i++)
        put_record(ring, 0, i, i, fileno_of(3, 1), 1, 0);
    std::ostringstream out;
    qvttrc::print_traces(ring.data(), capacity, maps, out);
    std::istringstream text(out.str());
    std::string line;
    // Skips the titles, the dashes, the header values and the blank line.
    for (int skip = 0; skip < 4; skip++)
        std::getline(text, line);
    std::vector<int> printed;
    while (std::getline(text, line)) {
        if (line + "\n" == kGarbage)
            return {-1};
        // The first colon and blank end the path; stoi then stops at the colon after the line
        // number.
        size_t colon = line.find(": ");
        printed.push_back(std::stoi(line.substr(colon + 2)));
    }
    return printed;
}

std::vector<int> range(int from, int to)
{  // [from, to]
    std::vector<int> r;
    for (int i = from; i <= to; i++)
        r.push_back(i);
    return r;
}

std::vector<int> operator+(std::vector<int> a, const std::vector<int> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(TraceDumpTest, RingWalk)
{
    const std::vector<int> garbage = {-1};
    // With head 0 the walk runs from slot 0 up to tail, which is left out. With any other head it
    // starts just after tail and wraps at ntrc: tail 3 of 16 gives 4 to 15, then 0 to 2, even
    // though head is 100. Equal head and tail print nothing, and that holds even when ntrc is 0,
    // which is otherwise garbage.
    struct Case {
        const char *what;
        uint32_t capacity, head, tail, ntrc;
        std::vector<int> printed;
    } cases[] = {
        {"never wrapped", 4096, 0, 5, 4096, range(0, 4)},
        {"full", 4096, 10, 9, 4096, range(10, 4095) + range(0, 8)},
        {"wrapped", 4096, 5, 3, 4096, range(4, 4095) + range(0, 2)},
        {"firmware ring", 256, 5, 255, 256, range(0, 254)},
        {"small ring in a large one", 4096, 0, 3, 8, range(0, 2)},
        {"head beyond ntrc", 4096, 100, 3, 16, range(4, 15) + range(0, 2)},
        {"head equal to tail", 4096, 7, 7, 4096, {}},
        {"head equal to tail, no size", 4096, 7, 7, 0, {}},
        {"size zero", 4096, 0, 5, 0, garbage},
        {"size zero, wrapped", 4096, 5, 3, 0, garbage},
        {"size not a power of two", 4096, 1, 5, 6, garbage},
        {"size beyond the ring", 256, 0, 5, 512, garbage},
        {"tail beyond size", 4096, 0, 20, 16, garbage},
        {"head beyond the ring", 4096, 4096, 0, 4096, garbage},
        {"tail beyond the ring", 256, 0, 256, 256, garbage},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.printed, walk(maps_, c.capacity, c.head, c.tail, c.ntrc)) << c.what;
}

}  // namespace
