// The IOC lists of a physical port.
#include "qvtl_port_ioc.h"

#include <stdlib.h>
#include <string.h>

#include <mutex>

#include "qvtl_context.h"
#include "qvtl_status.h"

namespace {

// Keeps two linked lists on each port, one for FC and FCoE functions and one for all others,
// filled with heap copies of the handles passed in. Both lists draw their ids from one counter, so
// a search by id can try the FC list and then the Ethernet list without meeting a duplicate. The
// first function added also gives the port its own number, addresses and type.
bool is_fc(const qvtl_t *ioc)
{
    return ioc->ioc_type == QVT_IOC_TYPE_FC || ioc->ioc_type == QVT_IOC_TYPE_FCoE;
}

qvtl_t *find_id(qvtl_t *list, int ioc_id)
{
    for (qvtl_t *h = list; h; h = h->next)
        if (h->id == ioc_id)
            return h;
    return nullptr;
}

}  // namespace

qvt_status_t qvtl_port_add_ioc(qvtl_port_t *port, qvtl_t *ioc, void *)
{
    if (!port || !ioc)
        return QVT_STATUS_EINVAL;
    auto *copy = static_cast<qvtl_t *>(malloc(sizeof(qvtl_t)));
    if (!copy) {
        qvtl_set_last_error(QVT_STATUS_ENOMEM);
        return QVT_STATUS_ENOMEM;
    }
    memcpy(copy, ioc, sizeof *copy);
    // The byte copy also took over the source's link, which would tie this list to whatever list
    // the source is in.
    copy->next = nullptr;
    // Adding FC, LL and FC functions in turn gives ids 0, 1 and 2: the FC list then holds 0 and 2,
    // the Ethernet list 1.
    copy->id = port->ioc_count;
    if (port->ioc_count == 0) {
        port->id = ioc->port_num;
        port->factorypwwn = ioc->factorypwwn;
        port->factorynwwn = ioc->factorynwwn;
        port->ioc_type = ioc->ioc_type;
        if (ioc->ioc_type == QVT_IOC_TYPE_FCoE || ioc->ioc_type == QVT_IOC_TYPE_LL)
            port->factory_mac = ioc->factory_mac;
    }
    qvtl_t **tail = is_fc(ioc) ? &port->fcioc_list : &port->ethioc_list;
    while (*tail)
        tail = &(*tail)->next;
    *tail = copy;
    port->ioc_count++;
    return QVT_STATUS_OK;
}

qvtl_t *qvtl_port_get_fcioc(qvtl_port_t *port, int ioc_id)
{
    return port ? find_id(port->fcioc_list, ioc_id) : nullptr;
}

qvtl_t *qvtl_port_get_ethioc(qvtl_port_t *port, int ioc_id)
{
    return port ? find_id(port->ethioc_list, ioc_id) : nullptr;
}

qvtl_t *qvtl_port_get_ioc(qvtl_port_t *port, int ioc_id)
{
    qvtl_t *h = qvtl_port_get_fcioc(port, ioc_id);
    return h ? h : qvtl_port_get_ethioc(port, ioc_id);
}

qvtl_t *qvtl_port_get_first_fcioc(qvtl_port_t *port)
{
    return port ? port->fcioc_list : nullptr;
}
qvtl_t *qvtl_port_get_first_ethioc(qvtl_port_t *port)
{
    return port ? port->ethioc_list : nullptr;
}

qvtl_t *qvtl_port_get_first_ioc(qvtl_port_t *port)
{
    qvtl_t *h = qvtl_port_get_first_fcioc(port);
    // The FC list wins even when an Ethernet function was added earlier, so the result need not
    // have id 0.
    return h ? h : qvtl_port_get_first_ethioc(port);
}

qvtl_t *qvtl_port_get_ioc_by_pcifn(qvtl_port_t *port, int pcifn)
{
    if (!port)
        return nullptr;
    std::lock_guard<std::mutex> guard(qvtl_ctx().record_fields);  // a vHBA may take a number
    for (qvtl_t *h = port->fcioc_list; h; h = h->next)
        if (h->pcifn_id == pcifn)
            return h;
    for (qvtl_t *h = port->ethioc_list; h; h = h->next)
        if (h->pcifn_id == pcifn)
            return h;
    return nullptr;
}

int qvtl_port_get_ioc_count(qvtl_port_t *port)
{
    return port ? port->ioc_count : 0;
}
