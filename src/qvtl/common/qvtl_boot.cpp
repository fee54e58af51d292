#include "qvtl_boot.h"

#include <cstdlib>
#include <cstring>

#include "qvt_ioctl.h"
#include "qvtl_flash.h"

qvt_status_t qvtl_boot_get_cfg_version(qvtl_t *qvtl, char *cfg_ver)
{
    if (!qvtl || !cfg_ver)
        return QVT_STATUS_EINVAL;
    // One buffer: the flash header with the 64 bytes right behind it, all 88
    // exchanged. It is never smaller than the argument buffer.
    const int total = (int)sizeof(qvt_ioctl_flash_t) + QVT_BOOT_CFG_VERSION_LEN;
    auto *args = static_cast<qvtl_args_t *>(calloc(1, sizeof(qvtl_args_t)));
    if (!args)
        return QVT_STATUS_ENOMEM;
    auto *rec = reinterpret_cast<qvt_ioctl_flash_t *>(args);
    uint8_t *area = args->buf + sizeof *rec;
    rec->qvtd_num = (uint16_t)qvtl->instance;
    rec->type = 0;
    rec->bufsz = QVT_BOOT_CFG_VERSION_LEN;
    rec->buf_ptr = (uint64_t)(uintptr_t)area;
    qvt_status_t st = qvtl_ioctl(qvtl, QVT_IOCMD_BOOT_GET_CFG_VERSION, args, total, total, total);
    if (st == QVT_STATUS_OK) {
        st = (qvt_status_t)rec->status;
        if (st == QVT_STATUS_OK)
            memcpy(cfg_ver, area, QVT_BOOT_CFG_VERSION_LEN);
    }
    free(args);
    return st;
}
