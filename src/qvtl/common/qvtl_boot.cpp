#include "qvtl_boot.h"

#include <cstdlib>
#include <cstring>

#include "qvt_ioctl.h"
#include "qvtl_flash.h"

qvt_status_t qvtl_boot_get_cfg_version(qvtl_t *qvtl, char *cfg_ver)
{
    if (!qvtl || !cfg_ver)
        return QVT_STATUS_EINVAL;
    char *area = static_cast<char *>(calloc(1, QVT_BOOT_CFG_VERSION_LEN));
    if (!area)
        return QVT_STATUS_ENOMEM;
    qvtl_cmd<qvt_ioctl_flash_t> c;
    c.rec.qvtd_num = (uint16_t)qvtl->instance;
    c.rec.type = 0;
    c.rec.bufsz = QVT_BOOT_CFG_VERSION_LEN;
    c.rec.buf_ptr = (uint64_t)(uintptr_t)area;
    const int total = (int)sizeof c.rec + QVT_BOOT_CFG_VERSION_LEN;
    qvt_status_t st = qvtl_ioctl(qvtl, QVT_IOCMD_BOOT_GET_CFG_VERSION, &c.args, total, total,
                                 (int)sizeof c.rec);
    if (st == QVT_STATUS_OK) {
        st = (qvt_status_t)c.rec.status;
        if (st == QVT_STATUS_OK)
            memcpy(cfg_ver, area, QVT_BOOT_CFG_VERSION_LEN);
    }
    free(area);
    return st;
}
