// Adapter trunking.
#include "qvtl_trunk.h"

#include "qvt_ioc_records.h"
#include "qvtl_discovery.h"
#include "qvtl_send.h"
#include "qvtl_ioc.h"
#include "qvtl_port.h"
#include "qvtl_qos.h"

namespace {

// A null result means that no FC function was found for port number p; the callers below test for
// it before sending a command.
qvtl_t *fc_of(qvtl_adapter_t *ad, int p)
{
    return qvtl_port_get_first_fcioc(qvtl_adapter_get_port(ad, p));
}

// What every FC function must agree on before trunking.
struct Reference {
    bool set = false;
    uint8_t speed = 0;
    bool qos = false;
    uint8_t high = 0, med = 0, low = 0;
    uint8_t trl = 0;
};

// Two groups of tests: first the states that rule out trunking for this function alone, then the
// settings that must equal those in ref. It only reads attributes, so a refusal leaves the
// function as it was. Where several tests would fail, the earliest one decides the status
// returned.
qvt_status_t check_function(qvtl_t *ioc, Reference &ref)
{
    qvt_port_attr_t pa;
    qvt_status_t st = qvtl_port_get_attr(ioc, &pa);
    if (st != QVT_STATUS_OK)
        return st;
    if (pa.pport_cfg.trunked)
        return QVT_STATUS_TRUNK_ENABLED;
    if (pa.pport_cfg.topology == QVT_PORT_TOPOLOGY_LOOP)
        return QVT_STATUS_TOPOLOGY_LOOP;
    qvt_faa_attr_t faa;
    st = qvtl_faa_query(ioc, &faa);
    if (st != QVT_STATUS_OK)
        return st;
    // A port whose WWN comes from the fabric cannot join a trunk.
    if (faa.pwwn_source == QVT_FAA_FABRIC)
        return QVT_STATUS_ERROR_FAA_OPER;
    if (pa.pport_cfg.bb_cr_enabled)
        return QVT_STATUS_ERROR_BBCR_ENABLED;
    qvt_qos_attr_t qos;
    st = qvtl_qos_get_attr(ioc, &qos);
    if (st != QVT_STATUS_OK)
        return st;
    qvtl_trl_attr_t trl;
    st = qvtl_ratelim_get_attr(ioc, &trl);
    if (st != QVT_STATUS_OK)
        return st;
    // Reached only after the single-function tests, so the reference never comes from a function
    // that is itself unfit. The values follow the declaration order of Reference; qos.state is
    // reduced to on or off.
    if (!ref.set) {
        ref = {true,           pa.pport_cfg.speed, qos.state != 0, qos.qos_bw.high,
               qos.qos_bw.med, qos.qos_bw.low,     trl.trlenabled};
        return QVT_STATUS_OK;
    }
    // The bandwidth shares are compared even when QoS is off on both sides: 60/30/10 against
    // 50/30/20 is a mismatch whatever the state.
    if ((qos.state != 0) != ref.qos || qos.qos_bw.high != ref.high || qos.qos_bw.med != ref.med ||
        qos.qos_bw.low != ref.low)
        return QVT_STATUS_QOS_MISMATCH;
    if (trl.trlenabled != ref.trl)
        return QVT_STATUS_TRL_MISMATCH;
    if (pa.pport_cfg.speed != ref.speed)
        return QVT_STATUS_SPEED_MISMATCH;
    return QVT_STATUS_OK;
}

}  // namespace

qvt_status_t qvtl_port_enable_trunk(qvtl_t *qvtl)
{
    return qvtl_send_header(qvtl, QVT_IOCMD_TRUNK_ENABLE);
}

qvt_status_t qvtl_port_disable_trunk(qvtl_t *qvtl)
{
    return qvtl_send_header(qvtl, QVT_IOCMD_TRUNK_DISABLE);
}

qvt_status_t qvtl_port_get_trunk_attr(qvtl_t *qvtl, qvt_trunk_attr_t *attr)
{
    if (!qvtl || !attr)
        return QVT_STATUS_EINVAL;
    return qvtl_query_attr<qvt_ioctl_trunk_attr_t>(qvtl, QVT_IOCMD_TRUNK_GET_ATTR, attr);
}

