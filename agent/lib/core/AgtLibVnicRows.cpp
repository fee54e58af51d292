/*
 * Turns one vNIC statistics record into JSON rows, either a full listing or six sums for graphs.
 * Tables pair each label with a pointer to a record member, so one loop can print any record type.
 * Every count in the record passes through count() before it bounds a loop, which keeps the walk
 * inside the fixed arrays. Names that contain indices are built once per index combination, kept
 * in the global KeptNames objects and shared by all calls; rows hold pointers to them, so they
 * must never be freed or changed.
 */
#include "AgtLibVnicRows.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "AgtLibStats.h"

namespace {

// One row's label and the member it reads. The member pointer is typed by the record, so a table
// cannot be applied to the wrong kind of record.
template <typename Record>
struct Counter {
    const char *suffix;
    uint64_t Record::*member;
};

// These labels are complete row names and are used without a prefix. As in the other tables, the
// order of entries is the order of the rows.
const Counter<vnicStatsRad> kRadRows[] = {
    {"RAD Stats - Rx frames", &vnicStatsRad::rx_frames},
    {"RAD Stats - Rx octets", &vnicStatsRad::rx_octets},
    {"RAD Stats - Rx vlan frames", &vnicStatsRad::rx_vlan_frames},
    {"RAD Stats - Rx ucast", &vnicStatsRad::rx_ucast},
    {"RAD Stats - Rx ucast_octets", &vnicStatsRad::rx_ucast_octets},
    {"RAD Stats - Rx ucast vlan", &vnicStatsRad::rx_ucast_vlan},
    {"RAD Stats - Rx mcast", &vnicStatsRad::rx_mcast},
    {"RAD Stats - Rx mcast_octets", &vnicStatsRad::rx_mcast_octets},
    {"RAD Stats - mcast vlan", &vnicStatsRad::rx_mcast_vlan},
    {"RAD Stats - Rx bcast", &vnicStatsRad::rx_bcast},
    {"RAD Stats - Rx bcast_octets", &vnicStatsRad::rx_bcast_octets},
    {"RAD Stats - Rx bcast vlan", &vnicStatsRad::rx_bcast_vlan},
    {"RAD Stats - Rx drops", &vnicStatsRad::rx_drops},
};

// Suffixes to be put after a prefix such as "Tx Function 0 - ". The kept names are indexed like
// this table, so entry i here and name i belong together.
const Counter<vnicStatsTxf> kTxfRows[] = {
    {"ucast packets", &vnicStatsTxf::ucast},      {"ucast bytes", &vnicStatsTxf::ucast_octets},
    {"ucast vlan", &vnicStatsTxf::ucast_vlan},    {"mcast packets", &vnicStatsTxf::mcast},
    {"mcast bytes", &vnicStatsTxf::mcast_octets}, {"mcast vlan", &vnicStatsTxf::mcast_vlan},
    {"bcast packets", &vnicStatsTxf::bcast},      {"bcast bytes", &vnicStatsTxf::bcast_octets},
    {"bcast vlan", &vnicStatsTxf::bcast_vlan},    {"errors", &vnicStatsTxf::errors},
    {"Filter vlan", &vnicStatsTxf::filter_vlan},  {"Filter MAC", &vnicStatsTxf::filter_mac_sa},
};

const Counter<vnicStatsRxf> kRxfRows[] = {
    {"ucast packets", &vnicStatsRxf::ucast},      {"ucast bytes", &vnicStatsRxf::ucast_octets},
    {"ucast vlan", &vnicStatsRxf::ucast_vlan},    {"mcast packets", &vnicStatsRxf::mcast},
    {"mcast bytes", &vnicStatsRxf::mcast_octets}, {"mcast vlan", &vnicStatsRxf::mcast_vlan},
    {"bcast packets", &vnicStatsRxf::bcast},      {"bcast bytes", &vnicStatsRxf::bcast_octets},
    {"bcast vlan", &vnicStatsRxf::bcast_vlan},    {"frame drops", &vnicStatsRxf::frame_drops},
};

const Counter<vnicStatsTxq> kTxqRows[] = {
    {"Tx stops", &vnicStatsTxq::tx_stop},
    {"Tx resumes", &vnicStatsTxq::tx_resume},
    {"lso4 packets", &vnicStatsTxq::lso4},
    {"lso6 packets", &vnicStatsTxq::lso6},
    {"lso packets", &vnicStatsTxq::lso_errors},
    {"Tx bytes", &vnicStatsTxq::tx_bytes},
    {"Tx packets", &vnicStatsTxq::tx_packets},
    {"ip4 cso packets", &vnicStatsTxq::ip_cso},
    {"tcp cso packets", &vnicStatsTxq::tcp_cso},
    {"udp cso packets", &vnicStatsTxq::udp_cso},
    {"out of wi", &vnicStatsTxq::out_of_wi},
    {"DMA map errors", &vnicStatsTxq::dma_map_errors},
    {"producer index", &vnicStatsTxq::prod_idx},
    {"consumer index", &vnicStatsTxq::cons_idx},
    {"Unmapped producer index", &vnicStatsTxq::unmap_prod_idx},
    {"Unmapped consumer index", &vnicStatsTxq::unmap_cons_idx},
    {"HW consumer index ", &vnicStatsTxq::hw_cons_idx},
};

const Counter<vnicStatsRxp> kRxpRows[] = {
    {"tcq producer index", &vnicStatsRxp::cq_prod_idx},
    {"tcq hw index", &vnicStatsRxp::cq_hw_idx},
};

const Counter<vnicStatsRxq> kRxqRows[] = {
    {"Rx cleanups", &vnicStatsRxq::rx_cleanup},
    {"Rx posts", &vnicStatsRxq::rx_post},
    {"Rx schedules", &vnicStatsRxq::rx_schedule},
    {"Rx low buf count", &vnicStatsRxq::low_buf},
    {"Rx alloc failures", &vnicStatsRxq::buf_alloc_fail},
    {"Rx bytes", &vnicStatsRxq::rx_bytes},
    {"Rx packets", &vnicStatsRxq::rx_packets},
    {"Rx mac errors", &vnicStatsRxq::rx_mac_err},
    {"Rx checksum errors", &vnicStatsRxq::rx_csum_err},
    {"Rx lro", &vnicStatsRxq::lro},
    {"Rx lro flush", &vnicStatsRxq::lro_flush},
    {"producer index", &vnicStatsRxq::prod_idx},
    {"consumer index", &vnicStatsRxq::cons_idx},
};

// These must match the array sizes in vnicStats. The txq and rxp figures are totals over all
// functions, while the rxq figure is per path. They also serve as strides when a slot number is
// computed from several indices.
constexpr int kTxfRoom = 8, kTxqRoom = 8, kRxfRoom = 16, kRxpRoom = 16, kRxqRoom = 2;

// Row names are a prefix ("Tx Function 0 - ") and a counter's suffix. They
// depend on the indices alone, so the names of each prefix are made once, on
// first use, and kept for the process: a row then points at its name.
template <size_t Prefixes>
class KeptNames {
public:
    // The names of prefix number `slot`: `fmt` formatted with a, b and c,
    // then the suffix of one counter of `rows`, cut to 127 bytes.
    template <typename Record, size_t N>
    const std::vector<std::string> &at(size_t slot, const Counter<Record> (&rows)[N],
                                       const char *fmt, int a, int b = 0, int c = 0)
    {
        // The slot is not checked in release builds; callers keep it in range by limiting each
        // index with count() first.
        assert(slot < Prefixes);
        // The acquire load pairs with the release store below: a thread that sees the pointer also
        // sees the finished strings, and once a slot is filled no lock is taken.
        const std::vector<std::string> *names = slots_[slot].load(std::memory_order_acquire);
        if (names != nullptr)
            return *names;
        std::lock_guard<std::mutex> lock(mutex_);
        // Another thread may have filled the slot while this one waited for the mutex, so it is
        // read again. Relaxed order is enough because the mutex already orders the two threads.
        names = slots_[slot].load(std::memory_order_relaxed);
        if (names == nullptr) {
            char prefix[128];
            const int n = snprintf(prefix, sizeof prefix, fmt, a, b, c);
            // snprintf returns the length the whole text would have had, which can exceed the
            // buffer, so it is cut to the 127 characters really there; an error counts as an empty
            // prefix.
            const size_t length = n < 0 ? 0 : std::min(static_cast<size_t>(n), sizeof prefix - 1);
            auto made = new std::vector<std::string>();
            for (const Counter<Record> &row : rows) {
                // The prefix "Tx Function 0 - " takes 16 bytes, which leaves 111 for the suffix.
                const size_t room = sizeof prefix - 1 - length;
                made->emplace_back(prefix, length);
                made->back().append(row.suffix, strnlen(row.suffix, room));
            }
            names = made;
            // Published only when every name is in place. The vector is not touched afterwards, so
            // the c_str() pointers taken from it stay valid.
            slots_[slot].store(names, std::memory_order_release);
        }
        return *names;
    }

private:
    // Never freed: the rows of answers being written point at them.
    std::atomic<const std::vector<std::string> *> slots_[Prefixes] = {};
    std::mutex mutex_;
};

// The name is kept by pointer, so pass only a literal or a kept name, never the text of a
// temporary string.
void addRow(Json::Value &out, int id, const char *name, uint64_t value)
{
    agtAppendStatsRow(out, id, Json::StaticString(name), agtDecimalText(value));
}

// One row per counter of `rows`, named by `names` (one name per counter).
template <typename Record, size_t N>
void addRows(Json::Value &out, const std::vector<std::string> &names, const Record &rec,
             const Counter<Record> (&rows)[N])
{
    assert(names.size() == N);
    for (size_t i = 0; i < N; ++i)
        addRow(out, 0, names[i].c_str(), rec.*rows[i].member);
}

// One slot per index combination: 8 transmit functions, 64 function and queue pairs, 16 receive
// functions, 256 function and path pairs, and 512 with the two queues of each path.
KeptNames<kTxfRoom> txfNames;
KeptNames<kTxfRoom * kTxqRoom> txqNames;
KeptNames<kRxfRoom> rxfNames;
KeptNames<kRxfRoom * kRxpRoom> rxpNames;
KeptNames<kRxfRoom * kRxpRoom * kRxqRoom> rxqNames;

// The eight priorities of one pause counter, joined by ", ".
Json::Value priorities(const uint64_t (&v)[8])
{
    // Large enough for the worst case: eight numbers of 20 digits and seven two-byte separators
    // make 174 of the 176 bytes.
    char text[8 * 22];
    char *at = text;
    for (int i = 0; i < 8; ++i) {
        if (i) {
            *at++ = ',';
            *at++ = ' ';
        }
        // to_chars writes no terminator and returns the end of what it wrote, so the JSON string
        // is made from the range between text and at.
        at = std::to_chars(at, text + sizeof text, v[i]).ptr;
    }
    return Json::Value(text, at);
}

// A driver count: its low 32 bits as a signed number, negative read as 0,
// at most `room`.
int count(uint64_t raw, int room)
{
    // With room 8, a raw 0x100000003 gives 3, 0xFFFFFFFF is read as -1 and gives 0, and 20 gives
    // 8. The memcpy carries the bits over unchanged into the signed type.
    int32_t n;
    const uint32_t low = static_cast<uint32_t>(raw);
    memcpy(&n, &low, sizeof n);
    if (n < 0)
        return 0;
    return n < room ? n : room;
}

}  // namespace

