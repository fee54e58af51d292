// Registration, unregistration and delivery of the eight event classes.
#include <string.h>

#include "qvtl_aen.h"
#include "qvtl_aen_lists.h"
#include "qvtl_discovery.h"
#include "qvtl_lport.h"

namespace {

// The eight lists; module state for the life of the process.
struct aen_lists {
    qvtl_aen_list<qvtl_adapter_aen_cbhandle_t> adapter;
    qvtl_aen_list<qvtl_port_aen_cbhandle_t> port;
    qvtl_aen_list<qvtl_lport_aen_cbhandle_t> lport;
    qvtl_aen_list<qvtl_rport_aen_cbhandle_t> rport;
    qvtl_aen_list<qvtl_itnim_aen_cbhandle_t> itnim;
    qvtl_aen_list<qvtl_audit_aen_cbhandle_t> audit;
    qvtl_aen_list<qvtl_ioc_aen_cbhandle_t> ioc;
    qvtl_aen_list<qvtl_ethport_aen_cbhandle_t> ethport;
};

aen_lists &lists()
{
    static aen_lists l;
    return l;
}

// Allocates and fills the record of a class registered for one function;
// the class's filter data is copied from `data` when given.
template <class Rec, class Cb, class Data>
qvt_status_t register_for_function(qvtl_aen_list<Rec> &list, qvtl_t *qvtl, Cb cbfn, void *userData,
                                   const Data *data, uint32_t flags, Rec **out)
{
    if (!out || !cbfn)
        return QVT_STATUS_EINVAL;
    Rec *rec = qvtl_aen_new_record<Rec>();
    if (!rec)
        return QVT_STATUS_ENOMEM;
    rec->userData = userData;
    rec->cbfn = cbfn;
    if (data)
        rec->data = *data;
    rec->qvtl = qvtl;
    rec->flags = flags & ~(QVTL_AEN_FLAG_DELIVERED | QVTL_AEN_FLAG_IN_DELIVERY);  // library marks
    rec->fd = qvtl ? qvtl->fd : -1;
    rec->inst = qvtl ? (int16_t)qvtl->instance : (int16_t)-1;
    return qvtl_aen_link(list, rec, out);
}

// The registration's instance compared as the driver's unsigned 16 bits: a
// registration without function (-1) matches no event.
bool same_instance(int16_t registered, uint16_t event)
{
    return registered >= 0 && (uint16_t)registered == event;
}

bool same_mac(const mac_t &a, const mac_t &b)
{
    return memcmp(a.mac, b.mac, sizeof a.mac) == 0;
}

// Serial numbers fill 12 bytes and need not be terminated.
bool same_serial(const char *a, const char *b)
{
    return strncmp(a, b, sizeof(qvt_adapter_aen_data_t::serial_num)) == 0;
}

bool snia_form(uint32_t flags)
{
    return (flags & QVTL_AEN_FLAG_SNIA) != 0;
}

// A SNIA-form callback, registered cast to the class's plain type.
template <class Snia, class Plain>
Snia as_snia(Plain cbfn)
{
    return reinterpret_cast<Snia>(reinterpret_cast<void (*)(void)>(cbfn));
}

}  // namespace

// ---- Adapter -------------------------------------------------------------

qvt_status_t qvtl_adapter_aen_register(qvtl_adapter_t *adapter, qvtl_adapter_aen_cbfn_t cbfn,
                                       void *userData, qvtl_adapter_aen_cbhandle_t **out,
                                       uint32_t flags)
{
    if (!out || !cbfn)
        return QVT_STATUS_EINVAL;
    auto *rec = qvtl_aen_new_record<qvtl_adapter_aen_cbhandle_t>();
    if (!rec)
        return QVT_STATUS_ENOMEM;
    rec->userData = userData;
    rec->cbfn = cbfn;
    rec->flags = flags & ~(QVTL_AEN_FLAG_DELIVERED | QVTL_AEN_FLAG_IN_DELIVERY);  // library marks
    rec->fd = -1;
    rec->any_adapter = adapter == nullptr;
    if (adapter) {
        memcpy(rec->data.serial_num, adapter->serial_num, sizeof rec->data.serial_num);
        if (qvtl_t *first = qvtl_adapter_get_first_ioc(adapter)) {
            rec->pwwn = first->pwwn;
            rec->fd = first->fd;
        }
    }
    return qvtl_aen_link(lists().adapter, rec, out);
}

