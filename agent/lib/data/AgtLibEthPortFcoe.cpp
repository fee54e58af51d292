// Switching the FCoE function of a converged port.
#include "AgtLibEthPortFcoe.h"

#include <cstring>

#include "AgtLibInventory.h"
#include "AgtLibLog.h"
#include "AgtLibLookup.h"
#include "AgtLibPortSettings.h"
#include "AgtLibResult.h"
#include "qvtl_port.h"

namespace {

// The FC or FCoE function of a port WWN or MAC; the caller holds the
// inventory.
qvtl_t *fcoeHandle(const char *indexStr)
{
    const size_t len = strlen(indexStr);
    if (len == 23)
        return get_qvtl_handler_by_pwwn(indexStr);
    if (len == 17)
        return get_fc_qvtl_handler_by_mac(indexStr);
    return nullptr;
}

}  // namespace

bool cna_hasFcoePort(const char *indexStr)
{
    AgtInventoryReadGuard inventory;
    return indexStr != nullptr && fcoeHandle(indexStr) != nullptr;
}

int cna_setFcoePort(const char *indexStr, bool enableFcoePort, std::list<std::string> &errStrings)
{
    if (indexStr == nullptr)
        return AGT_LIB_INVALID_INPUT_ERROR;
    AgtInventoryReadGuard inventory;
    qvtl_t *h = fcoeHandle(indexStr);
    if (h == nullptr)
        return AGT_LIB_PORT_NOT_FOUND;
    qvt_status_t st;
    if (enableFcoePort) {
        st = qvtl_fcoe_port_enable(h);
        AGT_LOG(AGT_LOG_INFO, "port enabled : %s", agtStatusText(st));
    } else {
        st = qvtl_fcoe_port_disable(h);
        AGT_LOG(AGT_LOG_INFO, "port disabled : %s", agtStatusText(st));
    }
    if (st != QVT_STATUS_OK)
        errStrings.push_back(std::string("portStatus:") + agtStatusText(st));
    return st;
}
