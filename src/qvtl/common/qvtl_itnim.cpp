// Initiator-target nexuses: attributes, statistics, target-reset blocking
// (kept under "trs-cfg" in the configuration file) and IO throughput.
#include <cstring>

#include "qvtl_config.h"
#include "qvtl_config_setters.h"
#include "qvtl_ioc.h"
#include "qvtl_list_fetch.h"
#include "qvtl_lport.h"
#include "qvtl_stats_query.h"

namespace {

// Each nexus operation fills a command record with the handle's instance, the virtual fabric and
// the WWN pair in send_itnim, and attributes, statistics and resets pass that send as a callback
// to shared helpers. Changing target-reset blocking has two steps in a fixed order: the driver
// command first, then the configuration store, which is left alone when the driver refuses. The
// list of blocked resets comes through qvtl_list_fetch, and the throughput is worked out from a
// statistics record the caller already holds, without a command.
template <class T>
qvt_status_t send_itnim(qvtl_t *qvtl, uint32_t code, uint16_t vf_id, wwn_t lpwwn, wwn_t rpwwn,
                        qvtl_cmd<T> &c)
{
    c.rec.qvtd_num = (uint16_t)qvtl->instance;
    c.rec.vf_id = vf_id;
    c.rec.lpwwn = lpwwn;
    c.rec.rpwwn = rpwwn;
    return qvtl_send(qvtl, code, c);
}

// Enable (`disable` false) or disable target resets of one ITN, then record
// the pair in the store.
qvt_status_t trs_set(qvtl_t *qvtl, uint16_t vf_id, wwn_t lpwwn, wwn_t rpwwn, bool disable)
{
    // Checked here because both the WWN lookup and send_itnim need a handle, and send_itnim
    // dereferences it unchecked.
    if (!qvtl)
        return QVT_STATUS_EINVAL;
    // Zero is resolved before anything is sent, so that the driver and the store receive the same
    // real WWN. Without this the store would record the pair under 0.
    if (lpwwn == 0) {
        qvt_ioctl_ioc_info_t info;
        qvt_status_t st = qvtl_ioc_get_info(qvtl, &info);
        if (st != QVT_STATUS_OK)
            return st;
        lpwwn = info.pwwn;
    }
    qvtl_cmd<qvt_ioctl_itnim_attr_t> c;
    // One flag drives both steps: `disable` true sends the TRS_DISABLE code and later stores
    // QVT_TRUE, false sends TRS_ENABLE and stores QVT_FALSE.
    qvt_status_t st =
        send_itnim(qvtl, disable ? QVT_IOCMD_ITNIM_TRS_DISABLE : QVT_IOCMD_ITNIM_TRS_ENABLE, vf_id,
                   lpwwn, rpwwn, c);
    if (st != QVT_STATUS_OK)
        return st;
    // The store's status becomes the result, so a failure returned from here comes after the
    // driver has already accepted the change.
    return qvtl_config_erase([&] {
        return qvtl_config_trs_update(qvtl, vf_id, lpwwn, rpwwn, disable ? QVT_TRUE : QVT_FALSE);
    });
}

// The offset of the row named `name`, or -1.
intptr_t row_offset(const qvtl_stats_t *stats, const char *name)
{
    // Exact, case-sensitive match in which the first row wins. Offset 0 is a valid answer, which
    // is why a missing row is reported as -1.
    for (int32_t i = 0; i < stats->count; i++)
        if (strcmp(stats->desc[i].desc, name) == 0)
            return (intptr_t)stats->desc[i].offset;
    return -1;
}

}  // namespace

qvt_status_t qvtl_itnim_get_attr(qvtl_t *qvtl, uint16_t vf_id, wwn_t lpwwn, wwn_t rpwwn,
                                 qvt_itnim_attr_t *attr)
{
    // The member pointer names the part of the record that holds the answer, and the generic
    // lambda lets send_itnim deduce the record type from `c`.
    return qvtl_query_member(qvtl, &qvt_ioctl_itnim_attr_t::attr, attr, [&](auto &c) {
        return send_itnim(qvtl, QVT_IOCMD_ITNIM_GET_ATTR, vf_id, lpwwn, rpwwn, c);
    });
}

qvt_status_t qvtl_itnim_get_itnstats(qvtl_t *qvtl, uint16_t vf_id, wwn_t lpwwn, wwn_t rpwwn,
                                     const qvtl_stats_t **stats_desc, qvt_itnim_stats_t *stats)
{
    // The descriptor table passed here must describe the layout of qvt_itnim_stats_t, since
    // callers locate counters by the offsets in its rows.
    return qvtl_stats_read(qvtl, &qvt_ioctl_itnim_itnstats_t::stats, qvtl_qvt_itnim_stats,
                           stats_desc, stats, [&](auto &c) {
                               return send_itnim(qvtl, QVT_IOCMD_ITNIM_GET_ITNSTATS, vf_id, lpwwn,
                                                 rpwwn, c);
                           });
}