qvt_status_t qvtl_adapter_aen_unregister(qvtl_adapter_aen_cbhandle_t *handle)
{
    return qvtl_aen_unlink(lists().adapter, handle, false);
}

qvt_status_t qvtl_adapter_event(qvt_adapter_aen_data_t *data, qvt_adapter_aen_event_t event,
                                qvt_timeval_t tv)
{
    if (!data)
        return QVT_STATUS_EINVAL;
    uint32_t code = qvtl_snia_event_convert(QVT_AEN_CAT_ADAPTER, (uint32_t)event);
    return qvtl_aen_deliver(
        lists().adapter,
        [&](const qvtl_adapter_aen_cbhandle_t &r) {
            if (r.any_adapter)
                return event == QVT_ADAPTER_AEN_ADD;
            return same_serial(data->serial_num, r.data.serial_num);
        },
        [&](const qvtl_aen_pick<qvtl_adapter_aen_cbhandle_t> &p) {
            if (snia_form(p.flags))
                as_snia<qvtl_adapter_aen_snia_cbfn_t>(p.cbfn)(p.userData, data->pwwn, code);
            else
                p.cbfn(p.userData, event, data, tv);
        });
}

// ---- Port ----------------------------------------------------------------

qvt_status_t qvtl_port_aen_register(qvtl_t *qvtl, qvtl_port_aen_cbfn_t cbfn, void *userData,
                                    qvt_port_aen_data_t *data, qvtl_port_aen_cbhandle_t **out)
{
    // An FC or FCoE function is found by its WWN, an Ethernet one by its MAC.
    qvt_port_aen_data_t filter{};
    if (qvtl && data) {
        if (qvtl->ioc_type == QVT_IOC_TYPE_LL)
            filter.mac = data->mac;
        else
            filter.pwwn = data->pwwn;
    }
    return register_for_function(lists().port, qvtl, cbfn, userData, &filter, 0, out);
}

qvt_status_t qvtl_port_aen_unregister(qvtl_port_aen_cbhandle_t *handle)
{
    return qvtl_aen_unlink(lists().port, handle, true);
}

qvt_status_t qvtl_port_event(uint16_t inst, qvt_port_aen_data_t *data, qvt_port_aen_event_t event,
                             qvt_timeval_t tv)
{
    if (!data)
        return QVT_STATUS_EINVAL;
    return qvtl_aen_deliver(
        lists().port,
        [&](const qvtl_port_aen_cbhandle_t &r) {
            return same_instance(r.inst, inst) && ((data->pwwn != 0 && data->pwwn == r.data.pwwn) ||
                                                   same_mac(data->mac, r.data.mac));
        },
        [&](const qvtl_aen_pick<qvtl_port_aen_cbhandle_t> &p) {
            p.cbfn(p.userData, event, data, tv);
        });
}

// ---- Logical port --------------------------------------------------------

qvt_status_t qvtl_lport_aen_register(qvtl_t *qvtl, qvtl_lport_aen_cbfn_t cbfn, void *userData,
                                     qvt_lport_aen_data_t *data, qvtl_lport_aen_cbhandle_t **out,
                                     uint32_t flags)
{
    return register_for_function(lists().lport, qvtl, cbfn, userData, data, flags, out);
}

qvt_status_t qvtl_lport_aen_unregister(qvtl_lport_aen_cbhandle_t *handle)
{
    return qvtl_aen_unlink(lists().lport, handle, false);
}

