// Port and Ethernet loopback tests.
#include "qvtl_diag.h"
#include "qvtl_diag_cmd.h"
#include "qvtl_port.h"
#include "qvtl_trunk.h"

namespace {

uint32_t big_endian(uint32_t v)
{
    // The swap is unconditional, so the result is big-endian on a little-endian host: 0x11223344
    // becomes 0x44332211, which lies in memory as 11 22 33 44.
    return __builtin_bswap32(v);
}

}  // namespace

qvt_status_t qvtl_diag_loopback(qvtl_t *qvtl, qvt_port_opmode_t opmode, qvt_port_speed_t speed,
                                uint32_t lpcnt, uint32_t pat, qvt_diag_loopback_result_t *result)
{
    if (!qvtl || !result)
        return QVT_STATUS_EINVAL;
    switch (opmode) {
    case QVT_PORT_OPMODE_NORMAL:
    case QVT_PORT_OPMODE_LB_SLW:
    case QVT_PORT_OPMODE_LB_NLINT:
        return QVT_STATUS_CMD_NOTSUPP;
    case QVT_PORT_OPMODE_LB_INT: {
        qvt_mode_t mode;
        // Internal loopback depends on the port's mode, which has to be asked for; if that query
        // fails, its status ends the test.
        qvt_status_t st = qvtl_port_mode_get(qvtl, QVT_TRUE, &mode);
        if (st != QVT_STATUS_OK)
            return st;
        if (mode != QVT_MODE_HBA)
            return QVT_STATUS_LB_INT_HBA_ONLY;
        break;
    }
    // The remaining modes are not judged here and go on to the speed and trunk checks.
    default:
        break;
    }
    if (speed > QVT_PORT_SPEED_16GBPS)
        return QVT_STATUS_EINVAL;
    // Last check before the record is built; a status other than QVT_STATUS_OK is handed back as
    // it is and *result stays untouched.
    qvt_status_t st = qvtl_trunk_get_ports_state(qvtl);
    if (st != QVT_STATUS_OK)
        return st;

    qvtl_cmd<qvt_ioctl_diag_loopback_t> c;
    c.rec.opmode = opmode;
    c.rec.speed = speed;
    c.rec.lpcnt = big_endian(lpcnt);
    c.rec.pat = big_endian(pat);
    return qvtl_diag_run(qvtl, QVT_IOCMD_DIAG_LOOPBACK, c, &qvt_ioctl_diag_loopback_t::result,
                         result);
}

qvt_status_t qvtl_diag_eth_loopback(qvtl_t *qvtl, qvt_port_opmode_t opmode, uint32_t lpcnt,
                                    uint32_t pat, qvt_diag_loopback_result_t *result)
{
    if (!qvtl || !result)
        return QVT_STATUS_EINVAL;
    // The mode is the one condition tested here; neither the port mode nor the trunk state is
    // queried.
    if (opmode != QVT_PORT_OPMODE_LB_EXT && opmode != QVT_PORT_OPMODE_LB_CBL)
        return QVT_STATUS_CMD_NOTSUPP;
    qvtl_cmd<qvt_ioctl_diag_ll_loopback_t> c;
    c.rec.opmode = opmode;
    // Loop count and pattern stay in host order here, unlike in the port loopback.
    c.rec.lpcnt = lpcnt;
    c.rec.pat = pat;
    return qvtl_diag_run(qvtl, QVT_IOCMD_DIAG_LL_LOOPBACK, c, &qvt_ioctl_diag_ll_loopback_t::result,
                         result);
}