void cnaAppendVnicRows(const vnicStats &s, Json::Value &out)
{
    addRow(out, 0, "Link toggle count", s.link_toggle);
    addRow(out, 0, "CEE toggle count", s.cee_toggle);
    const vnicStatsBpc &b = s.bpc_stats;
    // The arrays are held by reference to keep their length of 8 in the type, which priorities()
    // requires.
    const std::pair<const char *, const uint64_t(&)[8]> pauses[] = {
        {"BPC stats - Tx Pause", b.tx_pause},
        {"BPC stats - Tx Zero Pause", b.tx_zero_pause},
        {"BPC stats - Tx First Pause", b.tx_first_pause},
        {"BPC stats - Rx Pause", b.rx_pause},
        {"BPC stats - Rx Zero Pause", b.rx_zero_pause},
        {"BPC stats - Rx First Pause", b.rx_first_pause},
    };
    for (const auto &pause : pauses)
        agtAppendStatsRow(out, 0, Json::StaticString(pause.first), priorities(pause.second));
    for (const Counter<vnicStatsRad> &c : kRadRows)
        addRow(out, 0, c.suffix, s.rad_stats.*c.member);

    // Queue records are packed across functions, so this index runs on while q restarts for each
    // function. If function 0 has 3 queues, queue 0 of function 1 is read from txq_stats[3], but
    // its name comes from slot 1 * 8 + 0 = 8.
    int txq = 0;  // next entry of txq_stats
    const int txf = count(s.num_txf, kTxfRoom);
    for (int f = 0; f < txf; ++f) {
        const vnicStatsTxf &fn = s.txf_stats[f];
        addRows(out, txfNames.at(f, kTxfRows, "Tx Function %d - ", f), fn, kTxfRows);
        const int queues = count(fn.num_txq, kTxqRoom);
        // Two limits apply: the function's own queue count, and the eight queue records shared by
        // all functions. When the shared ones run out, later functions still get their own rows
        // but no queue rows.
        for (int q = 0; q < queues && txq < kTxqRoom; ++q, ++txq)
            addRows(
                out,
                txqNames.at(f * kTxqRoom + q, kTxqRows, "Tx Function %d - Tx Queue %d - ", f, q),
                s.txq_stats[txq], kTxqRows);
    }

    // Paths are packed across receive functions in the same way as transmit queues, with 16
    // records in all.
    int rxp = 0;  // next entry of rxp_stats
    const int rxf = count(s.num_rxf, kRxfRoom);
    for (int f = 0; f < rxf; ++f) {
        const vnicStatsRxf &fn = s.rxf_stats[f];
        addRows(out, rxfNames.at(f, kRxfRows, "Rx Function %d - ", f), fn, kRxfRows);
        const int paths = count(fn.num_rxp, kRxpRoom);
        for (int p = 0; p < paths && rxp < kRxpRoom; ++p, ++rxp) {
            const vnicStatsRxp &path = s.rxp_stats[rxp];
            addRows(out,
                    rxpNames.at(f * kRxpRoom + p, kRxpRows, "Rx Function %d - Rx Path %d - ", f, p),
                    path, kRxpRows);
            // Receive queues lie inside their path's record, so k indexes them directly and no
            // running index is needed.
            const int queues = count(path.num_rxq, kRxqRoom);
            // The slot folds three indices into one: function 1, path 2, queue 1 gives (1 * 16 +
            // 2) * 2 + 1 = 37.
            for (int k = 0; k < queues; ++k)
                addRows(out,
                        rxqNames.at((f * kRxpRoom + p) * kRxqRoom + k, kRxqRows,
                                    "Rx Function %d - Rx Path %d - Rx Queue %d - ", f, p, k),
                        path.rxq_stats[k], kRxqRows);
        }
    }
}

