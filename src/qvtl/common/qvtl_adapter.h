#ifndef QVTL_ADAPTER_H
#define QVTL_ADAPTER_H

// Adapter getters and state tests. An adapter is addressed by its id (1 to
// the adapter count) or by its record; the driver has no command for a card
// as a whole, so queries go to the adapter's IOCs.

#include "qvt_defs.h"
#include "qvt_status.h"
#include "qvtl_types.h"

// Copy one field of the adapter record into `out`, which must be at least
// as large as the field (12, 128, 32 and 32 bytes). Nothing for a null
// argument.
void qvtl_adapter_get_serial_num(qvtl_adapter_t *adapter, char *out);
void qvtl_adapter_get_model(qvtl_adapter_t *adapter, char *out);
void qvtl_adapter_get_hw_path(qvtl_adapter_t *adapter, char *out);
void qvtl_adapter_get_type(qvtl_adapter_t *adapter, char *out);

// The adapter's port count, or -1 when there is no such adapter.
int qvtl_adapter_get_port_count(int ad_id);

// cna_capable for ids 1 to the count, else false.
qvt_boolean_t qvtl_adapter_is_cna_capable(int ad_id);

// Refreshes the adapter's name from its first IOC and returns the record's
// name (the one known before when the query fails); null when there is no
// such adapter or it has no IOC.
char *qvtl_adapter_get_name(int ad_id);

// True only when every IOC of the adapter reads as disabled.
qvt_boolean_t qvtl_adapter_is_disabled(uint32_t ad_id);

#endif // QVTL_ADAPTER_H
