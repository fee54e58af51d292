// Registration, unregistration and delivery of the eight event families.
#include <string.h>

#include <type_traits>

#include "qvtl_aen.h"
#include "qvtl_aen_lists.h"
#include "qvtl_discovery.h"
#include "qvtl_lport.h"
#include "qvtl_records_guard.h"

namespace {

// The eight families; module state for the life of the process (plain
// data without a destructor: a callback may still run as the process exits).
struct aen_families {
    // The flag is false for the three families that also have a SNIA call form (adapter, lport,
    // itnim): withdrawing an unknown handle from them fails without printing. The other five print
    // it.
    qvtl_aen_family<qvtl_adapter_aen_cbhandle_t> adapter{QVT_AEN_CAT_ADAPTER, false};
    qvtl_aen_family<qvtl_port_aen_cbhandle_t> port{QVT_AEN_CAT_PORT, true};
    qvtl_aen_family<qvtl_lport_aen_cbhandle_t> lport{QVT_AEN_CAT_LPORT, false};
    qvtl_aen_family<qvtl_rport_aen_cbhandle_t> rport{QVT_AEN_CAT_RPORT, true};
    qvtl_aen_family<qvtl_itnim_aen_cbhandle_t> itnim{QVT_AEN_CAT_ITNIM, false};
    qvtl_aen_family<qvtl_audit_aen_cbhandle_t> audit{QVT_AEN_CAT_AUDIT, true};
    qvtl_aen_family<qvtl_ioc_aen_cbhandle_t> ioc{QVT_AEN_CAT_IOC, true};
    qvtl_aen_family<qvtl_ethport_aen_cbhandle_t> ethport{QVT_AEN_CAT_ETHPORT, true};
};

// A member with a destructor, such as a std::vector for the records, would be torn down at exit
// while another thread may still be delivering. This stops the build instead.
static_assert(std::is_trivially_destructible<aen_families>::value,
              "the families outlive every destructor");

// Declared ahead because the fork handler calls it and its definition in turn names the handler.
aen_families &families();

// Runs in the child on the thread that forked, the only one left there. A family added to
// aen_families needs its line here too: without it, a mutex held by another thread at the fork
// would stay locked in the child and block the next registration or delivery.
void forget_deliveries_in_child()
{
    aen_families &f = families();
    f.adapter.forget_in_child();
    f.port.forget_in_child();
    f.lport.forget_in_child();
    f.rport.forget_in_child();
    f.itnim.forget_in_child();
    f.audit.forget_in_child();
    f.ioc.forget_in_child();
    f.ethport.forget_in_child();
}

aen_families &families()
{
    // Built at the first call, under the language's lock for local statics, so registering from
    // another unit's static initializer works as well.
    static aen_families f;
    // Being static, the initializer runs once and installs the handler once, however often
    // families() is called; the value itself is not used.
    [[maybe_unused]] static const int fork_hook =
        pthread_atfork(nullptr, nullptr, forget_deliveries_in_child);
    return f;
}

// The registration's instance compared as the driver's unsigned 16 bits: a
// registration without function (-1) matches no event.
bool same_instance(int16_t registered, uint16_t event)
{
    // The sign test has to come first: -1 cast to 16 bits is 65535 and would otherwise equal an
    // event of instance 65535.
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

// A SNIA-form callback, registered cast to the family's plain type.
template <class Snia, class Plain>
Snia as_snia(Plain cbfn)
{
    // A function may be called only through its own type, so this must restore exactly the type
    // the callback was written with. QVTL_AEN_FLAG_SNIA in the registration is what tells the two
    // forms apart; a plain callback registered with that flag would be called with the wrong
    // arguments.
    return reinterpret_cast<Snia>(reinterpret_cast<void (*)(void)>(cbfn));
}

}  // namespace

// ---- Registration --------------------------------------------------------

qvt_status_t qvtl_adapter_aen_register(qvtl_adapter_t *adapter, qvtl_adapter_aen_cbfn_t cbfn,
                                       void *userData, qvtl_adapter_aen_cbhandle_t **out,
                                       uint32_t flags)
{
    // A null adapter registers for added adapters only; otherwise the record is tied to one
    // adapter by serial number. The lambda completes the record before it is linked into the list,
    // so no delivery sees it half filled.
    return families().adapter.enroll(
        cbfn, userData, flags, out, [&](qvtl_adapter_aen_cbhandle_t &rec) {
            rec.fd = -1;
            rec.any_adapter = adapter == nullptr;
            if (!adapter)
                return;
            // The serial number is copied, so matching does not read the adapter object again.
            memcpy(rec.data.serial_num, adapter->serial_num, sizeof rec.data.serial_num);
            // An adapter without functions leaves the zero WWN of the fresh record and descriptor
            // -1; its events still match, since only the serial number is compared.
            if (qvtl_t *first = qvtl_adapter_get_first_ioc(adapter)) {
                rec.pwwn = first->pwwn;
                rec.fd = first->fd;
            }
        });
}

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
    // The filter is passed even when the caller gave no data; it is then all zero, and only the
    // address that suits the function's type is ever taken over.
    return families().port.enroll_for_function(qvtl, cbfn, userData, &filter, 0, out);
}

