// Event registrations, their removal and the port event buffer. Each
// registration goes into the adapter access library's callback lists in
// the SNIA form, through a trampoline of ours: the client's callback is
// called only while its registration is live, and RemoveCallback returns
// once no call of it is in progress, so the client may free its data.
#include <pthread.h>
#include <stdio.h>

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <new>

#include "qvtl_aen.h"
#include "qvtl_snia.h"

namespace {

typedef void (*AdapterCallback)(void *, HBA_WWN, HBA_UINT32);
typedef void (*PortCallback)(void *, HBA_WWN, HBA_UINT32, HBA_UINT32);
typedef void (*TargetCallback)(void *, HBA_WWN, HBA_WWN, HBA_UINT32);

enum class Kind {
    adapter,
    port,
    target
};

struct Registration {
    Kind kind;
    void (*callback)(void);  // the client's, of the kind's form
    void *user_data;
    void *list_handle = nullptr;  // the adapter access library's record
    int calls = 0;                // calls in progress
};

// Live registrations by the id their trampolines carry as user data; ids
// are never reused, so a call that the library picked before the removal
// finds nothing and is dropped. The map owns them. The registry is never
// destroyed: a callback may still return into it as the process exits.
struct Registry {
    std::mutex mutex;
    std::condition_variable idle;
    std::map<uintptr_t, std::unique_ptr<Registration>> registrations;
    uintptr_t next_id = 1;
};
thread_local Registration *calling = nullptr;

Registry &registry();

// In a fork's child no callback is in progress but the one the forking
// thread may be in, and the registry's lock is free.
void forget_calls_in_child()
{
    Registry &reg = registry();
    new (&reg.mutex) std::mutex;
    new (&reg.idle) std::condition_variable;
    for (auto &entry : reg.registrations)
        entry.second->calls = entry.second.get() == calling ? 1 : 0;
}

Registry &registry()
{
    static Registry *reg = [] {
        auto *r = new Registry;
        pthread_atfork(nullptr, nullptr, forget_calls_in_child);
        return r;
    }();
    return *reg;
}

// Runs `call` for the live registration `id`, counted as in progress.
template <class Call>
void with_registration(void *id, Call call)
{
    Registry &reg = registry();
    Registration *r;
    {
        std::lock_guard<std::mutex> lock(reg.mutex);
        auto it = reg.registrations.find(reinterpret_cast<uintptr_t>(id));
        if (it == reg.registrations.end())
            return;
        r = it->second.get();
        r->calls++;
    }
    Registration *outer = calling;
    calling = r;
    call(*r);
    calling = outer;
    std::lock_guard<std::mutex> lock(reg.mutex);
    r->calls--;
    reg.idle.notify_all();
}

void adapter_trampoline(void *id, wwn_t pwwn, uint32_t code)
{
    with_registration(id, [&](Registration &r) {
        reinterpret_cast<AdapterCallback>(r.callback)(r.user_data, qvtl_snia_hba_wwn(pwwn), code);
    });
}

void port_trampoline(void *id, wwn_t lpwwn, uint32_t code, uint32_t fc_address)
{
    with_registration(id, [&](Registration &r) {
        reinterpret_cast<PortCallback>(r.callback)(r.user_data, qvtl_snia_hba_wwn(lpwwn), code,
                                                   fc_address);
    });
}

void target_trampoline(void *id, wwn_t lpwwn, wwn_t rpwwn, uint32_t code)
{
    with_registration(id, [&](Registration &r) {
        reinterpret_cast<TargetCallback>(r.callback)(r.user_data, qvtl_snia_hba_wwn(lpwwn),
                                                     qvtl_snia_hba_wwn(rpwwn), code);
    });
}

template <class Plain, class Snia>
Plain as_plain(Snia fn)
{
    return reinterpret_cast<Plain>(reinterpret_cast<void (*)(void)>(fn));
}

// Makes a registration record and its id; `link` registers the trampoline
// with that id and returns the library's status and record. 1 when that
// fails (nothing kept), else 0 with the handle written. A fork's child of a
// loaded client gets its event delivery started here.
template <class Link>
HBA_STATUS add_registration(Kind kind, void (*callback)(void), void *user_data,
                            HBA_CALLBACKHANDLE *handle, Link link)
{
    if (!callback || !handle)
        return HBA_STATUS_ERROR_ARG;
    qvtl_snia_resume_events();
    auto *r = new (std::nothrow) Registration{kind, callback, user_data};
    if (!r)
        return HBA_STATUS_ERROR;
    Registry &reg = registry();
    uintptr_t id;
    {
        std::lock_guard<std::mutex> lock(reg.mutex);
        id = reg.next_id++;
        reg.registrations[id].reset(r);
    }
    void *list_handle = nullptr;
    if (link(reinterpret_cast<void *>(id), &list_handle) != QVT_STATUS_OK) {
        std::lock_guard<std::mutex> lock(reg.mutex);
        reg.registrations.erase(id);
        return HBA_STATUS_ERROR;
    }
    std::lock_guard<std::mutex> lock(reg.mutex);
    r->list_handle = list_handle;
    *handle = r;
    return HBA_STATUS_OK;
}

HBA_STATUS adapter_registration(qvtl_adapter_t *adapter, void (*callback)(void), void *user_data,
                                HBA_CALLBACKHANDLE *handle)
{
    return add_registration(Kind::adapter, callback, user_data, handle, [&](void *id, void **out) {
        qvtl_adapter_aen_cbhandle_t *h = nullptr;
        qvt_status_t st = qvtl_adapter_aen_register(
            adapter, as_plain<qvtl_adapter_aen_cbfn_t>(&adapter_trampoline), id, &h,
            QVTL_AEN_FLAG_SNIA);
        *out = h;
        return st;
    });
}

}  // namespace

