// D-port (diagnostic port) mode and its test.
#include "qvtl_diag.h"
#include "qvtl_diag_cmd.h"

namespace {

// Enable and start use the same record and differ in the command code alone, so the null check
// here serves both. The pattern and loop count are stored as passed, without a byte swap.
qvt_status_t send_dport(qvtl_t *qvtl, uint32_t code, uint32_t pat, uint32_t lpcnt)
{
    if (!qvtl)
        return QVT_STATUS_EINVAL;
    qvtl_cmd<qvt_ioctl_dport_enable_t> c;
    c.rec.lpcnt = lpcnt;
    c.rec.pat = pat;
    return qvtl_diag_status(qvtl, code, c);
}

}  // namespace

qvt_status_t qvtl_diag_dport_enable(qvtl_t *qvtl, uint32_t pat, uint32_t lpcnt)
{
    return send_dport(qvtl, QVT_IOCMD_DIAG_DPORT_ENABLE, pat, lpcnt);
}

qvt_status_t qvtl_diag_dport_start(qvtl_t *qvtl, uint32_t pat, uint32_t lpcnt)
{
    return send_dport(qvtl, QVT_IOCMD_DIAG_DPORT_START, pat, lpcnt);
}

qvt_status_t qvtl_diag_dport_disable(qvtl_t *qvtl)
{
    if (!qvtl)
        return QVT_STATUS_EINVAL;
    // Disabling takes no parameters, so the general record is enough; qvtl_diag_send fills in the
    // instance.
    qvtl_cmd<qvt_ioctl_gen_t> c;
    return qvtl_diag_status(qvtl, QVT_IOCMD_DIAG_DPORT_DISABLE, c);
}

qvt_status_t qvtl_diag_dport_get_info(qvtl_t *qvtl, qvt_diag_dport_result_t *result)
{
    if (!qvtl || !result)
        return QVT_STATUS_EINVAL;
    qvtl_cmd<qvt_ioctl_diag_dport_show_t> c;
    // The member pointer tells qvtl_diag_run which field to copy out. *result is filled even when
    // the firmware's status is an error.
    return qvtl_diag_run(qvtl, QVT_IOCMD_DIAG_DPORT_SHOW, c, &qvt_ioctl_diag_dport_show_t::result,
                         result);
}
