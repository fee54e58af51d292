#ifndef QVTL_ADAPTER_H
#define QVTL_ADAPTER_H

// Adapter operations. The driver has no command addressed to a card: each
// operation runs one command per IOC of the adapter and folds the results.
// Walking every IOC means ports 0..port_count-1 that exist and, in each, the
// copy ids 0..ioc_count-1, the FC list asked before the Ethernet list.

#include <cstdint>
#include <functional>

#include "qvt_adapter_records.h"
#include "qvt_defs.h"
#include "qvt_status.h"
#include "qvtl_types.h"

// Calls `fn` for every IOC of the adapter in walking order until it returns
// false. Returns whether the walk went to the end.
bool qvtl_adapter_for_each_ioc(qvtl_adapter_t *adapter, const std::function<bool(qvtl_t *)> &fn);

// Enables every IOC. QVT_STATUS_FAILED for no such adapter;
// QVT_STATUS_AD_IS_ENABLE when it is already enabled or every IOC said so;
// else the last failure of an IOC (the walk goes on), or QVT_STATUS_OK.
qvt_status_t qvtl_adapter_enable(uint32_t ad_id);
// Disables every IOC; the last failure, or QVT_STATUS_OK.
qvt_status_t qvtl_adapter_disable(uint32_t ad_id);
// True when the first IOC of every port with IOCs is operational.
qvt_boolean_t qvtl_adapter_is_enabled(uint32_t ad_id);
// True when every IOC is disabled.
qvt_boolean_t qvtl_adapter_is_disabled(uint32_t ad_id);
// Renames the adapter on every IOC, then in the configuration store. The
// outcome is the last status: QVT_STATUS_NO_ADAPTER, QVT_STATUS_EINVAL for a
// name longer than 63 characters or one the store cannot hold (control
// characters, '"', ';'), an IOC's failure (the IOCs done keep the name), the
// store's load failure, QVT_STATUS_CNFG_FAILED when its rewrite fails.
void qvtl_adapter_set_name(uint32_t ad_id, const char *name);
// The same rename with its outcome as the result, for a caller that runs
// beside others: the last status is one for all threads. Renames run one at
// a time, so that every IOC, the record and the file end with one name.
qvt_status_t qvtl_adapter_rename(uint32_t ad_id, const char *name);
// The adapter's name, refreshed from its first IOC when that answers (after
// a failed query, the name known before); NULL for no such adapter or one
// without IOCs. The text is the calling thread's own copy, valid until the
// thread's next call; the adapter record is never handed out.
char *qvtl_adapter_get_name(uint32_t ad_id);
// The same name copied into `out` (`len` bytes, terminated, cut to fit).
// QVT_STATUS_OK, or QVT_STATUS_EINVAL for no buffer and QVT_STATUS_NO_ADAPTER
// for no such adapter or one without IOCs (`out` untouched).
qvt_status_t qvtl_adapter_copy_name(uint32_t ad_id, char *out, size_t len);
// Changes the adapter's personality through the handle; with cleanup_req the
// stored settings of its ports and of the adapter are erased afterwards.
qvt_status_t qvtl_adapter_cfg_mode(qvtl_t *qvtl, qvt_adapter_cfg_mode_t *cfg,
                                   qvt_boolean_t cleanup_req);
qvt_status_t qvtl_adapter_cleanup(qvtl_t *qvtl);
// Disables the adapter, reloads its firmware through its first IOC and
// enables it again.
qvt_status_t qvtl_adapter_reload_fw(qvtl_adapter_t *adapter);

// Getters; the output buffers hold at least the field copied.
void qvtl_adapter_get_serial_num(qvtl_adapter_t *adapter, char *out);  // 12 bytes
void qvtl_adapter_get_model(qvtl_adapter_t *adapter, char *out);       // 128 bytes
void qvtl_adapter_get_hw_path(qvtl_adapter_t *adapter, char *out);     // 32 bytes
void qvtl_adapter_get_type(qvtl_adapter_t *adapter, char *out);        // 32 bytes
// port_count of the adapter, -1 when there is none.
int qvtl_adapter_get_port_count(int ad_id);
// The adapter attribute nports of the first IOC (-1 on failure).
qvt_status_t qvtl_adapter_get_hw_port_count(int ad_id, int *count);
qvt_boolean_t qvtl_adapter_is_cna_capable(int ad_id);

#endif  // QVTL_ADAPTER_H