qvt_status_t qvtl_lport_aen_register(qvtl_t *qvtl, qvtl_lport_aen_cbfn_t cbfn, void *userData,
                                     qvt_lport_aen_data_t *data, qvtl_lport_aen_cbhandle_t **out,
                                     uint32_t flags)
{
    // With null data the record's lpwwn stays 0, which is the filter that qvtl_lport_event accepts
    // for new logical ports.
    return families().lport.enroll_for_function(qvtl, cbfn, userData, data, flags, out);
}

qvt_status_t qvtl_itnim_aen_register(qvtl_t *qvtl, qvtl_itnim_aen_cbfn_t cbfn, void *userData,
                                     qvt_itnim_aen_data_t *data, qvtl_itnim_aen_cbhandle_t **out,
                                     uint32_t flags)
{
    // A zero rpwwn in the data stands for every remote port seen through the given lpwwn.
    return families().itnim.enroll_for_function(qvtl, cbfn, userData, data, flags, out);
}

qvt_status_t qvtl_rport_aen_register(qvtl_t *qvtl, qvtl_rport_aen_cbfn_t cbfn, void *userData,
                                     qvt_rport_aen_data_t *data, qvtl_rport_aen_cbhandle_t **out)
{
    // Flags are fixed at 0 because this family is delivered in the plain form only. Of the copied
    // data, matching uses lpwwn alone.
    return families().rport.enroll_for_function(qvtl, cbfn, userData, data, 0, out);
}

qvt_status_t qvtl_audit_aen_register(qvtl_t *qvtl, qvtl_audit_aen_cbfn_t cbfn, void *userData,
                                     qvt_audit_aen_data_t *data, qvtl_audit_aen_cbhandle_t **out)
{
    return families().audit.enroll_for_function(qvtl, cbfn, userData, data, 0, out);
}

qvt_status_t qvtl_ioc_aen_register(qvtl_t *qvtl, qvtl_ioc_aen_cbfn_t cbfn, void *userData,
                                   qvtl_ioc_aen_cbhandle_t **out)
{
    auto &ioc = families().ioc;
    return ioc.enroll(cbfn, userData, 0, out, [&](qvtl_ioc_aen_cbhandle_t &rec) {
        // The event data carries no filter here; instance and driver kind together identify the
        // function. Without a function the kind is 0, but instance -1 already keeps the record
        // from matching.
        ioc.bind_function(rec, qvtl);
        rec.ethernet = qvtl && qvtl->ioc_type == QVT_IOC_TYPE_LL;
    });
}

qvt_status_t qvtl_ethport_aen_register(qvtl_t *qvtl, qvtl_ethport_aen_cbfn_t cbfn, void *userData,
                                       qvt_ethport_aen_data_t * /*data: the handle's MAC is used*/,
                                       qvtl_ethport_aen_cbhandle_t **out)
{
    qvt_ethport_aen_data_t filter{};
    // The MAC is taken at registration. If the handle's MAC changes later, this record goes on
    // matching the old one until it is registered anew.
    if (qvtl)
        filter.mac = qvtl->mac;
    return families().ethport.enroll_for_function(qvtl, cbfn, userData, &filter, 0, out);
}

