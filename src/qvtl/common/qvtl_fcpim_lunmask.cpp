// LUN masking kept in step with the operating system: an added entry makes
// the system scan the remote port's SCSI host for the LUN, a deleted one
// (while masking is on) removes the LUN's SCSI device.
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "qvtl_fcpim.h"
#include "qvtl_lport.h"
#include "qvtl_platform.h"
#include "qvtl_scsi.h"
#include "qvtl_send.h"

namespace {

// Writes `text` into the sysfs file `path` when that file exists; a missing
// or unwritable file is skipped, as the system may not offer it.
void write_if_present(const char *path, const char *text)
{
    struct stat st;
    if (qvtl_pf_stat(path, &st) != 0)
        return;
    int fd = qvtl_pf_open(path, O_WRONLY);
    if (fd < 0)
        return;
    (void)qvtl_pf_write_all(fd, text, strlen(text));
    qvtl_pf_close(fd);
}

// Asks the system to scan the SCSI host of the remote port for new LUNs.
void scan_rport_host(qvtl_t *qvtl, wwn_t pwwn, wwn_t rpwwn)
{
    uint32_t host, bus, target;
    if (qvtl_rport_get_scsi_address(qvtl, 0, pwwn, rpwwn, &host, &bus, &target) != QVT_STATUS_OK)
        return;
    char path[64];
    snprintf(path, sizeof path, "/sys/class/scsi_host/host%u/scan", host);
    write_if_present(path, "- - -\n");
}

// Removes the system's SCSI device of `lun` behind the remote port, unless
// it is LUN 0.
void remove_os_device(qvtl_t *qvtl, wwn_t pwwn, wwn_t rpwwn, const lun_t &lun)
{
    uint32_t host, bus, target;
    if (qvtl_rport_get_scsi_address(qvtl, 0, pwwn, rpwwn, &host, &bus, &target) != QVT_STATUS_OK)
        return;
    uint32_t n = qvtl_os_lun_number(lun);
    if (n == 0)  // LUN 0 stays with the system
        return;
    char path[96];
    snprintf(path, sizeof path, "/sys/class/scsi_device/%u:%u:%u:%u/device/delete", host, bus,
             target, n);
    write_if_present(path, "1\n");
}

// Sends an add or delete of one entry; *pwwn of 0 comes back as the port the
// driver used. Returns the transport's status and leaves the driver's in
// *driver_status.
qvt_status_t send_entry(qvtl_t *qvtl, uint32_t code, uint16_t vf_id, wwn_t *pwwn, wwn_t rpwwn,
                        const lun_t &lun, qvt_status_t *driver_status)
{
    qvtl_cmd<qvt_ioctl_fcpim_lunmask_t> c;
    c.rec.qvtd_num = (uint16_t)qvtl->instance;
    c.rec.vf_id = vf_id;
    c.rec.pwwn = *pwwn;
    c.rec.rpwwn = rpwwn;
    c.rec.lun = lun;
    qvt_status_t st = qvtl_ioctl(qvtl, code, &c.args, 0, 0, (int)sizeof c.rec);
    if (*pwwn == 0)
        *pwwn = c.rec.pwwn;
    *driver_status = (qvt_status_t)c.rec.status;
    return st;
}

}  // namespace

qvt_status_t qvtl_fcpim_lunmask_add(qvtl_t *qvtl, uint16_t vf_id, wwn_t *pwwn, wwn_t rpwwn,
                                    lun_t lun)
{
    if (!qvtl || !pwwn)
        return QVT_STATUS_EINVAL;
    qvt_status_t driver;
    qvt_status_t st =
        send_entry(qvtl, QVT_IOCMD_FCPIM_LUNMASK_ADD, vf_id, pwwn, rpwwn, lun, &driver);
    if (st != QVT_STATUS_OK)
        return st;
    scan_rport_host(qvtl, *pwwn, rpwwn);
    return driver;
}

qvt_status_t qvtl_fcpim_lunmask_delete(qvtl_t *qvtl, uint16_t vf_id, wwn_t *pwwn, wwn_t rpwwn,
                                       lun_t lun)
{
    if (!qvtl || !pwwn)
        return QVT_STATUS_EINVAL;
    qvt_status_t driver;
    qvt_status_t st =
        send_entry(qvtl, QVT_IOCMD_FCPIM_LUNMASK_DELETE, vf_id, pwwn, rpwwn, lun, &driver);
    if (st != QVT_STATUS_OK)
        return st;
    qvt_ioctl_fcpim_lunmask_query_t mask;
    st = qvtl_fcpim_lunmask_query(qvtl, &mask);
    if (st != QVT_STATUS_OK)
        return st;
    if (mask.lun_mask.status == 1)
        remove_os_device(qvtl, *pwwn, rpwwn, lun);
    return driver;
}

qvt_status_t qvtl_fcpim_lunmask_clear(qvtl_t *qvtl)
{
    if (!qvtl)
        return QVT_STATUS_EINVAL;
    qvt_ioctl_fcpim_lunmask_query_t mask;
    qvt_status_t st = qvtl_fcpim_lunmask_query(qvtl, &mask);
    if (st != QVT_STATUS_OK)
        return st;
    qvtl_cmd<qvt_ioctl_gen_t> c;
    c.rec.qvtd_num = (uint16_t)qvtl->instance;
    st = qvtl_ioctl(qvtl, QVT_IOCMD_FCPIM_LUNMASK_CLEAR, &c.args, 0, 0, (int)sizeof c.rec);
    if (st != QVT_STATUS_OK)
        return st;
    if (mask.lun_mask.status == 1) {
        for (const qvt_lun_mask_t &e : mask.lun_mask.lun_list)
            if (e.state == 1)
                remove_os_device(qvtl, e.lp_wwn, e.rp_wwn, e.lun);
    }
    return (qvt_status_t)c.rec.status;
}
