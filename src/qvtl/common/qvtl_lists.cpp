// Generic lists of IOC handles, adapters and ports, linked by `next` and
// keyed by `id`.
#include <stdlib.h>

#include "qvtl_discovery.h"

namespace {

// Finds, appends and frees nodes of three singly linked list types, where `kind` tells the public
// functions which type lies behind a void pointer and so must match the list passed. The lists
// nest: an adapter owns its ports and a port owns two lists of IOC handles, so freeing works from
// the inside out. Nothing here takes a lock, so a list must not change while it is being walked.
template <class T>
T *find(T *head, int id)
{
    // The first match wins, so a node appended with an id already present stays hidden behind the
    // older one.
    for (T *n = head; n; n = n->next)
        if (n->id == id)
            return n;
    return nullptr;
}

template <class T>
void append(T *head, T *node)
{
    // Needs a non-null head. The node's own `next` is kept, so it must be null for a single node,
    // or a whole chain is attached.
    while (head->next)
        head = head->next;
    head->next = node;
}

void free_iocs(qvtl_t *h)
{
    while (h) {
        // Read before the free, since the node may not be touched afterwards.
        qvtl_t *next = h->next;
        free(h);
        h = next;
    }
}

void free_ports(qvtl_port_t *p)
{
    while (p) {
        qvtl_port_t *next = p->next;
        // Both handle lists hang off the port, so they are freed while `p` can still be read.
        free_iocs(p->fcioc_list);
        free_iocs(p->ethioc_list);
        free(p);
        p = next;
    }
}

void free_adapters(qvtl_adapter_t *a)
{
    while (a) {
        qvtl_adapter_t *next = a->next;
        free_ports(a->port_list);
        free(a);
        a = next;
    }
}

}  // namespace

void *qvtl_list_find(void *head, int id, ADAPTER_IOC kind)
{
    if (!head)
        return nullptr;
    switch (kind) {
    case e_ic:
        return find(static_cast<qvtl_t *>(head), id);
    case e_ad:
        return find(static_cast<qvtl_adapter_t *>(head), id);
    case e_prt:
        return find(static_cast<qvtl_port_t *>(head), id);
    }
    // Reached only when `kind` is none of the three values.
    return nullptr;
}

void qvtl_list_append(void *head, void *node, ADAPTER_IOC kind)
{
    // The head is passed by value, so an empty list cannot be started here; the caller stores the
    // first node itself.
    if (!head || !node)
        return;
    switch (kind) {
    case e_ic:
        append(static_cast<qvtl_t *>(head), static_cast<qvtl_t *>(node));
        break;
    case e_ad:
        append(static_cast<qvtl_adapter_t *>(head), static_cast<qvtl_adapter_t *>(node));
        break;
    case e_prt:
        append(static_cast<qvtl_port_t *>(head), static_cast<qvtl_port_t *>(node));
        break;
    }
}

void qvtl_list_free(void *head, ADAPTER_IOC kind)
{
    // A null head needs no check, as each free loop then ends at once.
    switch (kind) {
    case e_ic:
        free_iocs(static_cast<qvtl_t *>(head));
        break;
    case e_ad:
        free_adapters(static_cast<qvtl_adapter_t *>(head));
        break;
    case e_prt:
        free_ports(static_cast<qvtl_port_t *>(head));
        break;
    }
}
