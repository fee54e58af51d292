// Firmware self tests: memory, firmware ping, request/response queues, the
// LED, the loopback status, and the tests this adapter family lacks.
#include "qvtl_diag.h"
#include "qvtl_diag_cmd.h"

// The arguments are ignored, so even a null handle gets QVT_STATUS_CMD_NOTSUPP and not
// QVT_STATUS_EINVAL.
qvt_status_t qvtl_diag_post(qvtl_t *, void *)
{
    return QVT_STATUS_CMD_NOTSUPP;
}

qvt_status_t qvtl_diag_pom_query(qvtl_t *, void *)
{
    return QVT_STATUS_CMD_NOTSUPP;
}

qvt_status_t qvtl_diag_memtest(qvtl_t *qvtl, uint32_t pat, qvt_diag_memtest_result_t *result)
{
    if (!qvtl || !result)
        return QVT_STATUS_EINVAL;
    qvtl_cmd<qvt_ioctl_diag_memtest_t> c;
    c.rec.pat = pat;
    // A transport failure returns before *result is written, whereas a firmware error comes back
    // with *result filled, so a changed record alone does not mean success.
    return qvtl_diag_run(qvtl, QVT_IOCMD_DIAG_MEMTEST, c, &qvt_ioctl_diag_memtest_t::result,
                         result);
}

qvt_status_t qvtl_diag_fwping(qvtl_t *qvtl, uint32_t cnt, uint32_t pattern,
                              qvt_diag_fwping_result_t *result)
{
    if (!qvtl || !result)
        return QVT_STATUS_EINVAL;
    qvtl_cmd<qvt_ioctl_diag_fwping_t> c;
    c.rec.cnt = cnt;
    // Count and pattern are passed on unchecked and in host order.
    c.rec.pattern = pattern;
    return qvtl_diag_run(qvtl, QVT_IOCMD_DIAG_FWPING, c, &qvt_ioctl_diag_fwping_t::result, result);
}

qvt_status_t qvtl_diag_queuetest(qvtl_t *qvtl, uint32_t queue, qvt_diag_qtest_result_t *result)
{
    if (!qvtl || !result)
        return QVT_STATUS_EINVAL;
    // Has to follow the null check because it reads the handle. An Ethernet function is turned
    // away with nothing sent and *result unchanged.
    if (qvtl->ioc_type == QVT_IOC_TYPE_LL)
        return QVT_STATUS_CMD_NOTSUPP;
    qvtl_cmd<qvt_ioctl_diag_qtest_t> c;
    c.rec.force = 0;
    // The queue number is not range-checked here, so it reaches the driver as given.
    c.rec.queue = queue;
    return qvtl_diag_run(qvtl, QVT_IOCMD_DIAG_QUEUETEST, c, &qvt_ioctl_diag_qtest_t::result,
                         result);
}

qvt_status_t qvtl_diag_led_test(qvtl_t *qvtl, const qvt_diag_ledtest_t *led)
{
    if (!qvtl || !led)
        return QVT_STATUS_EINVAL;
    qvtl_cmd<qvt_ioctl_diag_led_t> c;
    // The settings are copied into the command by value, so the caller's record is not modified.
    c.rec.ledtest = *led;
    return qvtl_diag_status(qvtl, QVT_IOCMD_DIAG_LED, c);
}

qvt_status_t qvtl_diag_get_lb_status(qvtl_t *qvtl)
{
    if (!qvtl)
        return QVT_STATUS_EINVAL;
    // The answer has no record of its own: it is the status field, so a transport failure and a
    // loopback status come back through the same return value.
    qvtl_cmd<qvt_ioctl_gen_t> c;
    return qvtl_diag_status(qvtl, QVT_IOCMD_DIAG_LB_STAT, c);
}
