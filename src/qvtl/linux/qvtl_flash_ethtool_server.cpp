// Flash partitions of Ethernet functions through ethtool requests.
#include "qvtl_special_servers.h"

// Not served yet.
qvt_status_t qvtl_send_flash_ethtool_cmd(qvtl_t *, uint32_t, qvtl_args_t *args)
{
    args->gen.status = QVT_STATUS_CMD_NOTSUPP;
    return QVT_STATUS_CMD_NOTSUPP;
}