HBA_STATUS qvtl_adapterevent_register(void (*callback)(void *, HBA_WWN, HBA_UINT32),
                                      void *user_data, HBA_HANDLE handle,
                                      HBA_CALLBACKHANDLE *callback_handle)
{
    // A handle of no adapter registers for every adapter's add event.
    return adapter_registration(qvtl_snia_adapter(handle),
                                reinterpret_cast<void (*)(void)>(callback), user_data,
                                callback_handle);
}

HBA_STATUS qvtl_adapteraddevent_register(void (*callback)(void *, HBA_WWN, HBA_UINT32),
                                         void *user_data, HBA_CALLBACKHANDLE *callback_handle)
{
    return adapter_registration(nullptr, reinterpret_cast<void (*)(void)>(callback), user_data,
                                callback_handle);
}

HBA_STATUS qvtl_portevent_register(void (*callback)(void *, HBA_WWN, HBA_UINT32, HBA_UINT32),
                                   void *user_data, const HBA_WWN &port_wwn,
                                   HBA_CALLBACKHANDLE *callback_handle)
{
    qvtl_snia_port_ref ref = qvtl_snia_port_by_wwn(port_wwn);
    if (!ref.fc)
        return ref.status;  // it would never be called
    qvtl_t *fc = ref.fc;
    return add_registration(Kind::port, reinterpret_cast<void (*)(void)>(callback), user_data,
                            callback_handle, [&](void *id, void **out) {
                                qvt_lport_aen_data_t filter;
                                memset(&filter, 0, sizeof filter);
                                filter.lpwwn = qvtl_snia_wwn(port_wwn);
                                qvtl_lport_aen_cbhandle_t *h = nullptr;
                                qvt_status_t st = qvtl_lport_aen_register(
                                    fc, as_plain<qvtl_lport_aen_cbfn_t>(&port_trampoline), id,
                                    &filter, &h, QVTL_AEN_FLAG_SNIA);
                                *out = h;
                                return st;
                            });
}

HBA_STATUS qvtl_targetevent_register(void (*callback)(void *, HBA_WWN, HBA_WWN, HBA_UINT32),
                                     void *user_data, const HBA_WWN &hba_port_wwn,
                                     const HBA_WWN &discovered_port_wwn, HBA_UINT32 all_targets,
                                     HBA_CALLBACKHANDLE *callback_handle)
{
    qvtl_snia_port_ref ref = qvtl_snia_port_by_wwn(hba_port_wwn);
    if (!ref.fc)
        return ref.status;  // it would never be called
    qvtl_t *fc = ref.fc;
    return add_registration(Kind::target, reinterpret_cast<void (*)(void)>(callback), user_data,
                            callback_handle, [&](void *id, void **out) {
                                qvt_itnim_aen_data_t filter;
                                memset(&filter, 0, sizeof filter);
                                filter.lpwwn = qvtl_snia_wwn(hba_port_wwn);
                                filter.rpwwn = all_targets ? 0 : qvtl_snia_wwn(discovered_port_wwn);
                                qvtl_itnim_aen_cbhandle_t *h = nullptr;
                                qvt_status_t st = qvtl_itnim_aen_register(
                                    fc, as_plain<qvtl_itnim_aen_cbfn_t>(&target_trampoline), id,
                                    &filter, &h, QVTL_AEN_FLAG_SNIA);
                                *out = h;
                                return st;
                            });
}