// ---- Unregistration: the same in every family ---------------------------

#define QVTL_AEN_UNREGISTER(cls)                                                                   \
    qvt_status_t qvtl_##cls##_aen_unregister(qvtl_##cls##_aen_cbhandle_t *handle)                  \
    {                                                                                              \
        return families().cls.withdraw(handle);                                                    \
    }
// A withdrawn record is freed, so the handle is dead after success. A callback may withdraw its
// own registration, as deliveries call it with the mutex released. For the same reason a delivery
// on another thread that has already picked the record may still make its call after this returns,
// so the user data must outlive that call.
QVTL_AEN_UNREGISTER(adapter)
QVTL_AEN_UNREGISTER(port)
QVTL_AEN_UNREGISTER(lport)
QVTL_AEN_UNREGISTER(rport)
QVTL_AEN_UNREGISTER(itnim)
QVTL_AEN_UNREGISTER(audit)
QVTL_AEN_UNREGISTER(ioc)
QVTL_AEN_UNREGISTER(ethport)
#undef QVTL_AEN_UNREGISTER

// ---- Delivery ------------------------------------------------------------

qvt_status_t qvtl_adapter_event(qvt_adapter_aen_data_t *data, qvt_adapter_aen_event_t event,
                                qvt_timeval_t tv)
{
    // The lambdas read data without a test: deliver() returns QVT_STATUS_EINVAL for null before it
    // runs any of them. The same holds for the other event functions.
    return families().adapter.deliver(
        event, data, tv,
        [&](const qvtl_adapter_aen_cbhandle_t &r) {
            // A registration for any adapter hears of additions and nothing else; one tied to an
            // adapter gets every event that carries its serial number, additions included.
            if (r.any_adapter)
                return event == QVT_ADAPTER_AEN_ADD;
            return same_serial(data->serial_num, r.data.serial_num);
        },
        [&](const qvtl_aen_pick<qvtl_adapter_aen_cbhandle_t> &p, uint32_t code) {
            as_snia<qvtl_adapter_aen_snia_cbfn_t>(p.cbfn)(p.userData, data->pwwn, code);
        });
}

qvt_status_t qvtl_port_event(uint16_t inst, qvt_port_aen_data_t *data, qvt_port_aen_event_t event,
                             qvt_timeval_t tv)
{
    return families().port.deliver(event, data, tv, [&](const qvtl_port_aen_cbhandle_t &r) {
        // The zero test keeps an event without a WWN from matching an Ethernet registration, whose
        // pwwn was left 0; such an event is matched by its MAC.
        return same_instance(r.inst, inst) &&
               ((data->pwwn != 0 && data->pwwn == r.data.pwwn) || same_mac(data->mac, r.data.mac));
    });
}

qvt_status_t qvtl_lport_event(uint16_t inst, qvt_lport_aen_data_t *data,
                              qvt_lport_aen_event_t event, qvt_timeval_t tv)
{
    return families().lport.deliver(
        event, data, tv,
        [&](const qvtl_lport_aen_cbhandle_t &r) {
            if (!same_instance(r.inst, inst))
                return false;
            // A new port's WWN cannot be known when registering, so the event goes to
            // registrations that named none. For example, a registration with lpwwn 0 gets the NEW
            // event of port W, while later events of W go to those registered with W.
            if (event == QVT_LPORT_AEN_NEW)
                return r.data.lpwwn == 0;
            return data->lpwwn == r.data.lpwwn;
        },
        [&](qvtl_lport_aen_cbhandle_t &, qvtl_aen_pick<qvtl_lport_aen_cbhandle_t> &p) {
            // The SNIA form names the logical port's FC address (0 when its
            // attributes cannot be read); an event of no known function ends
            // the delivery, as does a free or scan of the functions under
            // way. The attributes are asked of the FC function of the
            // event's instance (the Ethernet driver numbers its functions
            // from 0 too) as the records have it now: the registration may
            // outlive the function it was made with, freed and found again.
            if (!(p.flags & QVTL_AEN_FLAG_SNIA) || event == QVT_LPORT_AEN_NEW)
                return true;
            // This runs with the family's mutex held. The guard stays in scope until the lambda
            // returns, so it covers the lookups and the attribute read that uses their result.
            qvtl_records_try_read records;
            qvtl_t *ioc = records.held() ? qvtl_adapter_get_ioc_by_inst(inst) : nullptr;
            // False ends the whole walk with QVT_STATUS_FAILED: registrations called before this
            // one have had the event, those further down the list do not get it.
            if (!ioc)
                return false;
            qvtl_t *fc = qvtl_adapter_get_fc_by_inst(inst);
            qvt_lport_attr_t attr;
            // The function of either driver found above serves when no FC function has this
            // instance. On failure p.extra keeps the 0 the walk gave it, and the callback is still
            // called.
            if (qvtl_lport_get_attr(fc ? fc : ioc, 0, data->lpwwn, &attr) == QVT_STATUS_OK)
                p.extra = attr.pid;
            return true;
        },
        [&](const qvtl_aen_pick<qvtl_lport_aen_cbhandle_t> &p, uint32_t code) {
            as_snia<qvtl_lport_aen_snia_cbfn_t>(p.cbfn)(p.userData, data->lpwwn, code, p.extra);
        });
}