qvt_status_t qvtl_adapter_is_trunk_capable(qvtl_adapter_t *adapter)
{
    // The attributes are read through one IOC and stand for the whole card.
    qvtl_t *first = qvtl_adapter_get_first_ioc(adapter);
    if (!first)
        return QVT_STATUS_FAILED;
    qvt_ioc_attr_t attr;
    qvt_status_t st = qvtl_ioc_get_attr(first, &attr);
    if (st != QVT_STATUS_OK)
        return st;
    // The order picks the reason reported: a mezzanine card that is also a converged adapter
    // yields QVT_STATUS_TRUNK_UNSUPP_MEZZ.
    if (attr.adapter_attr.is_mezz)
        return QVT_STATUS_TRUNK_UNSUPP_MEZZ;
    if (attr.adapter_attr.cna_capable)
        return QVT_STATUS_TRUNK_UNSUPP_CNA;
    if (adapter->port_count <= 1)
        return QVT_STATUS_TRUNK_UNSUPP_SINGLE_PORT;
    return QVT_STATUS_OK;
}

// The adapter `ad_id` when it can trunk; else NULL with the reason in `st`
// (QVT_STATUS_FAILED for no such adapter).
static qvtl_adapter_t *trunk_capable_adapter(int ad_id, qvt_status_t &st)
{
    qvtl_adapter_t *ad = qvtl_adapter_get_by_idx(ad_id);
    st = ad ? qvtl_adapter_is_trunk_capable(ad) : QVT_STATUS_FAILED;
    return st == QVT_STATUS_OK ? ad : nullptr;
}

// Works in two passes: every FC function is checked before the first port is switched, so a
// mismatch changes nothing.
qvt_status_t qvtl_trunk_enable(int ad_id)
{
    qvt_status_t st;
    qvtl_adapter_t *ad = trunk_capable_adapter(ad_id, st);
    if (!ad)
        return st;
    int nports = ad->port_count;
    Reference ref;
    for (int p = 0; p < nports; p++) {
        qvtl_port_t *port = qvtl_adapter_get_port(ad, p);
        // port_count is the highest port number plus one, so a number in between may have no port.
        for (int id = 0; port && id < qvtl_port_get_ioc_count(port); id++) {
            // FC and Ethernet handles share one id range within a port, so an id without an FC
            // handle is skipped.
            qvtl_t *ioc = qvtl_port_get_fcioc(port, id);
            if (!ioc)
                continue;
            st = check_function(ioc, ref);
            if (st != QVT_STATUS_OK)
                return st;
        }
    }
    for (int p = 0; p < nports; p++) {
        qvtl_t *fc = fc_of(ad, p);
        if (!fc)
            continue;
        st = qvtl_port_enable_trunk(fc);
        if (st == QVT_STATUS_OK)
            continue;
        // Undo in reverse order. If port 1 fails, port 0 is switched off again; the undo results
        // are dropped so that st still holds the status of port 1.
        for (int q = p - 1; q >= 0; q--) {
            if (!qvtl_adapter_get_port(ad, q))
                return QVT_STATUS_FAILED;
            if (qvtl_t *done = fc_of(ad, q))
                qvtl_port_disable_trunk(done);
        }
        return st;
    }
    return QVT_STATUS_OK;
}

