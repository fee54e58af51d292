// Binary layouts of the drivers' and the firmware's trace rings and of the
// firmware log. Fields are little-endian once a ring has been put into host
// order (see trace_byteorder.h); the firmware log's section timestamps stay
// big-endian.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qvttrc {

// One trace record.
struct qvt_trc_s {
    uint16_t line;       // source line
    uint16_t fileno;     // module number in bits 15-10, file id in bits 9-0
    uint32_t timestamp;  // 0 marks a record without line and data
    union {
        struct {
            uint32_t rsvd;  // non-zero: the record carries the 64-bit view
            uint32_t u32;
        } u32;
        uint64_t u64;
    } data;
};
static_assert(sizeof(qvt_trc_s) == 16, "trace record is 16 bytes");
static_assert(offsetof(qvt_trc_s, fileno) == 2, "fileno offset");
static_assert(offsetof(qvt_trc_s, timestamp) == 4, "timestamp offset");
static_assert(offsetof(qvt_trc_s, data) == 8, "data offset");
static_assert(offsetof(qvt_trc_s, data) + sizeof(uint32_t) == 12, "32-bit data word offset");

// Records in the ring of a trace dump, and in one ring of a firmware log.
constexpr uint32_t QVT_TRC_MAX = 4096;
constexpr uint32_t QVT_FWTRC_MAX = 256;

// One trace ring as the drivers' debug files deliver it.
struct qvt_trc_mod_s {
    uint32_t head;  // index where printing normally starts
    uint32_t tail;  // index where printing stops (not printed)
    uint32_t ntrc;  // records in the ring, a power of two
    uint32_t stopped;
    uint32_t ticks;
    uint32_t rsvd[3];
    qvt_trc_s trc[QVT_TRC_MAX];
};
typedef qvt_trc_mod_s qvt_trc_mod_t;
static_assert(sizeof(qvt_trc_mod_t) == 65568, "trace dump is 65568 bytes");
static_assert(offsetof(qvt_trc_mod_t, tail) == 4, "tail offset");
static_assert(offsetof(qvt_trc_mod_t, ntrc) == 8, "ntrc offset");
static_assert(offsetof(qvt_trc_mod_t, stopped) == 12, "stopped offset");
static_assert(offsetof(qvt_trc_mod_t, ticks) == 16, "ticks offset");
static_assert(offsetof(qvt_trc_mod_t, trc) == 32, "records follow a 32-byte header");

constexpr size_t QVT_TRC_HDR_SIZE = offsetof(qvt_trc_mod_t, trc);
constexpr size_t QVT_TRC_DUMP_SIZE = sizeof(qvt_trc_mod_t);
// A firmware-log ring: the same header followed by 256 records.
constexpr size_t QVT_FWTRC_RING_SIZE = QVT_TRC_HDR_SIZE + QVT_FWTRC_MAX * sizeof(qvt_trc_s);
static_assert(QVT_FWTRC_RING_SIZE == 4128, "firmware-log ring is 4128 bytes");

// Header of one firmware-log section.
constexpr uint32_t FW_LOG_PAIRS = 7;  // rings 2k and 2k+1 share timestamp[k]
struct fw_log_t {
    uint32_t sig;
    uint32_t timestamp[FW_LOG_PAIRS];  // big-endian seconds since 1970; all ones: pair not in use
    uint32_t rsvd[8];
};
static_assert(sizeof(fw_log_t) == 64, "firmware-log section header is 64 bytes");
static_assert(offsetof(fw_log_t, timestamp) == 4, "section timestamps offset");

constexpr uint32_t FW_LOG_SIG_WRITTEN = 0xFBFAFAFBu;  // reads the same in either byte order
constexpr uint32_t FW_LOG_SIG_ERASED = 0xFFFFFFFFu;
constexpr uint32_t FW_LOG_PAIR_UNUSED = 0xFFFFFFFFu;
constexpr uint32_t FW_LOG_RINGS = 2 * FW_LOG_PAIRS;

// A firmware log is exactly this long, its second section at half of it.
constexpr uint32_t FW_LOG_FILE_SIZE = 0x20000;
constexpr uint32_t FW_LOG_SECTION1_OFFSET = 0x10000;
static_assert(sizeof(fw_log_t) + FW_LOG_RINGS * QVT_FWTRC_RING_SIZE <= FW_LOG_SECTION1_OFFSET,
              "a full section fits in half the firmware log");

}  // namespace qvttrc
