#ifndef QVTL_AEN_LISTS_H
#define QVTL_AEN_LISTS_H

// The per-class registration lists and the one delivery walk all classes
// share. Internal to the event units.

#include <pthread.h>
#include <stdio.h>

#include <cstdlib>
#include <new>

#include "qvtl_aen.h"
#include "qvtl_discovery.h"

// One class's registrations, newest first, and the mutex guarding them.
template <class Rec>
struct qvtl_aen_list {
    pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
    Rec *head = nullptr;
};

// Allocates a zeroed record; null when memory is short.
template <class Rec>
Rec *qvtl_aen_new_record()
{
    return static_cast<Rec *>(calloc(1, sizeof(Rec)));
}

// Puts a filled record at the head of the list and hands it out.
template <class Rec>
qvt_status_t qvtl_aen_link(qvtl_aen_list<Rec> &list, Rec *rec, Rec **out)
{
    qvtl_get_mutex_lock(&list.mutex);
    rec->next = list.head;
    list.head = rec;
    qvtl_release_mutex_lock(&list.mutex);
    *out = rec;
    return QVT_STATUS_OK;
}

// Unlinks and frees `rec`. QVT_STATUS_FAILED when it is not in the list
// (printing so when `report`); the list is then unchanged.
template <class Rec>
qvt_status_t qvtl_aen_unlink(qvtl_aen_list<Rec> &list, Rec *rec, bool report)
{
    qvtl_get_mutex_lock(&list.mutex);
    Rec **link = &list.head;
    while (*link && *link != rec)
        link = &(*link)->next;
    Rec *found = *link;
    if (found)
        *link = found->next;
    qvtl_release_mutex_lock(&list.mutex);
    if (!found) {
        if (report)
            printf("Event callback not registered for handle: %p\n", static_cast<void *>(rec));
        return QVT_STATUS_FAILED;
    }
    free(found);
    return QVT_STATUS_OK;
}

// What a delivery takes from a record under the mutex.
template <class Rec>
struct qvtl_aen_pick {
    decltype(Rec::cbfn) cbfn;
    void *userData;
    uint32_t flags;
    uint32_t extra;  // class-specific (the SNIA logical-port FC address)
};

// Delivers one event to the records registered when it began: takes, each
// time under the mutex, the first such record without the delivery mark
// that `match` accepts, marks it, and calls it
// through `call` with the mutex released; records added or removed by a
// callback take part from the next event on, and nothing of a record is read
// after the mutex is released. `prepare(rec, pick)` runs under the mutex
// for the record taken; false ends the delivery with QVT_STATUS_FAILED.
// The marks are cleared at the end.
template <class Rec, class Match, class Prepare, class Call>
qvt_status_t qvtl_aen_deliver(qvtl_aen_list<Rec> &list, Match match, Prepare prepare, Call call)
{
    qvtl_get_mutex_lock(&list.mutex);
    for (Rec *m = list.head; m; m = m->next)
        m->flags |= QVTL_AEN_FLAG_IN_DELIVERY;
    qvtl_release_mutex_lock(&list.mutex);
    for (;;) {
        qvtl_get_mutex_lock(&list.mutex);
        Rec *r = list.head;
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
            for (Rec *m = list.head; m; m = m->next)
                m->flags &= ~(QVTL_AEN_FLAG_DELIVERED | QVTL_AEN_FLAG_IN_DELIVERY);
            qvtl_release_mutex_lock(&list.mutex);
            return r ? QVT_STATUS_FAILED : QVT_STATUS_OK;
        }
        r->flags |= QVTL_AEN_FLAG_DELIVERED;
        qvtl_release_mutex_lock(&list.mutex);
        if (pick.cbfn)
            call(pick);
    }
}

// The same without preparation.
template <class Rec, class Match, class Call>
qvt_status_t qvtl_aen_deliver(qvtl_aen_list<Rec> &list, Match match, Call call)
{
    return qvtl_aen_deliver(
        list, match, [](Rec &, qvtl_aen_pick<Rec> &) { return true; }, call);
}

#endif  // QVTL_AEN_LISTS_H
