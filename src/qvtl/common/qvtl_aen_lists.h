#ifndef QVTL_AEN_LISTS_H
#define QVTL_AEN_LISTS_H

// The event family: one template that every event class instantiates, with
// its registration list and the one delivery walk all classes share.
// Internal to the event units.

#include <pthread.h>
#include <stdio.h>

#include <cstdlib>

#include "qvtl_aen.h"
#include "qvtl_discovery.h"

// What a delivery takes from a record under the mutex.
template <class Rec>
struct qvtl_aen_pick {
    decltype(Rec::cbfn) cbfn;
    void *userData;
    uint32_t flags;
    uint32_t extra;  // class-specific (the SNIA logical-port FC address)
};

// One event family: its registrations, newest first, under one mutex, and
// the three operations every family has (register, unregister, deliver).
// What sets a family apart (the filter it keeps, how an event matches, its
// SNIA call form) is written at the family's own call sites. `category`
// names the family for the SNIA event code; `report_unknown` says whether
// unregistering a handle not in the list prints.
template <class Rec>
class qvtl_aen_family {
public:
    using callback_t = decltype(Rec::cbfn);

    qvtl_aen_family(qvt_aen_category_t category, bool report_unknown)
        : category_(category), report_unknown_(report_unknown)
    {}

    // Registers `cbfn`: a zeroed record holding it, the user data and the
    // caller's flags less the library's delivery marks, completed by
    // `fill(rec)`, put at the head of the list and handed out in *out.
    // QVT_STATUS_EINVAL for a null out handle or callback, QVT_STATUS_ENOMEM
    // when the record cannot be allocated; nothing is registered then.
    template <class Fill>
    qvt_status_t enroll(callback_t cbfn, void *userData, uint32_t flags, Rec **out, Fill fill)
    {
        if (!out || !cbfn)
            return QVT_STATUS_EINVAL;
        auto *rec = static_cast<Rec *>(calloc(1, sizeof(Rec)));
        if (!rec)
            return QVT_STATUS_ENOMEM;
        rec->userData = userData;
        rec->cbfn = cbfn;
        rec->flags = flags & ~(QVTL_AEN_FLAG_DELIVERED | QVTL_AEN_FLAG_IN_DELIVERY);
        fill(*rec);
        qvtl_get_mutex_lock(&mutex_);
        rec->next = head_;
        head_ = rec;
        qvtl_release_mutex_lock(&mutex_);
        *out = rec;
        return QVT_STATUS_OK;
    }

    // Registers `cbfn` for the events of the function `qvtl`, the family's
    // filter copied from `data` when given. Without a function the record
    // keeps instance -1 and descriptor -1, and matches no event.
    template <class Data>
    qvt_status_t enroll_for_function(qvtl_t *qvtl, callback_t cbfn, void *userData,
                                     const Data *data, uint32_t flags, Rec **out)
    {
        return enroll(cbfn, userData, flags, out, [&](Rec &rec) {
            bind_function(rec, qvtl);
            if (data)
                rec.data = *data;
        });
    }

    // Binds a record to the function `qvtl` (null: instance and descriptor -1).
    static void bind_function(Rec &rec, qvtl_t *qvtl)
    {
        rec.qvtl = qvtl;
        rec.fd = qvtl ? qvtl->fd : -1;
        rec.inst = qvtl ? (int16_t)qvtl->instance : (int16_t)-1;
    }

    // Unlinks and frees a registration: 0, or QVT_STATUS_FAILED for a handle
    // not in the list (printed when the family reports it), the list then
    // unchanged.
    qvt_status_t withdraw(Rec *handle)
    {
        qvtl_get_mutex_lock(&mutex_);
        Rec **link = &head_;
        while (*link && *link != handle)
            link = &(*link)->next;
        Rec *found = *link;
        if (found)
            *link = found->next;
        qvtl_release_mutex_lock(&mutex_);
        if (!found) {
            if (report_unknown_)
                printf("Event callback not registered for handle: %p\n",
                       static_cast<void *>(handle));
            return QVT_STATUS_FAILED;
        }
        free(found);
        return QVT_STATUS_OK;
    }

