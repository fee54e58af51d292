// Firmware logs: sections, section timestamps in both forms, corrupted
// sections on the error stream, and rings it cannot walk.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "trace_filemaps.h"
#include "trace_input.h"
#include "trace_printer.h"
#include "trace_test_bytes.h"

using namespace qvttrc_test;

namespace {

constexpr size_t kLogSize = 131072;
constexpr size_t kSection1 = 65536;
constexpr size_t kRingSize = 4128;

const std::string kDashes(80, '-');
const std::string kRingEnd = kDashes + "\n" + std::string(80, '*') + "\n" + kDashes + "\n\n";
const std::string kColumns = "head\ttail\tntrc\tstopped\tticks\t\t\n" + kDashes + "\n";
const std::string kGarbage = "looks like a garbage trace!!exiting.....\n";
const std::string kStars(29, '*');

// A section header: signature and the seven pair timestamps as stored.
void put_section(std::vector<uint8_t> &log, size_t at, uint32_t sig, std::vector<uint32_t> stamps)
{
    put_le32(log, at, sig);
    stamps.resize(7, 0xFFFFFFFF);
    for (size_t k = 0; k < 7; k++)
        put_be32(log, at + 4 + 4 * k, stamps[k]);
}

// Where ring i of a section lies when every ring before it is in use.
size_t ring_at(size_t section, unsigned i)
{
    return section + 64 + i * kRingSize;
}

class FwLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("TZ", "UTC", 1);
        log_.assign(kLogSize, 0);
    }
    std::string decode(std::string *err_text, size_t held = kLogSize)
    {
        qvttrc::MemoryTraceInput in(log_.data(), held, kLogSize);
        std::ostringstream out, err;
        EXPECT_EQ(0, qvttrc::print_trace_file(in, maps_, out, err));
        *err_text = err.str();
        return out.str();
    }
    const qvttrc::TraceFileMaps maps_;
    std::vector<uint8_t> log_;
};

TEST_F(FwLogTest, WrittenAndErasedSections)
{
    put_section(log_, 0, 0xFBFAFAFB, {1262304000, 1262304001});
    // Pair 0: one record, then a ring with nothing written.
    put_ring_header(log_, ring_at(0, 0), 0, 1, 256);
    put_record(log_, ring_at(0, 0), 0, 10, fileno_of(16, 3), 5, 7ull << 32);
    put_ring_header(log_, ring_at(0, 1), 2, 2, 256);
    // Pair 1: a ring size that is no power of two, then a head beyond the ring.
    put_ring_header(log_, ring_at(0, 2), 0, 3, 3);
    put_ring_header(log_, ring_at(0, 3), 256, 0, 256);
    // Firmware rings are stored in the other byte order.
    swap_words(log_, ring_at(0, 0), 4 * kRingSize);
    put_section(log_, kSection1, 0xFFFFFFFF, {});

    std::string err;
    EXPECT_EQ("Timestamp in seconds 1262304000\n" + kColumns +
                  "0    \t1    \t100  \t0    \t0    \t\n\n"
                  "/home/qvtbld/qvt_tree/src/cna/cna_cee.c: 10:\t ts 5, \tdata 0x00000007/7\n" +
                  kRingEnd +  //
                  "Timestamp in seconds 1262304000\n" + kColumns +
                  "2    \t2    \t100  \t0    \t0    \t\n\n" + kRingEnd +  //
                  "Fri Jan  1 00:00:01 2010\n\n" + kColumns +
                  "0    \t3    \t3    \t0    \t0    \t\n\n" + kGarbage + kRingEnd +  //
                  "Fri Jan  1 00:00:01 2010\n\n" + kColumns +
                  "100  \t0    \t100  \t0    \t0    \t\n\n" + kGarbage + kRingEnd,
              decode(&err));
    EXPECT_EQ("", err);
}

TEST_F(FwLogTest, BadSignatureReportsSectionAndGoesOn)
{
    put_section(log_, 0, 0x12345678, {});
    put_section(log_, kSection1, 0xFBFAFAFB, {0});
    std::string err;
    std::string ring_zero = kColumns + "0    \t0    \t0    \t0    \t0    \t\n\n" + kRingEnd;
    EXPECT_EQ("Timestamp in seconds 0\n" + ring_zero + "Timestamp in seconds 0\n" + ring_zero,
              decode(&err));
    EXPECT_EQ(kStars + "\nFW log section 0 is corrupted\n" + kStars + "\n", err);
}

TEST_F(FwLogTest, RingCutShortReportsBothSections)
{
    put_section(log_, 0, 0xFBFAFAFB, {0});
    std::string err;
    EXPECT_EQ("Timestamp in seconds 0\n", decode(&err, 100));
    EXPECT_EQ(kStars + "\nFW log section 0 is corrupted\n" + kStars + "\n" +  //
                  kStars + "\nFW log section 1 is corrupted\n" + kStars + "\n",
              err);
}

TEST_F(FwLogTest, OnlyExactSizeIsAFirmwareLog)
{
    put_section(log_, 0, 0xFBFAFAFB, {0});
    for (size_t size : {kLogSize - 1, kLogSize + 1}) {
        qvttrc::MemoryTraceInput in(log_.data(), log_.size(), size);
        std::ostringstream out, err;
        qvttrc::print_trace_file(in, maps_, out, err);
        // Read as a dump, the signature word is a head far out of range.
        EXPECT_EQ(0u, out.str().find(kColumns + "fbfafafb\t"));
    }
}

}  // namespace
