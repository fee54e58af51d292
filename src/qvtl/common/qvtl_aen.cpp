#include "qvtl_aen.h"

qvt_status_t qvtl_aen_init(void)
{
    return QVT_STATUS_OK;
}

void qvtl_aen_exit(void) {}
