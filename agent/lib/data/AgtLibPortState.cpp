// Whether a port is enabled, and enabling or disabling it (the diagnostics
// take a port down and up around a loopback test).
#include <cstring>
#include <string>

#include "AgtLibCommon.h"
#include "AgtLibInventory.h"
#include "AgtLibLog.h"
#include "AgtLibLookup.h"
#include "AgtLibPort.hpp"
#include "AgtLibPortRef.h"
#include "AgtLibResult.h"
#include "qvt_ethport_records.h"
#include "qvtl_ethport.h"
#include "qvtl_ioc.h"
#include "qvtl_port.h"

namespace {

// The handles an index text names: for a MAC the FC function (else the
// Ethernet one) and the Ethernet function; for a WWN the port's function
// alone. False, with both left null, for a null or malformed text. The
// caller holds the inventory while it uses them.
bool findStateHandles(const char *indexStr, qvtl_t **handle, qvtl_t **eth)
{
    *handle = nullptr;
    *eth = nullptr;
    if (indexStr == nullptr)
        return false;
    const std::string index(indexStr);
    if (index.size() == 17) {
        if (validateMAC(index) != 0) {
            AGT_LOG(AGT_LOG_DEBUG, "mac %s is not in proper format ", indexStr);
            return false;
        }
        *eth = get_eth_qvtl_handler_by_mac(indexStr);
        *handle = get_fc_qvtl_handler_by_mac(indexStr);
        if (*handle == nullptr)
            *handle = *eth;
        return true;
    }
    if (validateWWN(index) != 0) {
        AGT_LOG(AGT_LOG_ERROR, "wwn %s is not in proper format ", indexStr);
        return false;
    }
    *handle = get_qvtl_handler_by_pwwn(indexStr);
    return true;
}

bool stateIsUp(uint32_t state)
{
    return state != QVT_PORT_ST_DISABLING && state != QVT_PORT_ST_DISABLED;
}

bool isStorageIoc(qvtl_t *h)
{
    const qvt_ioc_type_t type = qvtl_ioc_get_ioc_type(h);
    return type == QVT_IOC_TYPE_FC || type == QVT_IOC_TYPE_FCoE;
}

}  // namespace

bool hba_getPortState(const char *indexStr)
{
    qvtl_t *eth = nullptr;
    bool wellFormed = false;
    AgtPortRef port([&] {
        qvtl_t *found = nullptr;
        wellFormed = findStateHandles(indexStr, &found, &eth);
        return found;
    });
    qvtl_t *handle = port.handle();
    if (!wellFormed || handle == nullptr)
        return false;
    qvt_port_attr_t attr{};
    if (qvtl_port_get_attr(handle, &attr) != QVT_STATUS_OK)
        return false;
    qvt_ethport_attr_t ethAttr{};
    if (eth != nullptr && qvtl_ethport_get_attr(eth, &ethAttr) != QVT_STATUS_OK)
        return false;
    if (eth != nullptr && qvtl_ioc_get_ioc_type(eth) == QVT_IOC_TYPE_LL && isStorageIoc(handle)) {
        const bool ethOn = stateIsUp(ethAttr.port_state);
        const bool fcoeOn = stateIsUp(attr.port_state);
        AGT_LOG(AGT_LOG_DEBUG, "EthPort status: %d and FCOE Port status: %d ", ethOn, fcoeOn);
        return ethOn || fcoeOn;
    }
    return stateIsUp(attr.port_state);
}

int hba_setPortState(const char *indexStr, bool enable)
{
    AGT_LOG(AGT_LOG_DEBUG, "hba_setPortState BEGIN");
    qvtl_t *eth = nullptr;
    bool wellFormed = false;
    AgtPortRef port([&] {
        qvtl_t *found = nullptr;
        wellFormed = findStateHandles(indexStr, &found, &eth);
        return found;
    });
    if (!wellFormed)
        return AGT_LIB_INVALID_INPUT_ERROR;
    qvtl_t *handle = port.handle();
    if (handle == nullptr)
        return AGT_LIB_PORT_NOT_FOUND;
    qvt_status_t st;
    if (enable) {
        AGT_LOG(AGT_LOG_INFO, "Port to be enabled: %s", indexStr);
        AGT_LOG(AGT_LOG_TRACE, "Calling qvtl_port_enable to enable the port");
        st = qvtl_port_enable(handle);
    } else {
        AGT_LOG(AGT_LOG_INFO, "Port to be disabled: %s", indexStr);
        AGT_LOG(AGT_LOG_TRACE, "Calling qvtl_port_disable to disable the port");
        st = qvtl_port_disable(handle);
    }
    AGT_LOG(AGT_LOG_DEBUG, "hba_setPortState END");
    return st;
}
