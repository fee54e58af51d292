// IO profiles of a nexus and its LUNs: start, stop, reset and the list of
// running profiles.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "qvtl_fcpim.h"
#include "qvtl_send.h"

namespace {

// Sends a start, stop or reset for at most 256 of the `count` LUNs (start
// also carries their status bytes).
qvt_status_t send_luns(qvtl_t *qvtl, uint32_t code, uint16_t vf_id, wwn_t pwwn, wwn_t rpwwn,
                       const lun_t *luns, const uint8_t *lun_status, uint16_t count,
                       qvt_fcpim_iopf_lun_type_t type)
{
    // A null `luns` is accepted only with a count of 0, which is how qvtl_fcpim_iopf_clr calls
    // this.
    if (!qvtl || (count && !luns))
        return QVT_STATUS_EINVAL;
    // Extra LUNs are dropped without an error: a count of 300 sends the first 256, and flow_count
    // says 256.
    size_t n = std::min<size_t>(count, QVT_IOPF_MAX_LUNS);
    qvtl_cmd<qvt_ioctl_fcpim_iopf_t> c;
    c.rec.vf_id = vf_id;
    c.rec.all_range = (uint32_t)type;
    c.rec.flow_count = (int32_t)n;
    c.rec.pwwn = pwwn;
    c.rec.rpwwn = rpwwn;
    // The test matters for a null `luns`, as memcpy must not be given a null pointer even for zero
    // bytes.
    if (n)
        memcpy(c.rec.lun, luns, n * sizeof *luns);
    // Stop and reset pass no status bytes, which is not an error here.
    if (n && lun_status)
        memcpy(c.rec.lun_status, lun_status, n);
    return qvtl_send_for_ioc(qvtl, code, c);
}

}  // namespace

qvt_status_t qvtl_fcpim_iopf_start(qvtl_t *qvtl, uint16_t vf_id, wwn_t pwwn, wwn_t rpwwn,
                                   const lun_t *luns, const uint8_t *lun_status, uint16_t count,
                                   qvt_fcpim_iopf_lun_type_t type)
{
    // Start checks this itself because send_luns takes null status bytes as "none to send".
    if (count && !lun_status)
        return QVT_STATUS_EINVAL;
    return send_luns(qvtl, QVT_IOCMD_FCPIM_IOPF_START, vf_id, pwwn, rpwwn, luns, lun_status, count,
                     type);
}

qvt_status_t qvtl_fcpim_iopf_stop(qvtl_t *qvtl, uint16_t vf_id, wwn_t pwwn, wwn_t rpwwn,
                                  const lun_t *luns, uint16_t count, qvt_fcpim_iopf_lun_type_t type)
{
    return send_luns(qvtl, QVT_IOCMD_FCPIM_IOPF_STOP, vf_id, pwwn, rpwwn, luns, nullptr, count,
                     type);
}

qvt_status_t qvtl_fcpim_iopf_reset(qvtl_t *qvtl, uint16_t vf_id, const wwn_t *pwwn, wwn_t rpwwn,
                                   const lun_t *luns, uint16_t count,
                                   qvt_fcpim_iopf_lun_type_t type)
{
    // `pwwn` is dereferenced for the call below, before send_luns could check anything.
    if (!pwwn)
        return QVT_STATUS_EINVAL;
    return send_luns(qvtl, QVT_IOCMD_FCPIM_IOPF_RESET, vf_id, *pwwn, rpwwn, luns, nullptr, count,
                     type);
}

qvt_status_t qvtl_fcpim_iopf_clr(qvtl_t *qvtl, wwn_t pwwn, wwn_t rpwwn)
{
    // With a count of 0 no LUN is copied and the type alone tells the driver what is meant.
    return send_luns(qvtl, QVT_IOCMD_FCPIM_IOPF_STOP, 0, pwwn, rpwwn, nullptr, nullptr, 0,
                     QVT_FCPIM_IOPF_NONE);
}

qvt_status_t qvtl_fcpim_iopf_query(qvtl_t *qvtl, qvt_fcpim_iopf_cfg_t *cfg, int *count)
{
    if (!qvtl || !cfg || !count)
        return QVT_STATUS_EINVAL;
    // The driver writes the results where the record points.
    std::unique_ptr<qvt_fcpim_iopf_cfg_t[]> area(new (std::nothrow)
                                                     qvt_fcpim_iopf_cfg_t[QVT_IOPF_MAX_LUNS]());
    // The nothrow form of new gives null instead of throwing, so lack of memory becomes a status.
    if (!area)
        return QVT_STATUS_ENOMEM;
    qvtl_cmd<qvt_ioctl_fcpim_iopf_query_t> c;
    // The record carries the address as a 64-bit integer. `area` must stay allocated until the
    // send returns, because the driver writes into it.
    c.rec.iopf_cfg = (uint64_t)(uintptr_t)area.get();
    qvt_status_t st = qvtl_send_for_ioc(qvtl, QVT_IOCMD_FCPIM_IOPF_QUERY, c);
    if (st != QVT_STATUS_OK)
        return st;
    // The driver's count is bounded by what `area` and the caller's `cfg` hold, so the copy cannot
    // run past either. Both outputs are written only after a successful send.
    uint32_t n = std::min<uint32_t>(c.rec.flow_count, QVT_IOPF_MAX_LUNS);
    memcpy(cfg, area.get(), n * sizeof *cfg);
    *count = (int)n;
    return st;
}
