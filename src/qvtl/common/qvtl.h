#ifndef QVTL_H
#define QVTL_H

// The adapter access library: handles and discovery, driver commands, IOC
// operations, the configuration store, statuses and state names.

#include "qvt_defs.h"
#include "qvt_ids.h"
#include "qvt_ioc_records.h"
#include "qvt_ioctl.h"
#include "qvt_passthru_records.h"
#include "qvt_status.h"
#include "qvtl_config.h"
#include "qvtl_discovery.h"
#include "qvtl_ioc.h"
#include "qvtl_port_ioc.h"
#include "qvtl_state_names.h"
#include "qvtl_stats_nvpair.h"
#include "qvtl_status.h"
#include "qvtl_types.h"

#endif // QVTL_H
