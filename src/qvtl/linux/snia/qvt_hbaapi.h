// The SNIA Common HBA API types as the system's hbaapi.h and vendorhbaapi.h
// declare them, plus the port speed values that header lacks.
#ifndef QVT_HBAAPI_H
#define QVT_HBAAPI_H

#include <time.h>

#include <hbaapi.h>
#include <vendorhbaapi.h>

// Marks a function that the library exports (the version script names them);
// everything else is built hidden.
#define QVT_SNIA_EXPORT extern "C" __attribute__((visibility("default")))

// Port speeds of the published API that the system header does not define.
#define QVT_SNIA_PORTSPEED_4GBIT 8u
#define QVT_SNIA_PORTSPEED_8GBIT 16u
#define QVT_SNIA_PORTSPEED_16GBIT 32u

// Statuses of the published API beyond the system header: the local port
// has no FC address (it is offline), the remote port has none.
#define QVT_SNIA_STATUS_PORT_OFFLINE 34u
#define QVT_SNIA_STATUS_RPORT_OFFLINE 35u

#endif  // QVT_HBAAPI_H
