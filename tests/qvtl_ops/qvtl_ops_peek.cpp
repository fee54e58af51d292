// A second process's view of the adapters: run with QVT_ROOT and
// QVT_PLATFORM naming a simulated root, it prints each adapter's name, each
// port's state, configured speed and trunk mark, and the first bytes of the
// adapter's first firmware configuration partition.
#include <stdio.h>

#include "qvtl_adapter.h"
#include "qvtl_discovery.h"
#include "qvtl_flash.h"
#include "qvtl_port.h"

int main()
{
    int n = qvtl_adapter_scan();
    for (int ad = 1; ad <= n; ad++) {
        const char *name = qvtl_adapter_get_name((uint32_t)ad);
        printf("adapter %d name %s\n", ad, name ? name : "-");
        qvtl_adapter_t *adapter = qvtl_adapter_get_by_idx(ad);
        for (int p = 0; p < adapter->port_count; p++) {
            qvtl_t *fc = qvtl_port_get_first_fcioc(qvtl_adapter_get_port(adapter, p));
            qvt_port_attr_t a;
            if (fc && qvtl_port_get_attr(fc, &a) == QVT_STATUS_OK)
                printf("port %d %d state %u speed %u trunked %u\n", ad, p, a.port_state,
                       a.pport_cfg.speed, a.pport_cfg.trunked);
        }
        uint8_t head[16];
        qvtl_t *first = qvtl_adapter_get_first_ioc(adapter);
        if (first && qvtl_flash_read_part(first, QVT_FLASH_PART_FWCFG, 0, head, sizeof head,
                                          QVT_FALSE) == QVT_STATUS_OK) {
            printf("flash %d ", ad);
            for (uint8_t b : head)
                printf("%02x", b);
            printf("\n");
        }
    }
    qvtl_adapter_free();
    return n > 0 ? 0 : 1;
}
