// hbaapi_list: a small SNIA HBA API program that lists the adapters and
// ports that the system's common HBA API library (libHBAAPI) reaches through
// the vendor libraries named in /etc/hba.conf. One line with the number of
// adapters, then per named adapter
//   NAME: MODEL, serial SERIAL, N ports
//     port I: WWN W, STATE, SPEED, remote ports N
// ("port I: status S" for a port index the library refuses). Adapters
// without an FC function have no name and are left out. Exit status 1 when
// the library cannot be loaded or an adapter cannot be opened or read.
#include <stdio.h>
#include <time.h>  // hbaapi.h uses struct tm without including it

#include <hbaapi.h>

namespace {

// The speed as text ("16 Gbit/s"); a value that is no single known speed as
// a number.
void print_speed(HBA_PORTSPEED speed)
{
    static const struct {
        HBA_PORTSPEED bit;
        unsigned gbit;
    } kSpeeds[] = {{0x1, 1}, {0x2, 2}, {0x8, 4}, {0x10, 8}, {0x4, 10}, {0x20, 16}, {0x40, 32}};
    for (const auto &s : kSpeeds) {
        if (speed == s.bit) {
            printf("%u Gbit/s", s.gbit);
            return;
        }
    }
    printf(speed == 0 ? "speed unknown" : "speed 0x%x", speed);
}

const char *state_text(HBA_PORTSTATE state)
{
    switch (state) {
    case HBA_PORTSTATE_ONLINE:
        return "online";
    case HBA_PORTSTATE_OFFLINE:
        return "offline";
    case HBA_PORTSTATE_BYPASSED:
        return "bypassed";
    case HBA_PORTSTATE_DIAGNOSTICS:
        return "diagnostics";
    case HBA_PORTSTATE_LINKDOWN:
        return "link down";
    case HBA_PORTSTATE_ERROR:
        return "error";
    case HBA_PORTSTATE_LOOPBACK:
        return "loopback";
    default:
        return "unknown";
    }
}

// Prints one opened adapter and its ports; false when its attributes
// cannot be read.
bool print_adapter(HBA_HANDLE h, const char *name)
{
    HBA_ADAPTERATTRIBUTES attr;
    if (HBA_GetAdapterAttributes(h, &attr) != HBA_STATUS_OK) {
        fprintf(stderr, "hbaapi_list: attributes of %s failed\n", name);
        return false;
    }
    // Texts of the library are fixed fields: print them bounded.
    printf("%s: %.*s, serial %.*s, %u ports\n", name, (int)sizeof attr.Model, attr.Model,
           (int)sizeof attr.SerialNumber, attr.SerialNumber, attr.NumberOfPorts);
    for (HBA_UINT32 p = 0; p < attr.NumberOfPorts; p++) {
        HBA_PORTATTRIBUTES port;
        HBA_STATUS st = HBA_GetAdapterPortAttributes(h, p, &port);
        if (st != HBA_STATUS_OK) {  // e.g. a port number without a function
            printf("  port %u: status %u\n", p, st);
            continue;
        }
        const HBA_UINT8 *w = port.PortWWN.wwn;
        printf("  port %u: WWN %02X:%02X:%02X:%02X:%02X:%02X:%02X:%02X, %s, ", p, w[0], w[1], w[2],
               w[3], w[4], w[5], w[6], w[7], state_text(port.PortState));
        print_speed(port.PortSpeed);
        printf(", remote ports %u\n", port.NumberofDiscoveredPorts);
    }
    return true;
}

}  // namespace

int main()
{
    HBA_STATUS st = HBA_LoadLibrary();
    if (st != HBA_STATUS_OK) {
        fprintf(stderr, "hbaapi_list: HBA_LoadLibrary: %u\n", st);
        return 1;
    }
    HBA_UINT32 count = HBA_GetNumberOfAdapters();
    printf("adapters: %u\n", count);
    int rc = 0;
    for (HBA_UINT32 i = 0; i < count; i++) {
        char name[256] = {0};
        if (HBA_GetAdapterName(i, name) != HBA_STATUS_OK)
            continue;  // adapters without an FC function have no name
        HBA_HANDLE h = HBA_OpenAdapter(name);
        if (h == 0) {
            fprintf(stderr, "hbaapi_list: HBA_OpenAdapter %s failed\n", name);
            rc = 1;
            continue;
        }
        if (!print_adapter(h, name))
            rc = 1;
        HBA_CloseAdapter(h);
    }
    HBA_FreeLibrary();
    return rc;
}
