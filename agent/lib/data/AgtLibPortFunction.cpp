// Per-PCI-function FC settings of a port (vHBA attributes, interrupt
// coalescing, throttle) and its few advanced settings.
#include <cstdio>
#include <cstring>

#include "AgtLibResult.h"
#include "AgtLibInventory.h"
#include "AgtLibLog.h"
#include "AgtLibLookup.h"
#include "AgtLibPort.hpp"
#include "AgtLibPortRef.h"
#include "AgtLibPortText.h"
#include "qvt_ioc_records.h"
#include "qvtl_fcpim.h"
#include "qvtl_ioc.h"
#include "qvtl_pcifn.h"
#include "qvtl_port.h"
#include "qvtl_state_names.h"
#include "qvtl_status.h"

// Reads one PCI function's FC settings into a console record, and a port's advanced settings into
// another. Each getter finds its driver handle first, then runs its queries in turn, copying each
// answer before the next query. A failed query normally ends the call with its status, so fields
// copied earlier keep their new values and later ones stay as the caller left them. The throttle
// query alone is optional. The port WWN text must be written before the adapter and port lookups
// that take it as their key.
int hba_getvhbaPortAttributes(vhbaPortInfo_t *info, bool isFcoe)
{
    if (info == nullptr)
        return AGT_LIB_INVALID_INPUT_ERROR;
    AgtPortRef port(info->wwn_str, AgtPortBy::FcMac, info->fcoeMac);
    qvtl_t *h = port.handle();
    if (h == nullptr) {
        AGT_LOG(AGT_LOG_ERROR, " Unable to find the handler for %s ",
                info->wwn_str[0] != '\0' ? info->wwn_str : info->fcoeMac);
        return AGT_LIB_PORT_NOT_FOUND;
    }

    qvt_ioc_attr_t ioc{};
    qvt_status_t st = qvtl_ioc_get_attr(h, &ioc);
    if (st != QVT_STATUS_OK)
        return st;
    agtCopyText(info->stateStr, qvtl_ioc_state_to_string(ioc.state));
    // Derived from the text just copied: every state other than "disabled" counts as on.
    info->portStatus = strcmp(info->stateStr, "disabled") != 0;
    agtWwnText(info->pwwn_str, qvtl_ioc_get_pwwn(h));
    agtWwnText(info->nwwn_str, qvtl_ioc_get_nwwn(h));
    // For plain FC the caller's fcoeMac stays as it was passed in.
    if (isFcoe)
        agtMacText(info->fcoeMac, qvtl_ioc_get_mac(h));

    qvt_vhba_attr_t vhba{};
    st = qvtl_vhba_get_attr(h, &vhba);
    if (st != QVT_STATUS_OK)
        return st;
    info->path_tov = vhba.path_tov;
    info->portLogEnabled = vhba.plog_enabled != 0;

    qvt_iocfc_attr_t iocfc{};
    st = qvtl_iocfc_get_attr(h, &iocfc);
    if (st != QVT_STATUS_OK) {
        AGT_LOG(AGT_LOG_ERROR, "qvtl_iocfc_get_attr failed with code:%d - %s", st,
                qvtl_status_to_string(st));
        return st;
    }
    info->coalesce = iocfc.intr_attr.coalesce ? 1 : 0;
    info->latency = iocfc.intr_attr.latency;
    info->delay = iocfc.intr_attr.delay;

    const int fn = qvtl_ioc_get_pcifn(h);
    // A negative function number is only logged and leaves pciFunctionIndex alone. Otherwise
    // adapter 1, port 0, function 2 reads "1/0/2".
    if (fn < 0)
        AGT_LOG(AGT_LOG_ERROR, "PCI Function Index failed with value - %d", fn);
    else
        snprintf(info->pciFunctionIndex, sizeof info->pciFunctionIndex, "%u/%d/%d",
                 get_adapter_id_by_pwwn(info->pwwn_str), get_port_index_by_pwwn(info->pwwn_str),
                 fn);
    agtCopyText(info->portTypeStr, is_it_cna_port(info->pwwn_str) ? "FCoE" : "FC");

    qvt_defs_fcpim_throttle_t throttle{};
    st = qvtl_fcpim_throttle_query(h, &throttle);
    // Failure here is logged but not returned, so the call still succeeds with the three throttle
    // fields unchanged.
    if (st == QVT_STATUS_OK) {
        info->throttleCurrentValue = throttle.cur_value;
        info->throttleConfValue = throttle.cfg_value;
        info->throttleMaxValue = throttle.max_value;
    } else {
        AGT_LOG(AGT_LOG_ERROR, "qvtl_fcpim_throttle_query failed with code = %d", st);
    }
    return AGT_LIB_OK;
}

int hba_getAdvPortData(hbaPortInfo_t *info)
{
    if (info == nullptr)
        return AGT_LIB_INVALID_INPUT_ERROR;
    AgtPortRef port([&] {
        // The MAC takes precedence here and the WWN is used only when it is empty, the reverse of
        // hba_getvhbaPortAttributes.
        return info->fcoe_mac_str[0] != '\0' ? get_fc_qvtl_handler_by_mac(info->fcoe_mac_str)
                                             : get_qvtl_handler_by_pwwn(info->wwn_str);
    });
    qvtl_t *h = port.handle();
    if (h == nullptr)
        return AGT_LIB_PORT_NOT_FOUND;
    qvt_iocfc_attr_t iocfc{};
    qvt_status_t st = qvtl_iocfc_get_attr(h, &iocfc);
    if (st != QVT_STATUS_OK)
        return st;
    hbaExtPortAttributes_t &ext = info->ext_attribs;
    ext.coalesce = iocfc.intr_attr.coalesce ? 1 : 0;
    ext.latency = iocfc.intr_attr.latency;
    ext.delay = iocfc.intr_attr.delay;
    qvt_port_attr_t attr{};
    st = qvtl_port_get_attr(h, &attr);
    // The coalescing fields are already updated when this second query fails.
    if (st != QVT_STATUS_OK)
        return st;
    ext.queueDepth = attr.pport_cfg.q_depth;
    return AGT_LIB_OK;
}
