// Lookups over the adapters, their ports and the ports' IOC copies.
#include <string.h>

#include <mutex>

#include "qvtl_discovery.h"
#include "qvtl_discovery_state.h"
#include "qvtl_port_ioc.h"
#include "qvtl_context.h"

namespace {

// Calls `match` on every IOC copy: adapters in id order, ports 0 to
// port_count-1, copy ids 0 to ioc_count-1, FC list before Ethernet list for
// each id. Returns the first copy it accepts.
template <class Match>
qvtl_t *find_ioc(Match match)
{
    // Adapter ids start at 1 while port numbers and copy ids start at 0, hence `<=` here and `<`
    // below. A count of 2 visits adapters 1 and 2.
    for (int ad = 1; ad <= qvtl_ctx().discovery.adapter_count; ad++) {
        qvtl_adapter_t *a = qvtl_adapter_get_by_idx(ad);
        // A missing id is skipped rather than ending the search, so a gap does not hide later
        // adapters.
        if (!a)
            continue;
        for (int pn = 0; pn < a->port_count; pn++) {
            auto *p = static_cast<qvtl_port_t *>(qvtl_list_find(a->port_list, pn, e_prt));
            if (!p)
                continue;
            // Both lists of a port are probed over the same id range, so an id may be present in
            // either of them, in both or in neither.
            for (int id = 0; id < p->ioc_count; id++) {
                // The null test comes before `match`, which lets the matchers below dereference
                // their argument unchecked.
                qvtl_t *h = qvtl_port_get_fcioc(p, id);
                if (h && match(h))
                    return h;
                h = qvtl_port_get_ethioc(p, id);
                if (h && match(h))
                    return h;
            }
        }
    }
    return nullptr;
}

bool is_fc(const qvtl_t *h)
{
    // FCoE functions count as FC here, so lookups by WWN find them too.
    return h->ioc_type == QVT_IOC_TYPE_FC || h->ioc_type == QVT_IOC_TYPE_FCoE;
}

// An adapter's name is refreshed and renamed while others look it up.
bool has_name(const qvtl_adapter_t *a, const char *text)
{
    // Held for the comparison alone. The mutex is not recursive, so a caller must not already hold
    // record_fields.
    std::lock_guard<std::mutex> guard(qvtl_ctx().record_fields);
    return strcmp(a->name, text) == 0;
}

}  // namespace

qvtl_adapter_t *qvtl_adapter_get_by_idx(int ad_idx)
{
    // Valid indexes run from 1 to adapter_count; 0 is rejected, unlike the port index below.
    if (ad_idx < 1 || ad_idx > qvtl_ctx().discovery.adapter_count)
        return nullptr;
    return static_cast<qvtl_adapter_t *>(
        qvtl_list_find(qvtl_ctx().discovery.adapter_list, ad_idx, e_ad));
}

qvtl_port_t *qvtl_adapter_get_port(qvtl_adapter_t *adapter, int port_idx)
{
    // Ports count from 0, so with port_count 2 the index 1 is the last valid one and 2 gives null.
    if (!adapter || port_idx < 0 || port_idx >= adapter->port_count)
        return nullptr;
    return static_cast<qvtl_port_t *>(qvtl_list_find(adapter->port_list, port_idx, e_prt));
}

qvtl_adapter_t *qvtl_adapter_get_by_str(const char *text)
{
    if (!text)
        return nullptr;
    for (int ad = 1; ad <= qvtl_ctx().discovery.adapter_count; ad++) {
        qvtl_adapter_t *a = qvtl_adapter_get_by_idx(ad);
        // Matches are exact, and the first adapter that fits any of the three wins. The lock
        // inside has_name is taken only when the serial number did not match.
        if (a &&
            (!strcmp(a->serial_num, text) || has_name(a, text) || !strcmp(a->adapter_hwpath, text)))
            return a;
    }
    return nullptr;
}

qvtl_t *qvtl_adapter_get_ioc_by_str(const char *text)
{
    if (!text)
        return nullptr;
    // A text shared by several copies, in whichever of the three fields, yields the first in
    // find_ioc's order.
    return find_ioc([text](const qvtl_t *h) {
        return !strcmp(h->ioc_hwpath, text) || !strcmp(h->name, text) ||
               !strcmp(h->serialnum, text);
    });
}

qvtl_t *qvtl_adapter_get_ioc_by_wwn(wwn_t wwn)
{
    // The type is tested first, so a copy that is neither FC nor FCoE never matches by WWN. Port
    // and node WWN count equally, and where functions share a node WWN the first one is returned.
    return find_ioc(
        [wwn](const qvtl_t *h) { return is_fc(h) && (h->pwwn == wwn || h->nwwn == wwn); });
}

qvtl_t *qvtl_adapter_get_ioc_by_mac(mac_t mac)
{
    // Only plain FC is excluded, so an FCoE function can be found by its MAC as well as by its
    // WWN. All 6 bytes must agree.
    return find_ioc([&mac](const qvtl_t *h) {
        return h->ioc_type != QVT_IOC_TYPE_FC && memcmp(h->mac.mac, mac.mac, 6) == 0;
    });
}

qvtl_t *qvtl_adapter_get_ioc_by_inst(uint16_t instance)
{
    // Accepts any type. When an FC and an Ethernet copy with the same port and id share the
    // instance, the FC copy wins; qvtl_adapter_get_fc_by_inst rules Ethernet out altogether.
    return find_ioc([instance](const qvtl_t *h) { return h->instance == instance; });
}

qvtl_t *qvtl_adapter_get_fc_by_inst(uint16_t instance)
{
    return find_ioc([instance](const qvtl_t *h) { return is_fc(h) && h->instance == instance; });
}

qvtl_t *qvtl_adapter_get_first_ioc(qvtl_adapter_t *adapter)
{
    if (!adapter)
        return nullptr;
    for (int pn = 0; pn < adapter->port_count; pn++) {
        auto *p = static_cast<qvtl_port_t *>(qvtl_list_find(adapter->port_list, pn, e_prt));
        // The first port found decides the result; later ports are not tried.
        if (p)
            return qvtl_port_get_first_ioc(p);
    }
    return nullptr;
}

qvtl_t *qvtl_adapter_open_ioc(int ioc_idx)
{
    // Searches the flat global list, whose ids run from 0 to total-1, and not the per-port copies
    // that find_ioc walks.
    if (ioc_idx < 0 || ioc_idx >= qvtl_ctx().discovery.total)
        return nullptr;
    return static_cast<qvtl_t *>(qvtl_list_find(qvtl_ctx().discovery.ioc_list, ioc_idx, e_ic));
}
