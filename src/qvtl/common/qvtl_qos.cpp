// QoS and target rate limiting.
#include "qvtl_qos.h"

#include "qvtl_config.h"
#include "qvtl_config_setters.h"
#include "qvtl_discovery.h"
#include "qvtl_send.h"
#include "qvtl_port.h"

namespace {

// Switches QoS and target rate limiting by reading the port's attributes, refusing combinations
// that conflict, and then sending the command and recording the new setting. A QoS change on an
// untrunked port is a single step on the handle. On a trunked adapter the same step runs on each
// port with an FC-side function, with the opposite step as its undo, and the links are restarted
// afterwards.
qvt_status_t fc_only(qvtl_t *qvtl)
{
    if (!qvtl)
        return QVT_STATUS_EINVAL;
    return qvtl->ioc_type == QVT_IOC_TYPE_FC ? QVT_STATUS_OK : QVT_STATUS_QOS_FC_ONLY;
}

// The internal enable and disable both have this form, so each can serve as the step with the
// other as its undo.
typedef qvt_status_t (*PortStep)(qvtl_t *);

// The adapter-wide QoS change of a trunked adapter, through port 0.
qvt_status_t qos_trunked(qvtl_t *qvtl, PortStep step, PortStep undo)
{
    qvtl_adapter_t *ad = qvtl_adapter_get_by_idx(qvtl->ad_id);
    if (!ad)
        return QVT_STATUS_FAILED;
    int nports = ad->port_count;
    // The caller must pass a handle on port 0, although the change then covers the whole adapter.
    if (qvtl->port_num != 0)
        return QVT_STATUS_PORT0_ONLY;
    // Gives the first FC or FCoE function of a port, or null if it has none; the loops below skip
    // such ports.
    auto fc_of = [&](int p) { return qvtl_port_get_first_fcioc(qvtl_adapter_get_port(ad, p)); };
    for (int p = 0; p < nports; p++) {
        qvtl_t *fc = fc_of(p);
        if (!fc)
            continue;
        qvt_status_t st = step(fc);
        if (st == QVT_STATUS_OK)
            continue;
        // Ports before the failing one are put back. With 4 ports and a failure at p = 2, ports 0
        // and 1 are undone, port 3 is never tried and the step's status is returned. A port that
        // already has QoS on also counts as failing, with QVT_STATUS_QOS_ENABLED.
        for (int q = 0; q < p; q++) {
            qvtl_t *done = fc_of(q);
            if (!done)
                continue;
            qvt_status_t u = undo(done);
            // A failed undo stops the rollback, and its status replaces that of the step.
            if (u != QVT_STATUS_OK)
                return u;
        }
        return st;
    }
    // Restart the links so that the setting takes effect.
    for (int p = 0; p < nports; p++)
        if (qvtl_t *fc = fc_of(p)) {
            // All the ports go down before the first comes up again. An error in either loop
            // returns at once and does not undo the QoS change.
            qvt_status_t st = qvtl_port_disable(fc);
            if (st != QVT_STATUS_OK)
                return st;
        }
    for (int p = 0; p < nports; p++)
        if (qvtl_t *fc = fc_of(p)) {
            qvt_status_t st = qvtl_port_enable(fc);
            if (st != QVT_STATUS_OK)
                return st;
        }
    return QVT_STATUS_OK;
}

qvt_status_t qos_change(qvtl_t *qvtl, PortStep step, PortStep undo)
{
    if (!qvtl)
        return QVT_STATUS_EINVAL;
    qvt_port_attr_t pa;
    qvt_status_t st = qvtl_port_get_attr(qvtl, &pa);
    if (st != QVT_STATUS_OK)
        return st;
    // Trunking is read from the port behind the handle. Without it the step runs on the handle
    // directly, with no restart of the link.
    return pa.pport_cfg.trunked ? qos_trunked(qvtl, step, undo) : step(qvtl);
}

}  // namespace

