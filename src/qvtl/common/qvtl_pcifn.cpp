// PCI-function personality checks and vHBA attributes.
#include "qvtl_pcifn.h"

#include <cstring>

#include "qvt_flash_records.h"
#include "qvt_ids.h"
#include "qvtl_flash.h"
#include "qvtl_ioc.h"

// Checks whether an adapter may change its mode and fetches the vHBA attributes of a PCI function.
// The mode check goes from the device id to the capability bits in flash and stops at the first
// failure. The attribute query sends a single command, filled from the handle's instance and
// function number, and copies the reply out.
qvt_status_t qvtl_verify_mode_change(qvtl_t *qvtl, qvt_mode_t cfg_mode)
{
    if (!qvtl)
        return QVT_STATUS_FAILED;
    qvt_ioc_attr_t attr;
    qvt_status_t st = qvtl_ioc_get_attr(qvtl, &attr);
    if (st != QVT_STATUS_OK)
        return st;
    if (!qvt_devid_in_group_b(attr.pci_attr.device_id))
        return QVT_STATUS_FEATURE_NOT_SUPPORTED;
    uint32_t caps = 0;
    st = qvtl_flash_read_adapter_capability(qvtl, &caps);
    if (st != QVT_STATUS_OK)
        return st;
    uint32_t need;
    switch (cfg_mode) {
    case QVT_MODE_HBA:
        need = QVT_ADAPTER_CAP_HBA | QVT_ADAPTER_CAP_FC16G;
        break;
    case QVT_MODE_CNA:
        need = QVT_ADAPTER_CAP_CNA;
        break;
    case QVT_MODE_NIC:
        need = QVT_ADAPTER_CAP_NIC;
        break;
    default:
        return QVT_STATUS_UNSUPP_MODE;
    }
    // One matching bit is enough, so HBA mode passes with either of its two capabilities.
    return (caps & need) ? QVT_STATUS_OK : QVT_STATUS_UNSUPP_MODE;
}

qvt_status_t qvtl_vhba_get_attr(qvtl_t *qvtl, qvt_vhba_attr_t *vhba_attr)
{
    if (!qvtl || !vhba_attr)
        return QVT_STATUS_EINVAL;
    qvtl_cmd<qvt_ioctl_vhba_attr_t> c;
    c.rec.qvtd_num = (uint16_t)qvtl->instance;
    c.rec.pcifn_id = (uint16_t)qvtl->pcifn_id;
    qvt_status_t st = qvtl_ioctl(qvtl, QVT_IOCMD_VHBA_GET_ATTR, &c.args, 0, 0, (int)sizeof c.rec);
    if (st != QVT_STATUS_OK)
        return st;
    // Copied before the driver's status is looked at.
    memcpy(vhba_attr, &c.rec.attr, sizeof *vhba_attr);
    return (qvt_status_t)c.rec.status;
}
