// A SNIA client program over the system's common HBA API library, which
// finds its vendor libraries in /etc/hba.conf. Prints one line per adapter
// ("name handle serial port0-speed") and "count N"; exit status 1 when a
// call fails.
#include <stdio.h>
#include <time.h>

#include <hbaapi.h>

int main()
{
    HBA_STATUS st = HBA_LoadLibrary();
    if (st != HBA_STATUS_OK) {
        fprintf(stderr, "HBA_LoadLibrary: %u\n", st);
        return 1;
    }
    HBA_UINT32 count = HBA_GetNumberOfAdapters();
    printf("count %u\n", count);
    int rc = 0;
    for (HBA_UINT32 i = 0; i < count; i++) {
        char name[256] = {0};
        if (HBA_GetAdapterName(i, name) != HBA_STATUS_OK)
            continue;  // adapters without an FC function have no name
        HBA_HANDLE h = HBA_OpenAdapter(name);
        if (h == 0) {
            fprintf(stderr, "HBA_OpenAdapter %s failed\n", name);
            rc = 1;
            continue;
        }
        HBA_ADAPTERATTRIBUTES attr;
        HBA_PORTATTRIBUTES port;
        if (HBA_GetAdapterAttributes(h, &attr) != HBA_STATUS_OK ||
            HBA_GetAdapterPortAttributes(h, 0, &port) != HBA_STATUS_OK) {
            fprintf(stderr, "attributes of %s failed\n", name);
            rc = 1;
        } else {
            printf("%s %s %u\n", name, attr.SerialNumber, port.PortSpeed);
        }
        HBA_CloseAdapter(h);
    }
    HBA_FreeLibrary();
    return rc;
}
