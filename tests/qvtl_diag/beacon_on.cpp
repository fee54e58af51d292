// A second program over a simulated root (QVT_ROOT and QVT_PLATFORM): turns
// the port beacon of the PCI function named by its argument on for 60
// seconds and prints the status.
#include <stdio.h>

#include "qvtl_diag.h"
#include "qvtl_discovery.h"

int main(int argc, char **argv)
{
    if (argc != 2 || qvtl_adapter_scan() <= 0)
        return 2;
    qvtl_t *fn = qvtl_adapter_get_ioc_by_str(argv[1]);
    qvt_status_t st = fn ? qvtl_diag_beacon_lport(fn, QVT_TRUE, 60) : QVT_STATUS_FAILED;
    printf("%d\n", (int)st);
    qvtl_adapter_free();
    return st == QVT_STATUS_OK ? 0 : 1;
}
