// Logical ports, the list fetches of the login model and virtual fabrics.
#include "qvtl_lport.h"

#include <cstring>

#include "qvtl_list_fetch.h"

namespace {

// Sends the logical-port record `c` of (vf_id, pwwn); the common form.
template <class T>
qvt_status_t send_lport(qvtl_t *qvtl, uint32_t code, uint16_t vf_id, wwn_t pwwn, qvtl_cmd<T> &c)
{
    // The handle is dereferenced unchecked, so each caller rejects null first. Any record type
    // works that has these three fields.
    c.rec.qvtd_num = (uint16_t)qvtl->instance;
    c.rec.vf_id = vf_id;
    c.rec.pwwn = pwwn;
    return qvtl_send(qvtl, code, c);
}

// Copies at most `capacity` of the `stored` entries the driver reported.
int entries_to_copy(uint32_t stored, int capacity)
{
    // Compared as unsigned, so a very large reported count is capped instead of turning negative.
    // With capacity 8, a reported 12 gives 8 and a reported 5 gives 5. The capacity itself must
    // not be negative.
    return stored < (uint32_t)capacity ? (int)stored : capacity;
}

// The remote-port list fetch; `copy` takes the qualifiers and their number.
template <class Copy>
qvt_status_t fetch_rports(qvtl_t *qvtl, uint16_t vf_id, wwn_t pwwn, int *nrports, Copy copy)
{
    // Saved on entry because `*nrports` serves as input and output and is overwritten once the
    // fetch succeeds.
    int capacity = *nrports;
    // A negative value cast to size_t would ask for an enormous area. Zero is allowed: the area is
    // then empty and nothing is copied.
    if (capacity < 0)
        return QVT_STATUS_EINVAL;
    return qvtl_list_fetch<qvt_ioctl_lport_get_rports_t>(
        qvtl, QVT_IOCMD_LPORT_GET_RPORTS, sizeof(qvt_rport_qualifier_t) * (size_t)capacity,
        [&](qvt_ioctl_lport_get_rports_t &r, uint8_t *area) {
            r.vf_id = vf_id;
            r.pwwn = pwwn;
            r.rports = (uint64_t)(uintptr_t)area;
            // The same field carries the capacity to the driver and the number of entries back, so
            // it is read again only after the send.
            r.nrports = (uint32_t)capacity;
        },
        [&](const qvt_ioctl_lport_get_rports_t &r, const uint8_t *area) {
            // A result equal to the capacity does not tell the caller whether the list was cut or
            // just fitted.
            int n = entries_to_copy(r.nrports, capacity);
            // The area is freed when the fetch returns, so `copy` must duplicate the entries and
            // not keep the pointer.
            copy(reinterpret_cast<const qvt_rport_qualifier_t *>(area), n);
            *nrports = n;
        });
}

}  // namespace

qvt_status_t qvtl_lport_get_attr(qvtl_t *qvtl, uint16_t vf_id, wwn_t pwwn,
                                 qvt_lport_attr_t *lport_attr)
{
    // Runs before send_lport, which reads the handle without a check of its own.
    if (!qvtl || !lport_attr)
        return QVT_STATUS_EINVAL;
    qvtl_cmd<qvt_ioctl_lport_attr_t> c;
    qvt_status_t st = send_lport(qvtl, QVT_IOCMD_LPORT_GET_ATTR, vf_id, pwwn, c);
    // The record is copied out only on success, so a failed call leaves the caller's structure as
    // it was.
    if (st == QVT_STATUS_OK)
        *lport_attr = c.rec.attr;
    return st;
}

qvt_status_t qvtl_lport_get_stats(qvtl_t *qvtl, uint16_t vf_id, wwn_t pwwn,
                                  const qvtl_stats_t **stats_desc, qvt_lport_stats_t *stats)
{
    // `stats_desc` is left out of this check because it is optional: a caller that wants only the
    // counters may pass null.
    if (!qvtl || !stats)
        return QVT_STATUS_EINVAL;
    qvtl_cmd<qvt_ioctl_lport_stats_t> c;
    qvt_status_t st = send_lport(qvtl, QVT_IOCMD_LPORT_GET_STATS, vf_id, pwwn, c);
    if (st == QVT_STATUS_OK) {
        *stats = c.rec.stats;
        // Hands out the address of a shared table, not a copy, so the caller must not free it.
        if (stats_desc)
            *stats_desc = &qvtl_qvt_lport_stats;
    }
    return st;
}

qvt_status_t qvtl_lport_get_iostats(qvtl_t *qvtl, uint16_t vf_id, wwn_t pwwn,
                                    const qvtl_stats_t **stats_desc, qvt_itnim_iostats_t *iostats)
{
    if (!qvtl || !iostats)
        return QVT_STATUS_EINVAL;
    qvtl_cmd<qvt_ioctl_lport_iostats_t> c;
    qvt_status_t st = send_lport(qvtl, QVT_IOCMD_LPORT_GET_IOSTATS, vf_id, pwwn, c);
    if (st == QVT_STATUS_OK) {
        *iostats = c.rec.iostats;
        // The counters use the same record type as those of a nexus, so the nexus descriptor table
        // describes them as well.
        if (stats_desc)
            *stats_desc = &qvtl_qvt_itnim_iostats;
    }
    return st;
}

qvt_status_t qvtl_lport_reset_stats(qvtl_t *qvtl, uint16_t vf_id, wwn_t pwwn)
{
    if (!qvtl)
        return QVT_STATUS_EINVAL;
    qvtl_cmd<qvt_ioctl_lport_reset_stats_t> c;
    // A reset has no output, so the combined status is returned directly.
    return send_lport(qvtl, QVT_IOCMD_LPORT_RESET_STATS, vf_id, pwwn, c);
}

