#include "trace_printer.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "trace_byteorder.h"
#include "trace_record.h"

namespace qvttrc {

namespace {

constexpr const char kGarbageLine[] = "looks like a garbage trace!!exiting.....\n";
// Section timestamps up to this one (2010-01-01 00:00:00 UTC) print as plain seconds.
constexpr uint32_t kLastPlainTimestamp = 1262304000u;

// The 32-bit view's data word is the second of the two data words.
constexpr size_t kDataWordOffset = offsetof(qvt_trc_s, data) + sizeof(uint32_t);

// Writes printf-formatted text to out.
__attribute__((format(printf, 2, 3))) void emit(std::ostream &out, const char *fmt, ...)
{
    char small[256];
    va_list ap;
    va_start(ap, fmt);
    va_list again;
    va_copy(again, ap);
    int n = std::vsnprintf(small, sizeof small, fmt, ap);
    va_end(ap);
    if (n >= 0 && static_cast<size_t>(n) < sizeof small) {
        out.write(small, n);
    } else if (n > 0) {
        std::vector<char> big(static_cast<size_t>(n) + 1);
        std::vsnprintf(big.data(), big.size(), fmt, again);
        out.write(big.data(), n);
    }
    va_end(again);
}

void rule(std::ostream &out, char c, size_t width)
{
    out << std::string(width, c) << '\n';
}

// A walk needs a ring size that is a power of two within the ring's room.
bool ring_size_walkable(uint32_t ntrc, uint32_t capacity)
{
    return ntrc != 0 && (ntrc & (ntrc - 1)) == 0 && ntrc <= capacity;
}

// Prints one record, or nothing when its module has no table.
void print_record(const uint8_t *rec, const TraceFileMaps &maps, std::ostream &out)
{
    uint16_t line = load_le16(rec + offsetof(qvt_trc_s, line));
    uint16_t fileno = load_le16(rec + offsetof(qvt_trc_s, fileno));
    unsigned module = fileno >> 10;
    unsigned file = fileno & 0x3FFu;
    FileMapRef table = maps.table_for_module(module);
    if (table.entries == nullptr)
        return;

    if (file < table.size && table.entries[file] != nullptr)
        emit(out, "%s: ", table.entries[file]);
    else
        emit(out, "File not found (0x%x): ", file);

    uint32_t timestamp = load_le32(rec + offsetof(qvt_trc_s, timestamp));
    if (timestamp == 0) {
        out << '\n';
        return;
    }
    emit(out, "%-u:\t ", static_cast<unsigned>(line));
    emit(out, "ts %-u, ", timestamp);

    const uint8_t *data = rec + offsetof(qvt_trc_s, data);
    if (load_le32(data) != 0) {
        unsigned long long wide = load_le64(data);
        emit(out, "\tdata 0x%016llx/%-llu\n", wide, wide);
    } else {
        uint32_t word = load_le32(rec + kDataWordOffset);
        emit(out, "\tdata 0x%08x/%-u\n", word, word);
    }
}

// Prints a section timestamp: plain seconds up to 2010, else as ctime text.
void print_section_timestamp(uint32_t t, std::ostream &out)
{
    if (t <= kLastPlainTimestamp) {
        emit(out, "Timestamp in seconds %d\n", static_cast<int>(t));
        return;
    }
    char text[64];
    time_t when = static_cast<time_t>(t);
    if (ctime_r(&when, text) == nullptr)
        text[0] = '\0';
    emit(out, "%s\n", text);
}

}  // namespace

int print_traces(const uint8_t *ring, uint32_t capacity, const TraceFileMaps &maps,
                 std::ostream &out)
{
    uint32_t head = load_le32(ring + offsetof(qvt_trc_mod_t, head));
    uint32_t tail = load_le32(ring + offsetof(qvt_trc_mod_t, tail));
    uint32_t ntrc = load_le32(ring + offsetof(qvt_trc_mod_t, ntrc));
    uint32_t stopped = load_le32(ring + offsetof(qvt_trc_mod_t, stopped));
    uint32_t ticks = load_le32(ring + offsetof(qvt_trc_mod_t, ticks));

    out << "head\ttail\tntrc\tstopped\tticks\t\t\n";
    rule(out, '-', 80);
    emit(out, "%-5x\t%-5x\t%-5x\t%-5x\t%-5x\t", head, tail, ntrc, stopped, ticks);
    out << "\n\n";

    if (head >= capacity || tail >= capacity) {
        out << kGarbageLine;
        return 0;
    }
    if (head == tail)
        return 0;  // nothing written since the ring was set up
    // The walk divides by ntrc and masks with ntrc - 1: only a power of two
    // inside the ring, with tail below it, keeps it inside the ring and finite.
    if (!ring_size_walkable(ntrc, capacity) || tail >= ntrc) {
        out << kGarbageLine;
        return 0;
    }

    // A full ring (tail just before head) and a ring that never wrapped (head
    // 0) start at head; otherwise the oldest record is the one after tail.
    uint32_t s = head;
    if ((tail - head) % QVT_TRC_MAX != QVT_TRC_MAX - 1 && head != 0)
        s = (tail + 1) % ntrc;
    const uint8_t *records = ring + QVT_TRC_HDR_SIZE;
    while (s != tail) {
        print_record(records + static_cast<size_t>(s) * sizeof(qvt_trc_s), maps, out);
        s = (s + 1) & (ntrc - 1);
    }
    return 0;
}

int print_fw_log_traces(TraceInput &in, uint64_t section_offset, const TraceFileMaps &maps,
                        std::ostream &out)
{
    uint8_t header[sizeof(fw_log_t)];
    if (in.read_at(section_offset, header, sizeof header) != sizeof header)
        return -1;
    uint32_t sig = load_le32(header + offsetof(fw_log_t, sig));
    if (sig != FW_LOG_SIG_WRITTEN && sig != FW_LOG_SIG_ERASED)
        return -1;

    tzset();  // timestamps print in the local time zone of the moment
    std::vector<uint8_t> ring(QVT_FWTRC_RING_SIZE);
    // Rings follow the header back to back; a pair not in use takes no room.
    uint64_t pos = section_offset + sizeof header;
    for (uint32_t i = 0; i < FW_LOG_RINGS; i++) {
        const uint8_t *stamp = header + offsetof(fw_log_t, timestamp) + (i / 2) * sizeof(uint32_t);
        if (load_le32(stamp) == FW_LOG_PAIR_UNUSED)
            continue;
        print_section_timestamp(load_be32(stamp), out);

        std::fill(ring.begin(), ring.end(), 0);
        size_t got = in.read_at(pos, ring.data(), ring.size());
        if (got != ring.size())
            return -1;
        pos += got;
        swap(ring.data(), ring.size());
        print_traces(ring.data(), QVT_FWTRC_MAX, maps, out);

        rule(out, '-', 80);
        rule(out, '*', 80);
        rule(out, '-', 80);
        out << '\n';
    }
    return 0;
}

int print_trace_file(TraceInput &in, const TraceFileMaps &maps, std::ostream &out,
                     std::ostream &err)
{
    // Only the low 32 bits of the size choose the format.
    uint32_t size = static_cast<uint32_t>(in.size());

    if (size == FW_LOG_FILE_SIZE) {
        const uint64_t sections[] = {0, FW_LOG_SECTION1_OFFSET};
        for (unsigned n = 0; n < 2; n++) {
            if (print_fw_log_traces(in, sections[n], maps, out) == -1) {
                out.flush();  // keep the report after what was printed before it
                rule(err, '*', 29);
                emit(err, "FW log section %u is corrupted\n", n);
                rule(err, '*', 29);
                err.flush();
            }
        }
        return 0;
    }

    std::vector<uint8_t> ring(QVT_TRC_DUMP_SIZE, 0);
    size_t want = size < QVT_TRC_DUMP_SIZE ? size : QVT_TRC_DUMP_SIZE;
    in.read_at(0, ring.data(), want);  // a short read leaves the rest zero
    uint32_t head = load_le32(ring.data() + offsetof(qvt_trc_mod_t, head));
    uint32_t tail = load_le32(ring.data() + offsetof(qvt_trc_mod_t, tail));
    if (head > QVT_TRC_MAX - 1 || tail > QVT_TRC_MAX - 1)
        swap(ring.data(), want);
    return print_traces(ring.data(), QVT_TRC_MAX, maps, out);
}

}  // namespace qvttrc
