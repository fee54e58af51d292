/*
 * Reads the adapter's temperature sensors and the transceiver's media type. A sensor query first
 * fetches the raw readings, then the adapter attributes, because the junction formula depends on
 * the PCI device id. Readings whose presence flag is set then go through the two converters, which
 * are plain arithmetic and need no handle.
 */
#include "qvtl_diag.h"

#include <cstring>

#include "qvt_ids.h"
#include "qvt_ioc_records.h"
#include "qvtl_ioc.h"

double qvtl_diag_junc_temp(uint16_t raw, uint16_t device_id)
{
    // Bits above the low ten are dropped. A reading of 500 from a device in neither group gives
    // 0.2196 * 500 - 77.209 = 32.591.
    const double r = (double)(raw & 0x3FF);
    if (qvt_devid_in_group_b(device_id))
        return -0.00007 * r * r + 0.7981 * r - 277.3;
    if (qvt_devid_in_group_c(device_id))
        return -0.000253 * r * r + 0.965671 * r - 315.850429;
    return 0.2196 * r - 77.209;
}

double qvtl_diag_brd_temp(uint16_t raw)
{
    // Arithmetic shift of the signed reading: floor division by 128.
    int32_t v = (int16_t)raw;
    // A reading of -129 gives -((129 + 127) / 128) = -2, hence -1.0 degrees; plain division would
    // round toward zero to -1.
    int32_t halves = v >= 0 ? v / 128 : -((-v + 127) / 128);
    return halves / 2.0;
}

qvt_status_t qvtl_diag_tsensor_query(qvtl_t *qvtl, qvt_diag_showtemp_t *showtemp)
{
    if (!qvtl || !showtemp)
        return QVT_STATUS_EINVAL;
    qvtl_cmd<qvt_ioctl_diag_get_temp_t> c;
    c.rec.qvtd_num = (uint16_t)qvtl->instance;
    qvt_status_t st = qvtl_ioctl(qvtl, QVT_IOCMD_DIAG_GET_TEMP, &c.args, 0, 0, (int)sizeof c.rec);
    if (st != QVT_STATUS_OK)
        return st;

    qvt_ioc_attr_t attr;
    memset(&attr, 0, sizeof attr);
    // Queried before the first write to *showtemp, so a failure here leaves it untouched.
    st = qvtl_ioc_get_attr(qvtl, &attr);
    if (st != QVT_STATUS_OK)
        return st;

    const qvt_diag_temp_t &t = c.rec.result;
    showtemp->status = t.status;
    showtemp->ts_junc = t.ts_junc ? QVT_TRUE : QVT_FALSE;
    showtemp->ts_brd = t.ts_brd ? QVT_TRUE : QVT_FALSE;
    if (t.ts_junc)
        showtemp->junc_temp = qvtl_diag_junc_temp(t.temp, attr.pci_attr.device_id);
    if (t.ts_brd)
        showtemp->brd_temp = qvtl_diag_brd_temp(t.brd_temp);
    return (qvt_status_t)c.rec.status;
}

qvt_status_t qvtl_sfp_media(qvtl_t *qvtl, qvt_defs_sfp_media_t *media)
{
    if (!qvtl || !media)
        return QVT_STATUS_EINVAL;
    qvtl_cmd<qvt_ioctl_sfp_media_t> c;
    c.rec.qvtd_num = (uint16_t)qvtl->instance;
    qvt_status_t st = qvtl_ioctl(qvtl, QVT_IOCMD_SFP_MEDIA, &c.args, 0, 0, (int)sizeof c.rec);
    if (st != QVT_STATUS_OK)
        return st;
    *media = (qvt_defs_sfp_media_t)c.rec.media;
    return (qvt_status_t)c.rec.status;
}