qvt_status_t qvtl_qos_enable_internal(qvtl_t *qvtl)
{
    qvt_status_t st = fc_only(qvtl);
    if (st != QVT_STATUS_OK)
        return st;
    qvt_port_attr_t pa;
    st = qvtl_port_get_attr(qvtl, &pa);
    if (st != QVT_STATUS_OK)
        return st;
    // QoS being on already is reported before any conflict. The checks after it cover rate
    // limiting, loop topology and BB-credit recovery, and nothing is sent if one of them matches.
    if (pa.pport_cfg.qos_enabled == 1)
        return QVT_STATUS_QOS_ENABLED;
    if (pa.pport_cfg.ratelimit)
        return QVT_STATUS_ERROR_TRL_ENABLED;
    if (pa.pport_cfg.topology == QVT_PORT_TOPOLOGY_LOOP)
        return QVT_STATUS_TOPOLOGY_LOOP;
    if (pa.pport_cfg.bb_cr_enabled)
        return QVT_STATUS_ERROR_BBCR_ENABLED;
    return qvtl_switch_and_record(qvtl, QVT_IOCMD_QOS_ENABLE,
                                  [&] { qvtl_config_qos(qvtl, QVT_TRUE); });
}

qvt_status_t qvtl_qos_disable_internal(qvtl_t *qvtl)
{
    qvt_status_t st = fc_only(qvtl);
    if (st != QVT_STATUS_OK)
        return st;
    // Needs no look at the port's attributes, so as the undo of an enable it is not held up by the
    // conflict checks.
    return qvtl_switch_and_record(qvtl, QVT_IOCMD_QOS_DISABLE,
                                  [&] { qvtl_config_qos(qvtl, QVT_FALSE); });
}

qvt_status_t qvtl_qos_enable(qvtl_t *qvtl)
{
    return qos_change(qvtl, qvtl_qos_enable_internal, qvtl_qos_disable_internal);
}

qvt_status_t qvtl_qos_disable(qvtl_t *qvtl)
{
    return qos_change(qvtl, qvtl_qos_disable_internal, qvtl_qos_enable_internal);
}

qvt_status_t qvtl_qos_get_attr(qvtl_t *qvtl, qvt_qos_attr_t *attr)
{
    qvt_status_t st = fc_only(qvtl);
    if (st != QVT_STATUS_OK)
        return st;
    return qvtl_query_attr<qvt_ioctl_qos_attr_t>(qvtl, QVT_IOCMD_QOS_GET_ATTR, attr);
}

qvt_status_t qvtl_qos_get_vc_attr(qvtl_t *qvtl, qvt_qos_vc_attr_t *attr)
{
    qvt_status_t st = fc_only(qvtl);
    if (st != QVT_STATUS_OK)
        return st;
    return qvtl_query_attr<qvt_ioctl_qos_vc_attr_t>(qvtl, QVT_IOCMD_QOS_GET_VC_ATTR, attr);
}

qvt_status_t qvtl_qos_get_stats(qvtl_t *qvtl, const qvtl_stats_t **stats_desc,
                                qvt_fcport_stats_t *stats)
{
    qvt_status_t st = fc_only(qvtl);
    if (st != QVT_STATUS_OK)
        return st;
    // The whole 368-byte record is exchanged, not the 80 bytes of the code.
    qvtl_cmd<qvt_ioctl_qos_stats_t> c;
    st = qvtl_send_for_ioc(qvtl, QVT_IOCMD_QOS_GET_STATS, c);
    if (st == QVT_STATUS_OK) {
        // Both outputs are optional here, unlike in qvtl_port_get_stats, where a null stats is
        // refused.
        if (stats)
            *stats = c.rec.stats;
        if (stats_desc)
            *stats_desc = &qvtl_qvt_fcport_stats;
    }
    return st;
}