// Sums over the functions only; queue and path records are not read. With no functions the six
// rows are still appended, each with the value 0.
void cnaAppendVnicGraphRows(const vnicStats &s, Json::Value &out)
{
    uint64_t txPackets = 0, txOctets = 0, txErrors = 0;
    const int txf = count(s.num_txf, kTxfRoom);
    for (int f = 0; f < txf; ++f) {
        txPackets += s.txf_stats[f].ucast;
        txOctets += s.txf_stats[f].ucast_octets;
        txErrors += s.txf_stats[f].errors;
    }
    uint64_t rxPackets = 0, rxOctets = 0, rxDrops = 0;
    const int rxf = count(s.num_rxf, kRxfRoom);
    for (int f = 0; f < rxf; ++f) {
        rxPackets += s.rxf_stats[f].ucast;
        rxOctets += s.rxf_stats[f].ucast_octets;
        rxDrops += s.rxf_stats[f].frame_drops;
    }
    // Here the ids tell the rows apart, unlike the full listing where each id is 0. The rows go
    // out as packets, octets, errors or drops, which is not ascending id order.
    addRow(out, 12006, "Txf ucast packets", txPackets);
    addRow(out, 12005, "Txf ucast octets", txOctets);
    addRow(out, 12007, "Txf errors", txErrors);
    addRow(out, 12009, "Rxf ucast packets", rxPackets);
    addRow(out, 12008, "Rxf ucast octets", rxOctets);
    addRow(out, 12010, "Rxf frame drops", rxDrops);
}
