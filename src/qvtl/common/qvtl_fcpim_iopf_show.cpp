// An IO profile as the caller sees it: latencies in the driver's clock
// scaled by its ratio, each bucket's total turned into a mean.
#include "qvtl_fcpim.h"
#include "qvtl_send.h"

namespace {

// Fetches one profile and makes its latencies readable: show sends the query, runs the conversion
// on the reply and copies the record out only when both succeeded. The conversion works in place
// and must run once per fetched profile, as a second run would scale the values again.
const uint64_t kEmptyMin = ~(uint64_t)0;  // the driver's min of a bucket without IOs

}  // namespace

qvt_status_t qvtl_fcpim_iopf_convert(qvt_itnim_latency_t *lat_out)
{
    if (!lat_out)
        return QVT_STATUS_EINVAL;
    qvt_itnim_latency_t &lat = *lat_out;
    if (lat.clock_res_div == 0)
        return QVT_STATUS_FAILED;
    const uint64_t mul = lat.clock_res_mul, div = lat.clock_res_div;
    uint64_t weighted = 0, comps = 0;
    for (int i = 0; i < QVT_IOPF_BUCKETS; i++) {
        // Replaced before scaling, because all ones multiplied by the ratio would no longer be
        // recognisable.
        if (lat.min[i] == kEmptyMin)
            lat.min[i] = 0;
        lat.max[i] = lat.max[i] * mul / div;
        lat.min[i] = lat.min[i] * mul / div;
        // A total of 600000 over 3 IOs with ratio 1/1000 becomes 600, then a mean of 200. The test
        // avoids a division by zero.
        if (lat.count[i] != 0)
            lat.avg[i] = lat.avg[i] * mul / div / lat.count[i];
        weighted += (uint64_t)lat.iocomps[i] * lat.avg[i];
        comps += lat.iocomps[i];
    }
    // Means of 200 over 3 completions and 400 over 1 give (600 + 400) / 4 = 250.
    lat.total_iolat_avg = comps ? weighted / comps : 0;
    return QVT_STATUS_OK;
}

qvt_status_t qvtl_fcpim_iopf_show(qvtl_t *qvtl, uint16_t vf_id, const wwn_t *pwwn, wwn_t rpwwn,
                                  qvt_fcpim_iopf_data_type_t data_type, lun_t lun,
                                  qvt_fcpim_iopf_t *iopf, const qvtl_stats_t **stats_desc)
{
    if (!qvtl || !pwwn || !iopf)
        return QVT_STATUS_EINVAL;
    qvtl_cmd<qvt_ioctl_fcpim_iopf_show_t> c;
    c.rec.vf_id = vf_id;
    c.rec.pwwn = *pwwn;
    c.rec.rpwwn = rpwwn;
    c.rec.itn_lun = (int32_t)data_type;
    c.rec.lun = lun;
    qvt_status_t st = qvtl_send_for_ioc(qvtl, QVT_IOCMD_FCPIM_IOPF_SHOW, c);
    if (st != QVT_STATUS_OK)
        return st;
    st = qvtl_fcpim_iopf_convert(&c.rec.iopf.io_lat);
    if (st != QVT_STATUS_OK)
        return st;
    *iopf = c.rec.iopf;
    if (stats_desc)
        *stats_desc = &qvtl_qvt_itnim_iostats;
    return st;
}
