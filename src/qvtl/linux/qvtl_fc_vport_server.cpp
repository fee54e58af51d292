// NPIV virtual ports through the FC transport's sysfs files.
#include "qvtl_special_servers.h"

// Not served yet: the record says the command is not supported.
void qvtl_fc_vport(qvtl_t *, uint32_t, qvtl_args_t *args, int, int)
{
    args->gen.status = QVT_STATUS_CMD_NOTSUPP;
}