HBA_STATUS qvtl_remove_callback(HBA_CALLBACKHANDLE callback_handle)
{
    Registry &reg = registry();
    std::unique_lock<std::mutex> lock(reg.mutex);
    auto it = reg.registrations.begin();
    while (it != reg.registrations.end() && it->second.get() != callback_handle)
        ++it;
    if (it == reg.registrations.end())
        return HBA_STATUS_ERROR;
    std::unique_ptr<Registration> owned = std::move(it->second);
    Registration *r = owned.get();
    reg.registrations.erase(it);  // from here on no call of it starts
    void *list_handle = r->list_handle;
    Kind kind = r->kind;
    lock.unlock();
    switch (kind) {
    case Kind::adapter:
        qvtl_adapter_aen_unregister(static_cast<qvtl_adapter_aen_cbhandle_t *>(list_handle));
        break;
    case Kind::port:
        qvtl_lport_aen_unregister(static_cast<qvtl_lport_aen_cbhandle_t *>(list_handle));
        break;
    case Kind::target:
        qvtl_itnim_aen_unregister(static_cast<qvtl_itnim_aen_cbhandle_t *>(list_handle));
        break;
    }
    lock.lock();
    // A callback that removes its own registration does not wait for itself.
    int own = calling == r ? 1 : 0;
    reg.idle.wait(lock, [&] { return r->calls <= own; });
    // A registration removed from its own callback is left for the process:
    // freeing it would pull the record from under the running call.
    if (own != 0)
        owned.release();
    return HBA_STATUS_OK;
}

HBA_STATUS qvtl_get_event_buffer(HBA_HANDLE handle, HBA_EVENTINFO *buffer, HBA_UINT32 *count)
{
    qvtl_snia_port_ref ref = qvtl_snia_first_port_of(handle);
    if (HBA_STATUS st = ref.check(buffer, count))
        return st;
    qvtl_t *fc = ref.fc;
    const int kMaxFetch = 64;
    static_assert(sizeof(qvt_aen_entry_t) == 64, "one driver event entry");
    qvt_aen_entry_t entries[kMaxFetch];
    int fetched = *count < (HBA_UINT32)kMaxFetch ? (int)*count : kMaxFetch;
    if (qvtl_snia_failed(qvtl_aen_get_events(fc, entries, &fetched, qvt_aen_app_snia),
                         "qvtl_aen_get_events status %d \n"))
        return HBA_STATUS_ERROR;
    if (fetched > kMaxFetch)
        fetched = kMaxFetch;
    HBA_UINT32 written = 0;
    HBA_STATUS result = HBA_STATUS_OK;
    for (int i = 0; i < fetched && written < *count; i++) {
        const qvt_aen_entry_t &e = entries[i];
        if (e.aen_category != QVT_AEN_CAT_PORT || (e.aen_type != 1 && e.aen_type != 2))
            continue;  // gone from the driver's queue, not reported
        HBA_EVENTINFO &out = buffer[written++];
        const int kPortOnline = 1;
        out.EventCode = e.aen_type == kPortOnline ? HBA_EVENT_PORT_ONLINE : HBA_EVENT_PORT_OFFLINE;
        HBA_PORTATTRIBUTES port;
        memset(&port, 0, sizeof port);
        result =
            qvtl_port_get_attributes_by_wwn(handle, qvtl_snia_hba_wwn(e.aen_data.port.pwwn), &port);
        HBA_UINT32 fc_id = result == HBA_STATUS_OK ? port.PortFcId : 0;
        memcpy(&out.Event, &fc_id, sizeof fc_id);
    }
    *count = written;
    return result;
}
