// The class and the state of an adapter's PCI functions, changed through the
// first Ethernet function of the adapter's port 0.
#include <strings.h>

#include <cstdio>

#include "AgtLibCommon.h"
#include "AgtLibEthPort.h"
#include "AgtLibInventory.h"
#include "AgtLibLog.h"
#include "AgtLibLookup.h"
#include "AgtLibPortRef.h"
#include "AgtLibResult.h"
#include "qvtl_pcifn.h"
#include "qvtl_status.h"

bool cnaPciFnClassOfType(const std::string &type, qvi_pcifn_class_t &cls)
{
    const char *t = type.c_str();
    // A NUL inside the text would hide what follows from the comparisons.
    if (type.find('\0') != std::string::npos)
        return false;
    // "nic" is compared over three characters only, so "NIC" and "nic2" both match. The other
    // words must match in full: "eth" is accepted, "eth0" is not.
    if (strncasecmp(t, "nic", 3) == 0 || strcasecmp(t, "eth") == 0 ||
        strcasecmp(t, "ethernet") == 0) {
        cls = QVI_PCIFN_CLASS_ETH;
        return true;
    }
    for (const char *fc : {"fc", "fcoe", "hba", "vhba"}) {
        if (strcasecmp(t, fc) == 0) {
            cls = QVI_PCIFN_CLASS_FC;
            return true;
        }
    }
    return false;
}

int cna_setPciFunctionType(const std::string &indexStr, int pciFn, const std::string &mode,
                           std::string &error)
{
    // The initial value is never sent: either the text selects a class and overwrites it, or the
    // function returns before using it.
    qvi_pcifn_class_t cls = QVI_PCIFN_CLASS_FC;
    if (!cnaPciFnClassOfType(mode, cls)) {
        error = "Unknown PCI function type";
        return AGT_LIB_INVALID_INPUT_ERROR;
    }
    // The port is looked up after the type text has been accepted, so a bad text costs no
    // inventory access.
    AgtPortRef port([&] { return get_first_eth_qvtl_handler_by_index(indexStr.c_str()); });
    qvtl_t *h = port.handle();
    if (h == nullptr) {
        AGT_LOG(AGT_LOG_ERROR, "Unable to find the QVTL hanlder for %s", indexStr.c_str());
        error = "Port " + indexStr + " not found";
        return AGT_LIB_PORT_NOT_FOUND;
    }
    // The handle only gives access to the adapter; pciFn says which function changes. Its low 16
    // bits are passed on, so callers must keep it within 0 to 65535.
    const qvt_status_t st = qvtl_pcifn_cfg_type(h, static_cast<uint16_t>(pciFn), cls);
    if (st != QVT_STATUS_OK) {
        AGT_LOG(AGT_LOG_ERROR, "qvtl_pcifn_cfg_type is failed with code %d - %s", st,
                qvtl_status_to_string(st));
        error = qvtl_status_to_string(st);
    }
    return st;
}

int cna_setPciFunctionStatus(const std::string &pciFnStr, bool status, std::string &error)
{
    AgtPortRef port([&] { return get_first_eth_qvtl_handler_by_pci_funciton(pciFnStr.c_str()); });
    qvtl_t *h = port.handle();
    if (h == nullptr) {
        AGT_LOG(AGT_LOG_ERROR, "Unable to find the QVTL hanlder for %s", pciFnStr.c_str());
        error = "PCI Function not found";
        return AGT_LIB_PORT_NOT_FOUND;
    }
    // The same text is used twice: above to find the adapter's handle, here for the number of the
    // function to change. That function need not be the one the handle belongs to.
    const uint16_t fn = static_cast<uint16_t>(getPciFn(pciFnStr));
    const qvt_status_t st = status ? qvtl_pcifn_enable(h, fn) : qvtl_pcifn_disable(h, fn);
    if (st != QVT_STATUS_OK) {
        AGT_LOG(AGT_LOG_ERROR, "Failed to set the PCI Function status: %u %d %d - %s", fn,
                status ? 1 : 0, st, qvtl_status_to_string(st));
        // `error` is written on failure only, so after a success it still holds what the caller
        // put there.
        error = qvtl_status_to_string(st);
    }
    return st;
}