qvt_status_t qvtl_lport_get_rports(qvtl_t *qvtl, uint16_t vf_id, wwn_t pwwn, wwn_t *rports,
                                   int *nrports)
{
    if (!qvtl || !rports || !nrports)
        return QVT_STATUS_EINVAL;
    // Asks the driver for whole qualifiers and keeps only the WWN of each. The byte copy makes no
    // demand on the alignment of `pwwn` inside a qualifier.
    return fetch_rports(qvtl, vf_id, pwwn, nrports, [&](const qvt_rport_qualifier_t *q, int n) {
        for (int i = 0; i < n; i++)
            memcpy(&rports[i], &q[i].pwwn, sizeof(wwn_t));
    });
}

qvt_status_t qvtl_lport_get_rport_qualifiers(qvtl_t *qvtl, uint16_t vf_id, wwn_t pwwn,
                                             qvt_rport_qualifier_t *rport_quals, int *nrports)
{
    if (!qvtl || !rport_quals || !nrports)
        return QVT_STATUS_EINVAL;
    // Uses the same command as qvtl_lport_get_rports but copies the entries whole, in the driver's
    // order.
    return fetch_rports(qvtl, vf_id, pwwn, nrports, [&](const qvt_rport_qualifier_t *q, int n) {
        memcpy(rport_quals, q, sizeof *q * (size_t)n);
    });
}

qvt_status_t qvtl_fabric_get_lports(qvtl_t *qvtl, uint16_t vf_id, wwn_t *lpwwn, int *nports)
{
    // The order matters, since `*nports` may be read only after its null test. The negative check
    // is repeated here because this fetch does not pass through fetch_rports.
    if (!qvtl || !lpwwn || !nports || *nports < 0)
        return QVT_STATUS_EINVAL;
    int capacity = *nports;
    return qvtl_list_fetch<qvt_ioctl_fabric_get_lports_t>(
        qvtl, QVT_IOCMD_FABRIC_GET_LPORTS, sizeof(wwn_t) * (size_t)capacity,
        [&](qvt_ioctl_fabric_get_lports_t &r, uint8_t *area) {
            r.vf_id = vf_id;
            r.buf_ptr = (uint64_t)(uintptr_t)area;
            // Capacity on the way in, number of ports on the way back, as in the remote-port
            // fetch.
            r.nports = (uint32_t)capacity;
        },
        [&](const qvt_ioctl_fabric_get_lports_t &r, const uint8_t *area) {
            // Caps the count before it sizes the copy: with room for 4 WWNs and 6 reported, 4 are
            // copied and `*nports` becomes 4.
            int n = entries_to_copy(r.nports, capacity);
            memcpy(lpwwn, area, sizeof(wwn_t) * (size_t)n);
            *nports = n;
        });
}

qvt_status_t qvtl_vf_get_stats(qvtl_t *qvtl, uint16_t vf_id, const qvtl_stats_t **stats_desc,
                               qvt_vf_stats_t *stats)
{
    if (!qvtl || !stats)
        return QVT_STATUS_EINVAL;
    qvtl_cmd<qvt_ioctl_vf_stats_t> c;
    // Filled in by hand because this record is addressed by fabric alone, with no port WWN for
    // send_lport to set.
    c.rec.qvtd_num = (uint16_t)qvtl->instance;
    c.rec.vf_id = vf_id;
    qvt_status_t st = qvtl_send(qvtl, QVT_IOCMD_VF_GET_STATS, c);
    if (st == QVT_STATUS_OK) {
        *stats = c.rec.stats;
        if (stats_desc)
            *stats_desc = &qvtl_qvt_vf_stats;
    }
    return st;
}

qvt_status_t qvtl_vf_reset_stats(qvtl_t *qvtl, uint16_t vf_id)
{
    if (!qvtl)
        return QVT_STATUS_EINVAL;
    qvtl_cmd<qvt_ioctl_gen_t> c;
    c.rec.qvtd_num = (uint16_t)qvtl->instance;
    // The generic record carries the fabric id in `rsvd`; without this line the command would not
    // say which fabric is meant.
    c.rec.rsvd = vf_id;
    return qvtl_send(qvtl, QVT_IOCMD_VF_RESET_STATS, c);
}

// The drivers keep one virtual fabric; none of these reaches them.
qvt_status_t qvtl_vf_mode_enable(qvtl_t *, uint16_t)
{
    // No argument is looked at, so even a null handle gets this status and not QVT_STATUS_EINVAL.
    // The same holds for the functions below.
    return QVT_STATUS_CMD_NOTSUPP;
}
qvt_status_t qvtl_vf_mode_disable(qvtl_t *)
{
    return QVT_STATUS_CMD_NOTSUPP;
}
qvt_status_t qvtl_vf_add(qvtl_t *, uint16_t, qvt_lport_cfg_t *)
{
    return QVT_STATUS_CMD_NOTSUPP;
}
qvt_status_t qvtl_vf_delete(qvtl_t *, uint16_t)
{
    return QVT_STATUS_CMD_NOTSUPP;
}
qvt_status_t qvtl_vf_list(qvtl_t *, uint16_t *, int *)
{
    return QVT_STATUS_CMD_NOTSUPP;
}
qvt_status_t qvtl_vf_list_all(qvtl_t *, uint16_t *, int *)
{
    return QVT_STATUS_CMD_NOTSUPP;
}
qvt_status_t qvtl_vf_get_attr(qvtl_t *, uint16_t, qvt_vf_attr_t *)
{
    return QVT_STATUS_CMD_NOTSUPP;
}