qvt_status_t qvtl_itnim_event(uint16_t inst, qvt_itnim_aen_data_t *data,
                              qvt_itnim_aen_event_t event, qvt_timeval_t tv)
{
    return families().itnim.deliver(
        event, data, tv,
        [&](const qvtl_itnim_aen_cbhandle_t &r) {
            // Registered with lpwwn A and rpwwn 0, a record gets events for A with any remote
            // port; with rpwwn B, only those for the pair A and B.
            return same_instance(r.inst, inst) && data->lpwwn == r.data.lpwwn &&
                   (r.data.rpwwn == 0 || r.data.rpwwn == data->rpwwn);
        },
        [&](const qvtl_aen_pick<qvtl_itnim_aen_cbhandle_t> &p, uint32_t code) {
            as_snia<qvtl_itnim_aen_snia_cbfn_t>(p.cbfn)(p.userData, data->lpwwn, data->rpwwn, code);
        });
}

qvt_status_t qvtl_rport_event(uint16_t inst, qvt_rport_aen_data_t *data,
                              qvt_rport_aen_event_t event, qvt_timeval_t tv)
{
    return families().rport.deliver(event, data, tv, [&](const qvtl_rport_aen_cbhandle_t &r) {
        return same_instance(r.inst, inst) && data->lpwwn == r.data.lpwwn;
    });
}

qvt_status_t qvtl_audit_event(uint16_t inst, qvt_audit_aen_data_t *data,
                              qvt_audit_aen_event_t event, qvt_timeval_t tv)
{
    return families().audit.deliver(event, data, tv, [&](const qvtl_audit_aen_cbhandle_t &r) {
        // A record registered with null data holds pwwn 0 and therefore matches only events that
        // carry 0.
        return same_instance(r.inst, inst) && data->pwwn == r.data.pwwn;
    });
}

qvt_status_t qvtl_ioc_event(uint16_t inst, qvt_ioc_aen_data_t *data, qvt_ioc_aen_event_t event,
                            qvt_timeval_t tv)
{
    // Both drivers number their functions from 0: the event's driver is told
    // by its function type.
    const int ethernet = data && data->ioc_type == QVT_IOC_TYPE_LL;
    // FC function 0 and Ethernet function 0 both send instance 0, so the instance alone would call
    // both registrations. Null data gives 0 above and is then refused by deliver().
    return families().ioc.deliver(event, data, tv, [&](const qvtl_ioc_aen_cbhandle_t &r) {
        return same_instance(r.inst, inst) && r.ethernet == ethernet;
    });
}

qvt_status_t qvtl_ethport_event(uint16_t inst, qvt_ethport_aen_data_t *data,
                                qvt_ethport_aen_event_t event, qvt_timeval_t tv)
{
    return families().ethport.deliver(event, data, tv, [&](const qvtl_ethport_aen_cbhandle_t &r) {
        // The registered side is the MAC the function had when it was registered, not one supplied
        // by the caller.
        return same_instance(r.inst, inst) && same_mac(data->mac, r.data.mac);
    });
}
