// Port beacon and the link end-to-end beacon of the attached switch port.
#include "qvtl_diag.h"
#include "qvtl_diag_cmd.h"
#include "qvtl_port.h"

namespace {

qvt_status_t send_beacon(qvtl_t *qvtl, uint32_t beacon, uint32_t link_e2e, uint32_t sec)
{
    qvtl_cmd<qvt_ioctl_diag_beacon_t> c;
    c.rec.beacon = beacon;
    c.rec.link_e2e_beacon = link_e2e;
    c.rec.second = sec;
    return qvtl_diag_status(qvtl, QVT_IOCMD_DIAG_BEACON, c);
}

}  // namespace

qvt_status_t qvtl_diag_beacon_lport(qvtl_t *qvtl, qvt_boolean_t beacon, uint32_t sec)
{
    if (!qvtl)
        return QVT_STATUS_EINVAL;
    qvt_port_attr_t attr;
    qvt_status_t st = qvtl_port_get_attr(qvtl, &attr);
    if (st != QVT_STATUS_OK)
        return st;
    // With both beacons on, either request ends in QVT_STATUS_LBEACON_ON. The order of the tests
    // shows when switching off with just the link beacon on: the port beacon is tested first, so
    // the answer is QVT_STATUS_BEACON_OFF.
    if (beacon) {
        if (attr.link_e2e_beacon)
            return QVT_STATUS_LBEACON_ON;
        if (attr.beacon)
            return QVT_STATUS_BEACON_ON;
    } else {
        if (!attr.beacon)
            return QVT_STATUS_BEACON_OFF;
        if (attr.link_e2e_beacon)
            return QVT_STATUS_LBEACON_ON;
    }
    // The link flag can be sent as 0 because the tests above let no request through while the link
    // beacon is on.
    return send_beacon(qvtl, beacon, 0, sec);
}

qvt_status_t qvtl_diag_beacon_swport(qvtl_t *qvtl, qvt_boolean_t beacon, uint32_t sec)
{
    if (!qvtl)
        return QVT_STATUS_EINVAL;
    // One value fills both flags, and no state is read first, so a repeated request is sent again.
    return send_beacon(qvtl, beacon, beacon, sec);
}