// Reads the state of the ports first and switches afterwards. What it finds selects the path: none
// trunked, some trunked, or all trunked.
qvt_status_t qvtl_trunk_disable(int ad_id)
{
    qvt_status_t st;
    qvtl_adapter_t *ad = trunk_capable_adapter(ad_id, st);
    if (!ad)
        return st;
    // The trunked ports are kept as bits of a 32-bit mask, so p must stay below 32 for the shift
    // to be valid.
    int nports = ad->port_count > 32 ? 32 : ad->port_count;
    uint32_t trunked = 0;
    int untrunked = 0;
    for (int p = 0; p < nports; p++) {
        qvtl_t *fc = fc_of(ad, p);
        // Stricter than enabling: a port number without an FC function ends the call here, before
        // anything is switched.
        if (!fc)
            return QVT_STATUS_NO_PORT_INSTANCE;
        qvt_port_attr_t pa;
        st = qvtl_port_get_attr(fc, &pa);
        if (st != QVT_STATUS_OK)
            return st;
        if (pa.pport_cfg.trunked)
            trunked |= 1u << p;
        else
            untrunked++;
    }
    if (!trunked)
        return QVT_STATUS_TRUNK_DISABLED;
    if (untrunked) {
        // A half-done earlier change: finish switching off.
        st = QVT_STATUS_OK;
        for (int p = 0; p < nports; p++) {
            // With ports 0 and 1 and trunked equal to 0x2, only port 1 gets the command.
            if (!(trunked & (1u << p)))
                continue;
            qvtl_t *fc = fc_of(ad, p);
            if (!fc)
                return QVT_STATUS_NO_PORT_INSTANCE;
            st = qvtl_port_disable_trunk(fc);
        }
        return st;
    }
    // All ports are trunked here. They are switched off from the highest number down, the reverse
    // of enabling.
    for (int p = nports - 1; p >= 0; p--) {
        qvtl_t *fc = fc_of(ad, p);
        if (!fc)
            return QVT_STATUS_NO_PORT_INSTANCE;
        st = qvtl_port_disable_trunk(fc);
        if (st == QVT_STATUS_OK)
            continue;
        // The ports above p are already off, so they are switched back on. With two ports, a
        // failure at port 0 re-enables port 1 and returns the status of port 0.
        for (int q = p + 1; q < nports; q++) {
            if (!qvtl_adapter_get_port(ad, q))
                return QVT_STATUS_NO_PORT_INSTANCE;
            if (qvtl_t *done = fc_of(ad, q))
                qvtl_port_enable_trunk(done);
        }
        return st;
    }
    return QVT_STATUS_OK;
}

qvt_status_t qvtl_trunk_query(uint32_t ad_id, qvt_trunk_attr_t *attr)
{
    qvtl_adapter_t *ad = qvtl_adapter_get_by_idx((int)ad_id);
    if (!ad)
        return QVT_STATUS_FAILED;
    qvt_status_t st = qvtl_adapter_is_trunk_capable(ad);
    if (st != QVT_STATUS_OK)
        return st;
    // The first port that exists gives the answer for the whole trunk; later ports are not tried,
    // even when this one has no FC function.
    for (int p = 0; p < ad->port_count; p++) {
        qvtl_port_t *port = qvtl_adapter_get_port(ad, p);
        if (!port)
            continue;
        qvtl_t *fc = qvtl_port_get_first_fcioc(port);
        return fc ? qvtl_port_get_trunk_attr(fc, attr) : QVT_STATUS_NO_PORT_INSTANCE;
    }
    return QVT_STATUS_FAILED;
}

qvt_status_t qvtl_trunk_get_ports_state(qvtl_t *qvtl)
{
    // Adapter ids start at 1, so an ad_id of 0 names no adapter and is refused without a lookup.
    qvtl_adapter_t *ad = qvtl && qvtl->ad_id ? qvtl_adapter_get_by_idx(qvtl->ad_id) : nullptr;
    if (!ad)
        return QVT_STATUS_FAILED;
    for (int p = 0; p < ad->port_count; p++) {
        qvtl_t *fc = fc_of(ad, p);
        if (!fc)
            continue;
        qvt_port_attr_t pa;
        qvt_status_t st = qvtl_port_get_attr(fc, &pa);
        if (st != QVT_STATUS_OK)
            return st;
        // The first FC port found untrunked settles the result, and the ports after it are not
        // read.
        if (!pa.pport_cfg.trunked)
            return QVT_STATUS_OK;
        if (pa.port_state != QVT_PORT_ST_DISABLED)
            return QVT_STATUS_NEED_PORTS_DISABLE;
    }
    return QVT_STATUS_OK;
}
