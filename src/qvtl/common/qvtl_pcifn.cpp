// PCI-function personality checks.
#include "qvtl_pcifn.h"

#include "qvt_flash_records.h"
#include "qvt_ids.h"
#include "qvtl_flash.h"
#include "qvtl_ioc.h"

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
    return (caps & need) ? QVT_STATUS_OK : QVT_STATUS_UNSUPP_MODE;
}