qvt_status_t qvtl_lport_event(uint16_t inst, qvt_lport_aen_data_t *data,
                              qvt_lport_aen_event_t event, qvt_timeval_t tv)
{
    if (!data)
        return QVT_STATUS_EINVAL;
    uint32_t code = qvtl_snia_event_convert(QVT_AEN_CAT_LPORT, (uint32_t)event);
    return qvtl_aen_deliver(
        lists().lport,
        [&](const qvtl_lport_aen_cbhandle_t &r) {
            if (!same_instance(r.inst, inst))
                return false;
            if (event == QVT_LPORT_AEN_NEW)
                return r.data.lpwwn == 0;
            return data->lpwwn == r.data.lpwwn;
        },
        [&](qvtl_lport_aen_cbhandle_t &r, qvtl_aen_pick<qvtl_lport_aen_cbhandle_t> &p) {
            // The SNIA form names the logical port's FC address (0 when its
            // attributes cannot be read); an event of no known function ends
            // the delivery. The attributes are asked of the registration's
            // own FC function: the Ethernet driver numbers its functions
            // from 0 too.
            if (!snia_form(p.flags) || event == QVT_LPORT_AEN_NEW)
                return true;
            qvtl_t *ioc = qvtl_adapter_get_ioc_by_inst(inst);
            if (!ioc)
                return false;
            qvt_lport_attr_t attr;
            if (qvtl_lport_get_attr(r.qvtl ? r.qvtl : ioc, 0, data->lpwwn, &attr) == QVT_STATUS_OK)
                p.extra = attr.pid;
            return true;
        },
        [&](const qvtl_aen_pick<qvtl_lport_aen_cbhandle_t> &p) {
            if (snia_form(p.flags))
                as_snia<qvtl_lport_aen_snia_cbfn_t>(p.cbfn)(p.userData, data->lpwwn, code, p.extra);
            else
                p.cbfn(p.userData, event, data, tv);
        });
}

// ---- Remote port ---------------------------------------------------------

qvt_status_t qvtl_rport_aen_register(qvtl_t *qvtl, qvtl_rport_aen_cbfn_t cbfn, void *userData,
                                     qvt_rport_aen_data_t *data, qvtl_rport_aen_cbhandle_t **out)
{
    return register_for_function(lists().rport, qvtl, cbfn, userData, data, 0, out);
}

qvt_status_t qvtl_rport_aen_unregister(qvtl_rport_aen_cbhandle_t *handle)
{
    return qvtl_aen_unlink(lists().rport, handle, true);
}

qvt_status_t qvtl_rport_event(uint16_t inst, qvt_rport_aen_data_t *data,
                              qvt_rport_aen_event_t event, qvt_timeval_t tv)
{
    if (!data)
        return QVT_STATUS_EINVAL;
    return qvtl_aen_deliver(
        lists().rport,
        [&](const qvtl_rport_aen_cbhandle_t &r) {
            return same_instance(r.inst, inst) && data->lpwwn == r.data.lpwwn;
        },
        [&](const qvtl_aen_pick<qvtl_rport_aen_cbhandle_t> &p) {
            p.cbfn(p.userData, event, data, tv);
        });
}

// ---- Nexus ---------------------------------------------------------------

qvt_status_t qvtl_itnim_aen_register(qvtl_t *qvtl, qvtl_itnim_aen_cbfn_t cbfn, void *userData,
                                     qvt_itnim_aen_data_t *data, qvtl_itnim_aen_cbhandle_t **out,
                                     uint32_t flags)
{
    return register_for_function(lists().itnim, qvtl, cbfn, userData, data, flags, out);
}

qvt_status_t qvtl_itnim_aen_unregister(qvtl_itnim_aen_cbhandle_t *handle)
{
    return qvtl_aen_unlink(lists().itnim, handle, false);
}

qvt_status_t qvtl_itnim_event(uint16_t inst, qvt_itnim_aen_data_t *data,
                              qvt_itnim_aen_event_t event, qvt_timeval_t tv)
{
    if (!data)
        return QVT_STATUS_EINVAL;
    uint32_t code = qvtl_snia_event_convert(QVT_AEN_CAT_ITNIM, (uint32_t)event);
    return qvtl_aen_deliver(
        lists().itnim,
        [&](const qvtl_itnim_aen_cbhandle_t &r) {
            return same_instance(r.inst, inst) && data->lpwwn == r.data.lpwwn &&
                   (r.data.rpwwn == 0 || r.data.rpwwn == data->rpwwn);
        },
        [&](const qvtl_aen_pick<qvtl_itnim_aen_cbhandle_t> &p) {
            if (snia_form(p.flags))
                as_snia<qvtl_itnim_aen_snia_cbfn_t>(p.cbfn)(p.userData, data->lpwwn, data->rpwwn,
                                                            code);
            else
                p.cbfn(p.userData, event, data, tv);
        });
}

// ---- Audit ---------------------------------------------------------------

qvt_status_t qvtl_audit_aen_register(qvtl_t *qvtl, qvtl_audit_aen_cbfn_t cbfn, void *userData,
                                     qvt_audit_aen_data_t *data, qvtl_audit_aen_cbhandle_t **out)
{
    return register_for_function(lists().audit, qvtl, cbfn, userData, data, 0, out);
}

