/*
 * Turns an adapter's PCI-function configuration into two lists of display records, one for the
 * active and one for the configured layout. The entry point finds the adapter, reads both layouts
 * with one query and passes each to the same converter. The converter skips invalid table slots
 * and appends to the list it is given, so existing contents are kept.
 */
#include "AgtLibPciFn.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "AgtLibInventory.h"
#include "AgtLibLog.h"
#include "AgtLibLookup.h"
#include "AgtLibPortRef.h"
#include "AgtLibResult.h"
#include "qvtl_ioc.h"
#include "qvtl_pcifn.h"
#include "qvtl_status.h"

void agent_get_pci_fn(const qvt_ablk_cfg_inst_t *inst, unsigned adapterId,
                      std::list<adapterPciFnInfo_t> &list)
{
    if (inst == nullptr)
        return;
    for (unsigned i = 0; i < QVT_MAX_PCIFN; i++) {
        const qvt_ablk_cfg_pf_t &pf = inst->pf_cfg[i];
        if (pf.valid == 0)
            continue;
        adapterPciFnInfo_t r;
        memset(&r, 0, sizeof r);
        // The last number is the slot index in the table, not a running count of records. With
        // adapter 1, port 0 and only slots 0 and 3 valid, the names are "1/0/0" and "1/0/3".
        snprintf(r.pfn, sizeof r.pfn, "%u/%u/%u", adapterId, (unsigned)pf.port_id, i);
        r.portId = pf.port_id;
        // Every class other than FC is shown as "ETH".
        snprintf(r.type, sizeof r.type, "%s", pf.pers == QVI_PCIFN_CLASS_FC ? "FC" : "ETH");
        r.qPairs = pf.num_qpairs;
        r.vectors = pf.num_vectors;
        r.optRom = pf.optrom != 0;
        r.sriov = pf.sriov != 0;
        r.maxVf = pf.max_vfs;
        r.activeVf = 0;
        // The stored value counts units of 100, so 25 becomes 2500. Values up to 655 (65500) fit
        // the 16-bit field.
        r.minBandwidth = (uint16_t)(pf.bw_min * 100u);
        r.maxBandwidth = (uint16_t)(pf.bw_max * 100u);
        r.pciFnEnable = pf.enabled == 1;
        list.push_back(r);
    }
}

int adapter_getPciFunctionsInfo(const char *indexStr, std::list<adapterPciFnInfo_t> &active,
                                std::list<adapterPciFnInfo_t> &configured)
{
    AGT_LOG(AGT_LOG_DEBUG, "adapter_getPciFunctionsInfo BEGIN");
    if (indexStr == nullptr)
        return AGT_LIB_ADAPTER_NOT_FOUND;
    AgtPortRef adapter(AgtPortBy::Adapter, indexStr);
    qvtl_t *h = adapter.handle();
    if (h == nullptr) {
        AGT_LOG(AGT_LOG_ERROR, "Adapter %s not found", indexStr);
        return AGT_LIB_ADAPTER_NOT_FOUND;
    }
    qvt_ablk_cfg_t cfg;
    memset(&cfg, 0, sizeof cfg);
    qvt_status_t st = qvtl_pcifn_cfg_get(h, &cfg);
    if (st != QVT_STATUS_OK) {
        // Reported as an adapter without functions: both lists stay empty.
        AGT_LOG(AGT_LOG_ERROR, "qvtl_pcifn_cfg_get is failed with code %d - %s",
                static_cast<int>(st), qvtl_status_to_string(st));
        // Cleared again because a failed query may have written part of the structure. With every
        // valid flag at 0 the converter appends nothing, and the call still returns 0.
        memset(&cfg, 0, sizeof cfg);
    }
    unsigned adapterId = (unsigned)qvtl_ioc_get_adapter_id(h);
    agent_get_pci_fn(&cfg.inst[QVT_ABLK_ACTIVE], adapterId, active);
    agent_get_pci_fn(&cfg.inst[QVT_ABLK_CONFIGURED], adapterId, configured);
    AGT_LOG(AGT_LOG_DEBUG, "adapter_getPciFunctionsInfo END");
    return 0;
}