qvt_status_t qvtl_qos_reset_stats(qvtl_t *qvtl)
{
    qvt_status_t st = fc_only(qvtl);
    if (st != QVT_STATUS_OK)
        return st;
    qvtl_cmd<qvt_ioctl_gen_t> c;
    return qvtl_send_for_ioc(qvtl, QVT_IOCMD_QOS_RESET_STATS, c);
}

qvt_status_t qvtl_qos_set_bw(qvtl_t *qvtl, uint8_t high, uint8_t med, uint8_t low)
{
    qvt_status_t st = fc_only(qvtl);
    if (st != QVT_STATUS_OK)
        return st;
    qvt_port_attr_t pa;
    st = qvtl_port_get_attr(qvtl, &pa);
    if (st != QVT_STATUS_OK)
        return st;
    if (pa.pport_cfg.ratelimit)
        return QVT_STATUS_ERROR_TRL_ENABLED;
    qvtl_cmd<qvt_ioctl_qos_bw_t> c;
    // The shares follow the leading 1 in the order high, medium, low, so 60, 30 and 10 become {1,
    // 60, 30, 10}. Their sum is not checked here.
    c.rec.qos_bw = {1, high, med, low};
    return qvtl_send_for_ioc(qvtl, QVT_IOCMD_QOS_SET_BW, c);
}

qvt_status_t qvtl_ratelim_enable(qvtl_t *qvtl)
{
    if (!qvtl)
        return QVT_STATUS_EINVAL;
    qvt_port_attr_t pa;
    qvt_status_t st = qvtl_port_get_attr(qvtl, &pa);
    if (st != QVT_STATUS_OK)
        return st;
    if (pa.pport_cfg.ratelimit)
        return QVT_STATUS_RLIM_EN;
    // The counterpart of the rate limit check in qvtl_qos_enable_internal: whichever of the two is
    // switched on first blocks the other.
    if (pa.pport_cfg.qos_enabled)
        return QVT_STATUS_ERROR_QOS_ENABLED;
    if (pa.pport_cfg.topology == QVT_PORT_TOPOLOGY_LOOP)
        return QVT_STATUS_TOPOLOGY_LOOP;
    return qvtl_switch_and_record(qvtl, QVT_IOCMD_RATELIM_ENABLE,
                                  [&] { qvtl_config_ratelim(qvtl, QVT_TRUE); });
}

qvt_status_t qvtl_ratelim_disable(qvtl_t *qvtl)
{
    if (!qvtl)
        return QVT_STATUS_EINVAL;
    return qvtl_switch_and_record(qvtl, QVT_IOCMD_RATELIM_DISABLE,
                                  [&] { qvtl_config_ratelim(qvtl, QVT_FALSE); });
}

qvt_status_t qvtl_ratelim_set_speed(qvtl_t *qvtl, qvt_port_speed_t rlmspeed)
{
    if (!qvtl)
        return QVT_STATUS_EINVAL;
    qvtl_cmd<qvt_ioctl_trl_speed_t> c;
    c.rec.speed = rlmspeed;
    qvt_status_t st = qvtl_send_for_ioc(qvtl, QVT_IOCMD_RATELIM_SET_SPEED, c);
    // The store changes only after the driver took the speed. Whether rate limiting is on is not
    // checked, so the speed can be set beforehand.
    return st != QVT_STATUS_OK ? st
                               : qvtl_config_persist([&] { qvtl_config_defspeed(qvtl, rlmspeed); });
}

qvt_status_t qvtl_ratelim_get_attr(qvtl_t *qvtl, qvtl_trl_attr_t *attr)
{
    if (!qvtl || !attr)
        return QVT_STATUS_EINVAL;
    qvt_port_attr_t pa;
    qvt_status_t st = qvtl_port_get_attr(qvtl, &pa);
    if (st == QVT_STATUS_OK) {
        // Both values come from the general port attributes, with no command of their own. On
        // failure the caller's structure is left as it was.
        attr->trlenabled = pa.pport_cfg.ratelimit;
        attr->trldefspeed = pa.pport_cfg.trl_def_speed;
    }
    return st;
}