qvt_status_t qvtl_audit_aen_unregister(qvtl_audit_aen_cbhandle_t *handle)
{
    return qvtl_aen_unlink(lists().audit, handle, true);
}

qvt_status_t qvtl_audit_event(uint16_t inst, qvt_audit_aen_data_t *data,
                              qvt_audit_aen_event_t event, qvt_timeval_t tv)
{
    if (!data)
        return QVT_STATUS_EINVAL;
    return qvtl_aen_deliver(
        lists().audit,
        [&](const qvtl_audit_aen_cbhandle_t &r) {
            return same_instance(r.inst, inst) && data->pwwn == r.data.pwwn;
        },
        [&](const qvtl_aen_pick<qvtl_audit_aen_cbhandle_t> &p) {
            p.cbfn(p.userData, event, data, tv);
        });
}

// ---- PCI function --------------------------------------------------------

qvt_status_t qvtl_ioc_aen_register(qvtl_t *qvtl, qvtl_ioc_aen_cbfn_t cbfn, void *userData,
                                   qvtl_ioc_aen_cbhandle_t **out)
{
    if (!out || !cbfn)
        return QVT_STATUS_EINVAL;
    auto *rec = qvtl_aen_new_record<qvtl_ioc_aen_cbhandle_t>();
    if (!rec)
        return QVT_STATUS_ENOMEM;
    rec->userData = userData;
    rec->qvtl = qvtl;
    rec->cbfn = cbfn;
    rec->fd = qvtl ? qvtl->fd : -1;
    rec->inst = qvtl ? (int16_t)qvtl->instance : (int16_t)-1;
    rec->ethernet = qvtl && qvtl->ioc_type == QVT_IOC_TYPE_LL;
    return qvtl_aen_link(lists().ioc, rec, out);
}

qvt_status_t qvtl_ioc_aen_unregister(qvtl_ioc_aen_cbhandle_t *handle)
{
    return qvtl_aen_unlink(lists().ioc, handle, true);
}

qvt_status_t qvtl_ioc_event(uint16_t inst, qvt_ioc_aen_data_t *data, qvt_ioc_aen_event_t event,
                            qvt_timeval_t tv)
{
    if (!data)
        return QVT_STATUS_EINVAL;
    // Both drivers number their functions from 0: the event's driver is told
    // by its function type.
    const int ethernet = data->ioc_type == QVT_IOC_TYPE_LL;
    return qvtl_aen_deliver(
        lists().ioc,
        [&](const qvtl_ioc_aen_cbhandle_t &r) {
            return same_instance(r.inst, inst) && r.ethernet == ethernet;
        },
        [&](const qvtl_aen_pick<qvtl_ioc_aen_cbhandle_t> &p) {
            p.cbfn(p.userData, event, data, tv);
        });
}

// ---- Ethernet port -------------------------------------------------------

qvt_status_t qvtl_ethport_aen_register(qvtl_t *qvtl, qvtl_ethport_aen_cbfn_t cbfn, void *userData,
                                       qvt_ethport_aen_data_t * /*data: the handle's MAC is used*/,
                                       qvtl_ethport_aen_cbhandle_t **out)
{
    qvt_ethport_aen_data_t filter{};
    if (qvtl)
        filter.mac = qvtl->mac;
    return register_for_function(lists().ethport, qvtl, cbfn, userData, &filter, 0, out);
}

qvt_status_t qvtl_ethport_aen_unregister(qvtl_ethport_aen_cbhandle_t *handle)
{
    return qvtl_aen_unlink(lists().ethport, handle, true);
}

qvt_status_t qvtl_ethport_event(uint16_t inst, qvt_ethport_aen_data_t *data,
                                qvt_ethport_aen_event_t event, qvt_timeval_t tv)
{
    if (!data)
        return QVT_STATUS_EINVAL;
    return qvtl_aen_deliver(
        lists().ethport,
        [&](const qvtl_ethport_aen_cbhandle_t &r) {
            return same_instance(r.inst, inst) && same_mac(data->mac, r.data.mac);
        },
        [&](const qvtl_aen_pick<qvtl_ethport_aen_cbhandle_t> &p) {
            p.cbfn(p.userData, event, data, tv);
        });
}
