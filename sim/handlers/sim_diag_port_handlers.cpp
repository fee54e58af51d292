// Port diagnostics: the transceiver image and speed check, the port and
// link beacons, and the D-port mode and test.
#include <string.h>
#include <time.h>

#include <vector>

#include "qvt_defs.h"
#include "qvt_diag_records.h"
#include "../sim_commands.h"

namespace qvtsim {

namespace {

// The function's "sfp_hex"; an image of another size is unreadable.
uint32_t sfp_query(const Command &c, qvt_ioctl_diag_sfp_t &r)
{
    std::vector<uint8_t> img = from_hex(c.fn().text("sfp_hex"));
    if (img.size() != sizeof r.sfp)
        return QVT_STATUS_SFP_UNSUPP;
    memcpy(&r.sfp, img.data(), sizeof r.sfp);
    return QVT_STATUS_OK;
}

// The FC speed code bit (A0h byte 10) of a port speed, 0 when none.
uint8_t speed_bit(uint32_t speed)
{
    switch (speed) {
    case QVT_PORT_SPEED_1GBPS:
        return 0x01;
    case QVT_PORT_SPEED_2GBPS:
        return 0x04;
    case QVT_PORT_SPEED_4GBPS:
        return 0x10;
    case QVT_PORT_SPEED_8GBPS:
        return 0x40;
    case QVT_PORT_SPEED_16GBPS:
        return 0x20;
    default:
        return 0;
    }
}

// Automatic speed and the speeds the image lists are supported.
uint32_t sfp_speed(const Command &c, qvt_ioctl_sfp_speed_t &r)
{
    if (r.speed == QVT_PORT_SPEED_AUTO)
        return QVT_STATUS_OK;
    std::vector<uint8_t> img = from_hex(c.fn().text("sfp_hex"));
    if (img.size() != sizeof(sfp_mem_t))
        return QVT_STATUS_SFP_UNSUPP;
    uint8_t bit = speed_bit(r.speed);
    return bit && (img[10] & bit) ? QVT_STATUS_OK : QVT_STATUS_UNSUPP_SFP_SPEED;
}

// Both beacon states as the command gives them; the port attributes show
// them.
uint32_t beacon(Command &c, qvt_ioctl_diag_beacon_t &r)
{
    c.edit_fn().port().set_beacons(r.beacon != 0, r.link_e2e_beacon != 0);
    return QVT_STATUS_OK;
}

uint32_t dport_enable(Command &c, qvt_ioctl_dport_enable_t &)
{
    if (c.fn().port().dport().enabled)
        return QVT_STATUS_DPORT_ENABLED;
    PortEdit p = c.edit_fn().port();
    p.set_dport_mode(true);
    p.set_state(QVT_PORT_ST_DPORT);
    return QVT_STATUS_OK;
}

uint32_t dport_disable(Command &c, qvt_ioctl_gen_t &)
{
    if (!c.fn().port().dport().enabled)
        return QVT_STATUS_DPORT_DISABLED;
    PortEdit p = c.edit_fn().port();
    p.set_dport_mode(false);
    p.set_state(QVT_PORT_ST_LINKUP);
    return QVT_STATUS_OK;
}

// A test starts afresh: its result reads count from here.
uint32_t dport_start(Command &c, qvt_ioctl_dport_enable_t &r)
{
    if (!c.fn().port().dport().enabled)
        return QVT_STATUS_DPORT_DISABLED;
    c.edit_fn().port().start_dport_test(r.lpcnt, r.pat, (uint64_t)time(nullptr));
    c.reset_counter(Counter::dport_reads, 0);
    return QVT_STATUS_OK;
}

// A started test reads as running for its first reads, then with the
// outcome the port's "dport" gives.
uint32_t dport_show(const Command &c, qvt_ioctl_diag_dport_show_t &r)
{
    const PortView port = c.fn().port();
    const DportState d = port.dport();
    if (!d.enabled)
        return QVT_STATUS_DPORT_DISABLED;
    qvt_diag_dport_result_t &res = r.result;
    res = {};
    if (!d.started)
        return QVT_STATUS_OK;  // DPORT_TEST_ST_IDLE
    const Json::Value &rport = c.fn()["rports"][0];
    res.rp_pwwn = wwn_of(rport["pwwn"]);
    res.rp_nwwn = wwn_of(rport["nwwn"]);
    res.start_time = d.start_time;
    res.mode = (uint8_t)d.mode;
    res.speed = (uint8_t)port.speed_supported();
    res.frmsz = (uint16_t)d.frmsz;
    res.lpcnt = d.lpcnt;
    res.pat = d.pat;
    res.subtest[QVT_DPORT_SUBTEST_ELOOP].start_time = d.start_time;
    if (c.next_read(Counter::dport_reads) < d.inprogress_reads) {
        res.status = DPORT_TEST_ST_INPRG;
        res.subtest[QVT_DPORT_SUBTEST_ELOOP].status = DPORT_TEST_ST_INPRG;
        return QVT_STATUS_OK;
    }
    res.status = (uint8_t)d.status;
    res.end_time = d.start_time + 10;
    res.buffer_required = (uint16_t)d.buffers;
    res.roundtrip_latency = d.latency;
    res.est_cable_distance = d.distance;
    for (unsigned i = QVT_DPORT_SUBTEST_ELOOP; i < QVT_DPORT_SUBTEST_MAX; i++) {
        res.subtest[i].status = (uint8_t)d.status;
        res.subtest[i].start_time = d.start_time + 3 * (uint64_t)i;
    }
    return QVT_STATUS_OK;
}

const CommandRow kRows[] = {
    row<qvt_ioctl_diag_sfp_t, sfp_query>(QVT_IOCMD_DIAG_SFP, kNeedsFn | kForcible),
    row<qvt_ioctl_sfp_speed_t, sfp_speed>(QVT_IOCMD_SFP_SPEED, kNeedsFn | kForcible),
    row<qvt_ioctl_diag_beacon_t, beacon>(QVT_IOCMD_DIAG_BEACON, kNeedsFn | kForcible),
    row<qvt_ioctl_dport_enable_t, dport_enable>(QVT_IOCMD_DIAG_DPORT_ENABLE, kFcOnly | kForcible),
    row<qvt_ioctl_gen_t, dport_disable>(QVT_IOCMD_DIAG_DPORT_DISABLE, kFcOnly | kForcible),
    row<qvt_ioctl_dport_enable_t, dport_start>(QVT_IOCMD_DIAG_DPORT_START, kFcOnly | kForcible),
    row<qvt_ioctl_diag_dport_show_t, dport_show>(QVT_IOCMD_DIAG_DPORT_SHOW, kFcOnly | kForcible),
};

}  // namespace

extern const AreaRows diag_port_area = {kRows, sizeof kRows / sizeof kRows[0]};

}  // namespace qvtsim
