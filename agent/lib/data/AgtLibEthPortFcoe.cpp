// Switching the FCoE function of a converged port.
#include "AgtLibEthPortFcoe.h"

#include <cstring>

#include "AgtLibInventory.h"
#include "AgtLibLog.h"
#include "AgtLibLookup.h"
#include "AgtLibPortRef.h"
#include "AgtLibPortSettings.h"
#include "AgtLibResult.h"
#include "qvtl_port.h"

// The temporary port reference converts to bool to give the answer, and it is destroyed at the end
// of the statement, so no reference outlives the call.
bool cna_hasFcoePort(const char *indexStr)
{
    return static_cast<bool>(AgtPortRef(AgtPortBy::IndexExact, indexStr));
}

int cna_setFcoePort(const char *indexStr, bool enableFcoePort, std::list<std::string> &errStrings)
{
    // Checked ahead of the lookup, so a null text is told apart from a text that matches no port.
    if (indexStr == nullptr)
        return AGT_LIB_INVALID_INPUT_ERROR;
    AgtPortRef port(AgtPortBy::IndexExact, indexStr);
    qvtl_t *h = port.handle();
    if (h == nullptr)
        return AGT_LIB_PORT_NOT_FOUND;
    qvt_status_t st;
    if (enableFcoePort) {
        st = qvtl_fcoe_port_enable(h);
        // Logged whatever the outcome: "port enabled" names the command, and the status text after
        // it tells whether it worked.
        AGT_LOG(AGT_LOG_INFO, "port enabled : %s", agtStatusText(st));
    } else {
        st = qvtl_fcoe_port_disable(h);
        AGT_LOG(AGT_LOG_INFO, "port disabled : %s", agtStatusText(st));
    }
    if (st != QVT_STATUS_OK)
        errStrings.push_back(std::string("portStatus:") + agtStatusText(st));
    return st;
}
