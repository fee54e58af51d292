// Port log, driver trace, firmware-state clear and adapter memory commands.
#include <stdio.h>
#include <string.h>

#include "qvtl_debug.h"
#include "../sim_commands.h"

namespace qvtsim {

namespace {

// The ring: "plog_records" events, on or off as the vHBA's plog_enabled.
uint32_t portlog(const Command &c, qvt_ioctl_debug_t &r)
{
    const FunctionView fn = c.fn();
    // The caller must offer room for one whole log, both in the data area and in its own bufsz.
    // Either one falling short gives EINVAL before anything is written.
    uint8_t *area = c.data_area(sizeof r, r.buf_ptr, sizeof(qvt_plog_t));
    if (!area || r.bufsz < sizeof(qvt_plog_t))
        return QVT_STATUS_EINVAL;
    // The log is built in a zeroed local and copied out whole, so unused records read as zero and
    // the area needs no particular alignment.
    qvt_plog_t log;
    memset(&log, 0, sizeof log);
    memcpy(log.plog_sig, "PLOG", 4);
    log.plog_enabled = fn.flag("plog_enabled") ? 1 : 0;
    log.ticks = 1000;
    // The count is capped one below the ring size, so tail stays a valid index and differs from
    // head whenever there are events. With plog_records at 3, records 0 to 2 are filled with eid 1
    // to 3, and tail is 3.
    uint32_t n = fn.uint("plog_records");
    if (n > QVT_PLOG_NUM_RECS - 1)
        n = QVT_PLOG_NUM_RECS - 1;
    log.head = 0;
    log.tail = (uint16_t)n;
    for (uint32_t i = 0; i < n; i++) {
        qvt_plog_rec_t &e = log.plog_recs[i];
        e.tv = 1700000000ull + i;
        e.port = (uint8_t)fn.port_number();
        e.mid = 1;
        e.eid = (uint8_t)(i + 1);
        e.log_type = 1;  // text
        snprintf(e.log_entry.string_log, sizeof e.log_entry.string_log, "qvtsim port event %u",
                 i + 1);
    }
    memcpy(area, &log, sizeof log);
    return QVT_STATUS_OK;
}

uint32_t portlog_clr(Command &c, qvt_ioctl_gen_t &)
{
    c.edit_fn().clear_plog();
    return QVT_STATUS_OK;
}

uint32_t portlog_ctl(Command &c, qvt_ioctl_portlogctl_t &r)
{
    c.edit_fn().set_plog_enabled(r.ctl != 0);
    return QVT_STATUS_OK;
}

template <bool kOn>
uint32_t drv_trace(Command &c, qvt_ioctl_gen_t &)
{
    c.edit_fn().set_drv_trace(kOn);
    return QVT_STATUS_OK;
}

uint32_t fw_state_clr(Command &c, qvt_ioctl_gen_t &)
{
    c.edit_fn().count_fw_state_clear();
    return QVT_STATUS_OK;
}

// Memory words carry their own address; the record comes back with the
// address after the words read.
uint32_t memread(const Command &c, qvt_ioctl_diag_kva_t &r)
{
    // The 4ull widens the product to 64 bits: 0x40000000 words give 4 GiB instead of wrapping to
    // 0.
    uint64_t len = 4ull * r.nwords;
    uint8_t *area = c.data_area(sizeof r, r.buf_ptr, (size_t)len);
    // A read of no words needs no area: the loop is skipped and the record still comes back with
    // addr moved on by offset.
    if (!area && len)
        return QVT_STATUS_EINVAL;
    uint64_t start = r.addr + r.offset;
    for (uint32_t i = 0; i < r.nwords; i++) {
        // Each word is the low 32 bits of its address XORed with the constant: address 0x1000
        // reads 0x4D001000, the next word 0x4D001004.
        uint32_t w = 0x4D000000u ^ (uint32_t)(start + 4ull * i);
        memcpy(area + 4ull * i, &w, 4);
    }
    r.addr = start + len;
    return QVT_STATUS_OK;
}

const CommandRow kRows[] = {
    row<qvt_ioctl_debug_t, portlog>(QVT_IOCMD_DEBUG_PORTLOG, kFcSide),
    row<qvt_ioctl_gen_t, portlog_clr>(QVT_IOCMD_DEBUG_PORTLOG_CLR, kFcSide),
    row<qvt_ioctl_portlogctl_t, portlog_ctl>(QVT_IOCMD_DEBUG_PORTLOG_CTL, kFcSide),
    row<qvt_ioctl_gen_t, drv_trace<true>>(QVT_IOCMD_DEBUG_START_DTRC, kNeedsFn),
    row<qvt_ioctl_gen_t, drv_trace<false>>(QVT_IOCMD_DEBUG_STOP_DTRC, kNeedsFn),
    row<qvt_ioctl_gen_t, fw_state_clr>(QVT_IOCMD_DEBUG_FW_STATE_CLR, kNeedsFn),
    row<qvt_ioctl_diag_kva_t, memread>(QVT_IOCMD_DIAG_MEMREAD, kNeedsFn),
};

}  // namespace

extern const AreaRows plog_area = {kRows, sizeof kRows / sizeof kRows[0]};

}  // namespace qvtsim
