#ifndef QVTL_H
#define QVTL_H

// The adapter access library: handles and discovery, driver commands, IOC,
// adapter, port, QoS, trunk, flash, VPD and boot operations, the
// configuration store and its setters, statuses and state names.

#include "qvt_defs.h"
#include "qvt_ids.h"
#include "qvt_ioc_records.h"
#include "qvt_ioctl.h"
#include "qvt_passthru_records.h"
#include "qvt_status.h"
#include "qvtl_adapter.h"
#include "qvtl_bios.h"
#include "qvtl_config.h"
#include "qvtl_config_setters.h"
#include "qvtl_debug.h"
#include "qvtl_diag.h"
#include "qvtl_discovery.h"
#include "qvtl_ethport.h"
#include "qvtl_fcpim.h"
#include "qvtl_flash.h"
#include "qvtl_ioc.h"
#include "qvtl_pcifn.h"
#include "qvtl_port.h"
#include "qvtl_port_ioc.h"
#include "qvtl_qos.h"
#include "qvtl_state_names.h"
#include "qvtl_stats_nvpair.h"
#include "qvtl_status.h"
#include "qvtl_trunk.h"
#include "qvtl_types.h"
#include "qvtl_vpd.h"

#endif  // QVTL_H