qvt_status_t qvtl_itnim_get_iostats(qvtl_t *qvtl, uint16_t vf_id, wwn_t lpwwn, wwn_t rpwwn,
                                    const qvtl_stats_t **stats_desc, qvt_itnim_iostats_t *stats)
{
    return qvtl_stats_read(qvtl, &qvt_ioctl_itnim_iostats_t::iostats, qvtl_qvt_itnim_iostats,
                           stats_desc, stats, [&](auto &c) {
                               return send_itnim(qvtl, QVT_IOCMD_ITNIM_GET_IOSTATS, vf_id, lpwwn,
                                                 rpwwn, c);
                           });
}

qvt_status_t qvtl_itnim_reset_stats(qvtl_t *qvtl, uint16_t vf_id, wwn_t lpwwn, wwn_t rpwwn)
{
    // The record type is spelled out because a reset has no answer member from which it could be
    // deduced.
    return qvtl_stats_reset<qvt_ioctl_itnim_reset_stats_t>(qvtl, [&](auto &c) {
        return send_itnim(qvtl, QVT_IOCMD_ITNIM_RESET_STATS, vf_id, lpwwn, rpwwn, c);
    });
}

qvt_status_t qvtl_itnim_trs_enable(qvtl_t *qvtl, uint16_t vf_id, wwn_t lpwwn, wwn_t rpwwn)
{
    return trs_set(qvtl, vf_id, lpwwn, rpwwn, false);
}

qvt_status_t qvtl_itnim_trs_disable(qvtl_t *qvtl, uint16_t vf_id, wwn_t lpwwn, wwn_t rpwwn)
{
    return trs_set(qvtl, vf_id, lpwwn, rpwwn, true);
}

qvt_status_t qvtl_itnim_trs_query(qvtl_t *qvtl, uint16_t *trs_count, qvt_trs_list_t *trs_list)
{
    // qvtl_list_fetch reads the handle's instance without a check, so a null handle has to be
    // stopped here.
    if (!qvtl || !trs_count || !trs_list)
        return QVT_STATUS_EINVAL;
    // The call takes no capacity from the caller: the area is always sized for QVT_TRS_LIST_MAX
    // entries, and `trs_list` must have room for as many.
    return qvtl_list_fetch<qvt_ioctl_itnim_trs_cfg_t>(
        qvtl, QVT_IOCMD_ITNIM_TRS_QUERY, sizeof(qvt_trs_list_t) * QVT_TRS_LIST_MAX,
        [&](qvt_ioctl_itnim_trs_cfg_t &r, uint8_t *area) {
            // The address travels as a 64-bit integer; going through uintptr_t widens a 32-bit
            // pointer without sign extension.
            r.trs_list = (uint64_t)(uintptr_t)area;
        },
        [&](const qvt_ioctl_itnim_trs_cfg_t &r, const uint8_t *area) {
            // The driver's count is clamped before it sizes the copy. With a maximum of 16, a
            // reported 20 copies 16 entries and returns 16, while a reported 3 copies 3.
            uint16_t n = r.trs_count < QVT_TRS_LIST_MAX ? r.trs_count : QVT_TRS_LIST_MAX;
            *trs_count = n;
            memcpy(trs_list, area, sizeof *trs_list * n);
        });
}

qvt_status_t qvtl_itnim_trs_clear(qvtl_t *qvtl)
{
    if (!qvtl)
        return QVT_STATUS_EINVAL;
    // The generic record is enough because a clear names no fabric or WWN, only the instance.
    qvtl_cmd<qvt_ioctl_gen_t> c;
    c.rec.qvtd_num = (uint16_t)qvtl->instance;
    qvt_status_t st = qvtl_send(qvtl, QVT_IOCMD_ITNIM_TRS_CLEAR, c);
    if (st != QVT_STATUS_OK)
        return st;
    // The stored entries go only after the driver has dropped its own, so a refused clear leaves
    // both sides as they were.
    return qvtl_config_erase([&] { return qvtl_config_trs_clear(qvtl); });
}

uint32_t qvtl_itnim_get_iothroughput(const qvtl_stats_t *stats,
                                     const qvt_itnim_iostats_t *itnim_iostats)
{
    if (!stats || !itnim_iostats)
        return 0;
    uint32_t sum = 0;
    // These texts must match the table's row names character for character; a renamed row would
    // silently add 0 to the sum.
    for (const char *name : {"Read data transferred in bytes", "Write data transferred in bytes"}) {
        intptr_t off = row_offset(stats, name);
        // The sign is tested before the cast, since -1 as size_t would be huge. The second test
        // keeps the 4-byte read inside the record: for a record of 100 bytes, offset 96 is the
        // last one accepted.
        if (off < 0 || (size_t)off + 4 > sizeof *itnim_iostats)
            continue;
        uint32_t v;
        // A byte copy is used because an offset into `raw` need not be aligned for a uint32_t.
        memcpy(&v, itnim_iostats->raw + off, 4);
        sum += v;
    }
    return sum;
}
