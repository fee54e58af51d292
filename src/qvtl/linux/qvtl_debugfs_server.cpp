// Trace and register files in the drivers' debugfs directories.
#include "qvtl_special_servers.h"

// Not served yet: the record says the command is not supported.
void qvtl_debug_trc(qvtl_t *, uint32_t, qvtl_args_t *args, int, int)
{
    args->gen.status = QVT_STATUS_CMD_NOTSUPP;
}

void qvtl_debug_reg(qvtl_t *, uint32_t, qvtl_args_t *args, int, int)
{
    args->gen.status = QVT_STATUS_CMD_NOTSUPP;
}
