// Firmware self tests: memory, port and Ethernet loopbacks, firmware ping,
// request/response queues, the LED and the loopback status.
#include "qvt_defs.h"
#include "qvt_diag_records.h"
#include "../sim_commands.h"

namespace qvtsim {

namespace {

// Adapter memory is tested only with the IOC disabled; a function may be
// set to find a bad word ("memtest_fail").
uint32_t memtest(const Command &c, qvt_ioctl_diag_memtest_t &r)
{
    if (c.fn().uint("state") != QVT_IOC_DISABLED)
        return QVT_STATUS_ADAPTER_ENABLED;
    qvt_diag_memtest_result_t &m = r.result;
    m = {};
    m.algo = 1;
    if (c.fn().flag("memtest_fail")) {
        m.status = 1;
        m.addr = 0x00200040;
        m.exp = r.pat;
        m.act = r.pat ^ 0x00000100u;
        m.err_status = 0x1;
        m.err_addr = 0x00200040;
    }
    return QVT_STATUS_OK;
}

// Every frame sent comes back.
void looped(qvt_diag_loopback_result_t &res, uint32_t frames)
{
    res = {};
    res.numtxmfrm = frames;
    res.numrcvfrm = frames;
}

bool port_enabled(const Command &c)
{
    return c.fn().port().state() != QVT_PORT_ST_DISABLED;
}

// The port loopback carries its count big-endian.
uint32_t loopback(const Command &c, qvt_ioctl_diag_loopback_t &r)
{
    if (port_enabled(c))
        return QVT_STATUS_PORT_NOT_DISABLED;
    looped(r.result, __builtin_bswap32(r.lpcnt));
    return QVT_STATUS_OK;
}

uint32_t ll_loopback(const Command &c, qvt_ioctl_diag_ll_loopback_t &r)
{
    if (port_enabled(c))
        return QVT_STATUS_PORT_NOT_DISABLED;
    looped(r.result, r.lpcnt);
    return QVT_STATUS_OK;
}

// The pattern comes back from the firmware.
uint32_t fwping(const Command &, qvt_ioctl_diag_fwping_t &r)
{
    r.result = {};
    r.result.data = r.pattern;
    return QVT_STATUS_OK;
}

// Every element of the queue went round.
uint32_t queuetest(const Command &, qvt_ioctl_diag_qtest_t &r)
{
    r.result = {};
    r.result.count = 256;
    r.result.queue = (uint8_t)r.queue;
    return QVT_STATUS_OK;
}

uint32_t led_test(const Command &, qvt_ioctl_diag_led_t &)
{
    return QVT_STATUS_OK;
}

uint32_t lb_status(const Command &, qvt_ioctl_gen_t &)
{
    return QVT_STATUS_OK;
}

const CommandRow kRows[] = {
    row<qvt_ioctl_diag_memtest_t, memtest>(QVT_IOCMD_DIAG_MEMTEST, kNeedsFn | kForcible),
    row<qvt_ioctl_diag_loopback_t, loopback>(QVT_IOCMD_DIAG_LOOPBACK, kFcSide | kForcible),
    row<qvt_ioctl_diag_ll_loopback_t, ll_loopback>(QVT_IOCMD_DIAG_LL_LOOPBACK, kNotFc | kForcible),
    row<qvt_ioctl_diag_fwping_t, fwping>(QVT_IOCMD_DIAG_FWPING, kNeedsFn | kForcible),
    row<qvt_ioctl_diag_qtest_t, queuetest>(QVT_IOCMD_DIAG_QUEUETEST, kFcSide | kForcible),
    row<qvt_ioctl_diag_led_t, led_test>(QVT_IOCMD_DIAG_LED, kNeedsFn),
    row<qvt_ioctl_gen_t, lb_status>(QVT_IOCMD_DIAG_LB_STAT, kNeedsFn),
};

}  // namespace

extern const AreaRows diag_test_area = {kRows, sizeof kRows / sizeof kRows[0]};

}  // namespace qvtsim