    // Delivers one event to the registrations `match` accepts (walk below):
    // in the plain form with the event, its data and its time stamp, or, for
    // a registration in the SNIA form, through `snia(pick, code)` with the
    // event's SNIA code. `prepare` as the walk's. QVT_STATUS_EINVAL for null
    // data.
    template <class Event, class Data, class Match, class Prepare, class Snia>
    qvt_status_t deliver(Event event, Data *data, qvt_timeval_t tv, Match match, Prepare prepare,
                         Snia snia)
    {
        if (!data)
            return QVT_STATUS_EINVAL;
        const uint32_t code = qvtl_snia_event_convert(category_, (uint32_t)event);
        return walk(match, prepare, [&](const qvtl_aen_pick<Rec> &p) {
            if (p.flags & QVTL_AEN_FLAG_SNIA)
                snia(p, code);
            else
                p.cbfn(p.userData, event, data, tv);
        });
    }

    // The same without preparation.
    template <class Event, class Data, class Match, class Snia>
    qvt_status_t deliver(Event event, Data *data, qvt_timeval_t tv, Match match, Snia snia)
    {
        return deliver(event, data, tv, match, no_preparation, snia);
    }

    // The same for a family that is called in the plain form only.
    template <class Event, class Data, class Match>
    qvt_status_t deliver(Event event, Data *data, qvt_timeval_t tv, Match match)
    {
        if (!data)
            return QVT_STATUS_EINVAL;
        return walk(match, no_preparation,
                    [&](const qvtl_aen_pick<Rec> &p) { p.cbfn(p.userData, event, data, tv); });
    }

    // In a fork's child: the mutex free (a thread that held it is not in the
    // child) and no delivery under way (one the forking thread was calling
    // back from ends with its callback).
    void forget_in_child()
    {
        pthread_mutex_init(&mutex_, nullptr);
        for (Rec *m = head_; m; m = m->next)
            m->flags &= ~(QVTL_AEN_FLAG_DELIVERED | QVTL_AEN_FLAG_IN_DELIVERY);
    }

private:
    static bool no_preparation(Rec &, qvtl_aen_pick<Rec> &) { return true; }

    // Delivers one event to the records registered when it began: takes,
    // each time under the mutex, the first such record without the delivery
    // mark that `match` accepts, marks it, and calls it through `call` with
    // the mutex released; records added or removed by a callback take part
    // from the next event on, and nothing of a record is read after the
    // mutex is released. `prepare(rec, pick)` runs under the mutex for the
    // record taken; false ends the delivery with QVT_STATUS_FAILED. The
    // marks are cleared at the end.
    template <class Match, class Prepare, class Call>
    qvt_status_t walk(Match match, Prepare prepare, Call call)
    {
        qvtl_get_mutex_lock(&mutex_);
        for (Rec *m = head_; m; m = m->next)
            m->flags |= QVTL_AEN_FLAG_IN_DELIVERY;
        qvtl_release_mutex_lock(&mutex_);
        for (;;) {
            qvtl_get_mutex_lock(&mutex_);
            Rec *r = head_;
            while (r && (!(r->flags & QVTL_AEN_FLAG_IN_DELIVERY) ||
                         (r->flags & QVTL_AEN_FLAG_DELIVERED) || !match(*r)))
                r = r->next;
            qvtl_aen_pick<Rec> pick{};
            bool go_on = r != nullptr;
            if (r) {
                pick = {r->cbfn, r->userData, r->flags, 0};
                go_on = prepare(*r, pick);
            }
            if (!r || !go_on) {
                for (Rec *m = head_; m; m = m->next)
                    m->flags &= ~(QVTL_AEN_FLAG_DELIVERED | QVTL_AEN_FLAG_IN_DELIVERY);
                qvtl_release_mutex_lock(&mutex_);
                return r ? QVT_STATUS_FAILED : QVT_STATUS_OK;
            }
            r->flags |= QVTL_AEN_FLAG_DELIVERED;
            qvtl_release_mutex_lock(&mutex_);
            if (pick.cbfn)
                call(pick);
        }
    }

    pthread_mutex_t mutex_ = PTHREAD_MUTEX_INITIALIZER;
    Rec *head_ = nullptr;
    const qvt_aen_category_t category_;
    const bool report_unknown_;
};

#endif  // QVTL_AEN_LISTS_H
