// Discovers through whatever platform QVT_ROOT and QVT_PLATFORM name and
// prints what it found, one line per adapter and per IOC.
#include <stdio.h>

#include "qvtl_discovery.h"
#include "qvtl_port_ioc.h"
#include "qvtl_status.h"

int main()
{
    int n = qvtl_adapter_scan();
    printf("adapters %d status %u\n", n, (unsigned)qvtl_get_last_error());
    for (int i = 1; i <= n; i++) {
        qvtl_adapter_t *a = qvtl_adapter_get_by_idx(i);
        printf("adapter %d %s %s ports %d\n", a->id, a->serial_num, a->adapter_type, a->port_count);
        for (int p = 0; p < a->port_count; p++) {
            qvtl_port_t *port = qvtl_adapter_get_port(a, p);
            for (int k = 0; port && k < port->ioc_count; k++) {
                qvtl_t *h = qvtl_port_get_ioc(port, k);
                printf("ioc %d/%d/%d %s type %d %s\n", a->id, p, k, h->ioc_hwpath, (int)h->ioc_type,
                       h->devpath);
            }
        }
    }
    qvtl_adapter_free();
    return 0;
}
