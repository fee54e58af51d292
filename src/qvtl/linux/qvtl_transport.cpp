// The driver command transport: how a command reaches the driver for each
// kind of IOC and device node.
#include <errno.h>
#include <fcntl.h>
#include <linux/bsg.h>
#include <scsi/sg.h>
#include <string.h>

#include "qvt_ioctl.h"
#include "qvtl_bsg_map.h"
#include "qvtl_fc_bsg.h"
#include "qvtl_platform.h"
#include "qvtl_special_servers.h"
#include "qvtl_status.h"
#include "qvtl_types.h"

static_assert(sizeof(struct sg_io_v4) == 160, "sg_io_v4 header is 160 bytes");

namespace {

qvt_status_t errno_status(int err)
{
    return (qvt_status_t)qvtl_get_status(err);
}

// Opens the handle's command node for this call only, runs `send` on it and
// closes it again. The descriptor never enters the handle, so threads that
// share a handle never see or close each other's descriptors. Returns
// QVT_STATUS_NO_DRIVER (also the last status) when the node cannot be opened,
// else the errno map's status of a failed `send`.
template <class Send>
qvt_status_t with_command_node(const qvtl_t *qvtl, Send send)
{
    int fd = qvtl_pf_open(qvtl->devpath, O_RDWR | O_NONBLOCK);
    if (fd < 0) {
        qvtl_set_last_error(QVT_STATUS_NO_DRIVER);
        return QVT_STATUS_NO_DRIVER;
    }
    int rc = send(fd);
    int err = errno;
    qvtl_pf_close(fd);
    return rc < 0 ? errno_status(err) : QVT_STATUS_OK;
}

// Serves the trace and register codes that debugfs answers (the driver
// trace only when `driver_trace`); the outcome is in the payload. False,
// with nothing done, for any other code.
bool served_by_debugfs(qvtl_t *qvtl, uint32_t cmd, qvtl_args_t *args, int qvt_len, int rzn_len,
                       bool driver_trace)
{
    switch (cmd) {
    case QVT_IOCMD_DEBUG_DRV_TRACE:
        if (!driver_trace)
            return false;
        [[fallthrough]];
    case QVT_IOCMD_DEBUG_FW_TRACE:
    case QVT_IOCMD_DEBUG_FW_SAVED_TRACE:
        qvtl_debug_trc(qvtl, cmd, args, qvt_len, rzn_len);
        return true;
    case QVT_IOCMD_DEBUG_REG_READ:
    case QVT_IOCMD_DEBUG_REG_WRITE:
        qvtl_debug_reg(qvtl, cmd, args, qvt_len, rzn_len);
        return true;
    default:
        return false;
    }
}

qvt_status_t qvtl_os_fc_ioctl(qvtl_t *qvtl, uint32_t cmd, qvtl_args_t *args, int qvt_len,
                              int rzn_len, int size)
{
    bool chr = strstr(qvtl->devpath, "/dev/qvt") != nullptr;
    uint32_t number = cmd;
    if (!chr && qvtl_map_opensrc_iocmd_codes(&number) != 0)
        return QVT_STATUS_CMD_NOTSUPP;
    if (size <= 0 || size > QVTL_ARGS_SIZE)
        size = QVTL_ARGS_SIZE;

    if (served_by_debugfs(qvtl, cmd, args, qvt_len, rzn_len, true))
        return QVT_STATUS_OK;
    switch (cmd) {
    case QVT_IOCMD_SCSI_PASSTHRU:
        return qvtl_scsi_sg_io(qvtl, args);
    case QVT_IOCMD_VPORT_CREATE:
    case QVT_IOCMD_VPORT_DELETE:
        qvtl_fc_vport(qvtl, cmd, args, qvt_len, rzn_len);
        return QVT_STATUS_OK;
    case QVT_IOCMD_FC_PASSTHRU:
        return qvtl_fcpt_send(qvtl, args, !chr);
    default:
        break;
    }

    if (chr)
        return with_command_node(qvtl, [&](int fd) { return qvtl_pf_ioctl(fd, cmd, args); });

    uint8_t req[QVT_FC_BSG_REQUEST_LEN];
    qvtl_fill_fc_bsg_rqst(req, number);
    struct sg_io_v4 hdr;
    qvtl_construct_sg_io_v4_hdr(&hdr, req, sizeof req, args, (uint32_t)size, args, (uint32_t)size);
    return with_command_node(qvtl, [&](int fd) { return qvtl_pf_ioctl(fd, SG_IO, &hdr); });
}

qvt_status_t qvtl_os_eth_ioctl(qvtl_t *qvtl, uint32_t cmd, qvtl_args_t *args, int qvt_len,
                               int rzn_len)
{
    // The Ethernet driver's own trace goes to its device like any command.
    if (served_by_debugfs(qvtl, cmd, args, qvt_len, rzn_len, false))
        return QVT_STATUS_OK;
    if (cmd == QVT_IOCMD_FLASH_UPDATE_PART || cmd == QVT_IOCMD_FLASH_READ_PART)
        return qvtl_send_flash_ethtool_cmd(qvtl, cmd, args);
    // The Ethernet driver serves only the common module's commands; any other
    // type byte would turn into an unrelated Ethernet command.
    if (QVT_IOCMD_TYPE(cmd) != QVT_IOC_TYPE_COMMON)
        return QVT_STATUS_CMD_NOTSUPP;
    uint32_t eth_cmd = (cmd & ~0xFF00u) | ((uint32_t)QVT_IOC_TYPE_ETH_DRIVER << 8);
    if (qvtl_pf_ioctl(qvtl->fd, eth_cmd, args) < 0)
        return errno_status(errno);
    return QVT_STATUS_OK;
}

qvt_status_t qvtl_os_ioctl(qvtl_t *qvtl, uint32_t cmd, qvtl_args_t *args, int qvt_len, int rzn_len,
                           int size)
{
    if (qvtl->ioc_type == QVT_IOC_TYPE_FC || qvtl->ioc_type == QVT_IOC_TYPE_FCoE)
        return qvtl_os_fc_ioctl(qvtl, cmd, args, qvt_len, rzn_len, size);
    return qvtl_os_eth_ioctl(qvtl, cmd, args, qvt_len, rzn_len);
}

}  // namespace

qvt_status_t qvtl_ioctl(qvtl_t *qvtl, uint32_t cmd, qvtl_args_t *qvtl_args, int qvt_len,
                        int rzn_len, int size)
{
    if (!qvtl || !qvtl_args)
        return QVT_STATUS_EINVAL;
    return qvtl_os_ioctl(qvtl, cmd, qvtl_args, qvt_len, rzn_len, size);
}

qvt_status_t qvtl_ioctl_nomask(qvtl_t *qvtl, uint32_t cmd, void *buf, int len)
{
    if (!buf || len < 0 || len > QVTL_ARGS_SIZE)
        return QVT_STATUS_EINVAL;
    qvtl_cmd<qvt_ioctl_gen_t> c;
    memcpy(c.args.buf, buf, (size_t)len);
    qvt_status_t st = qvtl_ioctl(qvtl, cmd, &c.args, 0, 0, len);
    memcpy(buf, c.args.buf, (size_t)len);
    return st;
}

qvt_status_t qvtl_ioctl_ipfc(qvtl_t *qvtl, uint32_t cmd, qvtl_args_t *qvtl_args, int, int, int)
{
    if (!qvtl || !qvtl_args)
        return QVT_STATUS_EINVAL;
    if (qvtl_pf_ioctl(qvtl->ipfc_fd, cmd, qvtl_args) < 0)
        return errno_status(errno);
    return QVT_STATUS_OK;
}
