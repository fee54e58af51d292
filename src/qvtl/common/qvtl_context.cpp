// The library's process-wide context and its reset for tests.
#include "qvtl_context.h"

#include "qvtl_config.h"
#include "qvtl_discovery.h"
#include "qvtl_platform.h"

qvtl_context &qvtl_ctx(void)
{
    static qvtl_context context;
    return context;
}

void qvtl_context_reset(void)
{
    qvtl_config_unload();
    qvtl_adapter_free();
    qvtl_config_reset();
    qvtl_discovery_state &d = qvtl_ctx().discovery;
    d.map_count = 0;
    d.qvt_inst_cnt = 0;
    d.application_id = qvt_aen_app_pmx;
    qvtl_platform_detach();
}
