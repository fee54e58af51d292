/*
 * Answers queries about adapters by combining the cached inventory in hba_cache with live queries
 * through an IOC handle. Functions that walk the cache hold an AgtInventoryReadGuard, since they
 * keep references into it. get_adapter_attributes finds one adapter by the WWN or MAC text in the
 * caller's record and then fills that same record in steps, some of which read what earlier ones
 * wrote. get_global_info copies a summary of every cached adapter and its ports, and
 * hba_getGlobalInfo puts the host's data in front of it.
 */
#include "AgtLibAdapterAttr.h"

#include <cstdio>
#include <cstring>

#include "AgtLibResult.h"
#include "AgtLibCommon.h"
#include "AgtLibLog.h"
#include "AgtLibPortRef.h"
#include "AgtLibTrunkAttr.h"
#include "FixedText.h"
#include "qvt_ids.h"
#include "qvtl_adapter.h"
#include "qvtl_boot.h"
#include "qvtl_diag.h"
#include "qvtl_discovery.h"
#include "qvtl_state_names.h"
#include "qvtl_status.h"
#include "qvtl_vpd.h"

namespace {

// The position of the adapter named by a WWN or else a MAC text, or -1.
int findAdapterPos(const char *wwn, const char *mac)
{
    // The WWN decides when both texts are known; the MAC is looked up only if the WWN gives no
    // position.
    int pos = agtIndexPos(adapterPosInAdapterListWwnMap, wwn);
    return pos >= 0 ? pos : agtIndexPos(adapterPosInAdapterListMacMap, mac);
}

}  // namespace

namespace {

// The members that the inventory record alone gives: SNIA attributes,
// firmware version, driver defaults, port count and PCI identity.
void fillFromInventory(const pvtAdapterInfo_t &a, hbaInfo_t *info)
{
    info->std_attribs = a.stdAttrib;
    // Clears whatever the caller's record held in these three members. The firmware status and
    // boot versions are written by fillFirmware, which must therefore run after this function.
    memset(&info->firmware, 0, sizeof info->firmware);
    memset(&info->driver, 0, sizeof info->driver);
    memset(&info->pci, 0, sizeof info->pci);

    agtCopyField(info->firmware.version, a.attr.driver_attr.fw_ver);
    info->driver.autoMapMode = true;
    if (a.fc) {
        info->driver.numberOfFcpContext = 0;
        info->fc = true;
    }
    info->driver.ipofcState = false;
    info->numOfPorts = static_cast<uint32_t>(a.portList.size());

    const qvt_ioc_pci_attr_t &pci = a.attr.pci_attr;
    info->pci.vendor_id = pci.vendor_id;
    info->pci.device_id = pci.device_id;
    info->pci.ssid = pci.ssid;
    info->pci.ssvid = pci.ssvid;
    info->pci.pcifn = pci.pcifn;
    // Generation and lane counts come from the adapter attributes, not from the PCI attributes
    // that supply the ids around them.
    info->pci.gen = a.attr.adapter_attr.pcie_gen;
    info->pci.numLanes = a.attr.adapter_attr.pcie_lanes;
    info->pci.initNegNumLanes = a.attr.adapter_attr.pcie_lanes_orig;
    agtCopyField(info->chipRev, pci.chip_rev);
}

// The handle that answers the live queries of an adapter: the first IOC of
// its first port, or null for an adapter without ports or IOCs.
qvtl_t *firstIocHandle(const pvtAdapterInfo_t &a)
{
    // Both lists are tested before their first elements are used; a null result means that no live
    // query is possible.
    if (a.portList.empty() || a.portList[0].iocList.empty())
        return nullptr;
    return a.portList[0].iocList[0].pQvtl;
}

// Junction and board temperatures; a failed query leaves both unset.
void fillTemperatures(qvtl_t *h, hbaInfo_t *info)
{
    // The flags are cleared first, so a reader must look at a value text only when its flag is
    // true.
    info->juncTmpStatus = false;
    info->brdTmpStatus = false;
    qvt_diag_showtemp_t t;
    memset(&t, 0, sizeof t);
    // A missing handle takes the same path as a failed query: it is logged and both flags stay
    // false, but the caller still gets its other attributes.
    qvt_status_t st = h ? qvtl_diag_tsensor_query(h, &t) : QVT_STATUS_NO_ADAPTER;
    if (st != QVT_STATUS_OK) {
        AGT_LOG(AGT_LOG_ERROR, "qvtl_diag_tsensor_query() failed.");
        return;
    }
    if (t.ts_junc) {
        // Written with six decimals, so 45.5 becomes "45.500000".
        snprintf(info->juncTmpValue, sizeof info->juncTmpValue, "%-f", t.junc_temp);
        info->juncTmpStatus = true;
    }
    // The board reading needs its sensor flag and also a zero status; the junction reading above
    // needs only its flag.
    if (t.ts_brd && t.status == 0) {
        snprintf(info->boardTmpSensorValue, sizeof info->boardTmpSensorValue, "%-f", t.brd_temp);
        info->brdTmpStatus = true;
    }
}

// The adapter's kinds and the drivers of each; a converged adapter also
// answers with its adapter MAC and WWN.
void fillKindsAndDrivers(const pvtAdapterInfo_t &a, hbaInfo_t *info)
{
    info->cna = a.cna;
    info->mezz = a.mezz;
    if (a.eth) {
        info->ethPort = true;
        agtCopyField(info->rznDriverName, a.rznDriverName);
        agtCopyField(info->rznDriverVersion, a.rznDriverVersion);
    }
    if (a.fc || a.fcoe) {
        agtCopyField(info->qvtDriverName, a.qvtDriverName);
        agtCopyField(info->qvtDriverVersion, a.qvtDriverVersion);
    }
    // This copy and the WWN copy below overwrite the texts the adapter was looked up by. An
    // adapter that is neither Ethernet nor FCoE keeps the caller's texts.
    if (a.eth || a.fcoe)
        agtCopyField(info->mac_str, a.adapterMacStr);
    if (a.fcoe) {
        agtCopyField(info->wwn_str, a.adapterWwnStr);
        info->fcoe = true;
    }
}

// Flash status and boot-code versions of an enabled adapter whose flash
// could be read; "NA" otherwise.
void fillFirmware(const pvtAdapterInfo_t &a, hbaInfo_t *info)
{
    // Reads hbaStatus from the record being filled, so the caller must have set it first.
    if (!info->hbaStatus || !a.bFlash) {
        agtCopyField(info->firmware.status, "NA");
        return;
    }
    snprintf(info->firmware.status, sizeof info->firmware.status, "%s",
             qvtl_flash_status_to_string(a.flashStatus));
    agtCopyField(info->firmware.biosVersion, a.attr.driver_attr.bios_ver);
    agtCopyField(info->firmware.efiVersion, a.attr.driver_attr.efi_ver);
    agtCopyField(info->firmware.obVersion, a.attr.driver_attr.ob_ver);
}

}  // namespace

int get_adapter_attributes(hbaInfo_t *info)
{
    if (info == nullptr) {
        AGT_LOG(AGT_LOG_DEBUG, "get_adapter_attributes() returns INVALID_INPUT_ERROR.");
        return AGT_LIB_INVALID_INPUT_ERROR;
    }
    // The caller supplies these two texts; ending them here bounds the logging and the lookups
    // that read them.
    info->wwn_str[sizeof info->wwn_str - 1] = '\0';
    info->mac_str[sizeof info->mac_str - 1] = '\0';
    AGT_LOG(AGT_LOG_DEBUG, "Pinfo wwnstr = %s,  macstr = %s", info->wwn_str, info->mac_str);
    // The record found stays in use to the end; emptying the inventory
    // meanwhile would free it under us.
    AgtInventoryReadGuard inventory;

    int pos = findAdapterPos(info->wwn_str, info->mac_str);
    // An adapter that is cached but marked unreadable is reported exactly like an unknown one,
    // before anything is written to the caller's attributes.
    if (pos < 0 || static_cast<size_t>(pos) >= hba_cache.adapterInfo.size() ||
        hba_cache.adapterInfo[pos].unreadable) {
        AGT_LOG(AGT_LOG_DEBUG, "get_adapter_attributes() returns ADAPTER_NOT_FOUND.");
        return AGT_LIB_ADAPTER_NOT_FOUND;
    }
    const pvtAdapterInfo_t &a = hba_cache.adapterInfo[pos];
    // The adapter calls below take ids that start at 1, so position 0 in the cache is adapter 1.
    const int id = pos + 1;

    fillFromInventory(a, info);
    const char *alias = qvtl_adapter_get_name(id);
    // Without a name, the alias in the caller's record stays as it was.
    if (alias != nullptr)
        agtCopyText(info->alias, alias);
    qvtl_t *h = firstIocHandle(a);
    agtCopyField(info->adapterType, a.adapterType);
    if (h != nullptr)
        agtCopyField(info->hwPath, h->adapter_hwpath);
    fillTemperatures(h, info);
    // Must come before fillFirmware, which answers "NA" for a disabled adapter.
    info->hbaStatus = !qvtl_adapter_is_disabled(static_cast<uint32_t>(id));
    fillKindsAndDrivers(a, info);
    fillFirmware(a, info);
    get_oem_info(&a.attr.adapter_attr, &info->oemInfo);

    // The trunk belongs to the adapter the (possibly updated) texts name.
    int id2 = findAdapterPos(info->wwn_str, info->mac_str) + 1;
    fill_trunk_attributes(id2, info);

    AGT_LOG(AGT_LOG_DEBUG, "get_adapter_attributes() leaving..");
    return AGT_LIB_OK;
}

int hba_getAdapterAttributes(hbaInfo_t *info)
{
    AGT_LOG(AGT_LOG_DEBUG, "hba_getAdapterAttributes BEGIN");
    return get_adapter_attributes(info);
}

int get_global_info(hbaGlobalInfo_t *info)
{
    if (info == nullptr)
        return AGT_LIB_INVALID_INPUT_ERROR;
    AgtInventoryReadGuard inventory;
    // Every cached adapter is counted and listed, including those marked unreadable, which
    // get_adapter_attributes refuses.
    info->numOfAdapters = static_cast<uint32_t>(hba_cache.adapterInfo.size());
    info->adapterList.clear();
    for (const pvtAdapterInfo_t &a : hba_cache.adapterInfo) {
        // Starts with empty texts and false flags, so a kind that no port has reads as absent.
        hbaAdapterInfo_t s{};
        s.index = a.index;
        s.cna = a.cna;
        s.mezz = a.mezz;
        agtCopyField(s.mac_str, a.adapterMacStr);
        agtCopyField(s.wwn_str, a.adapterWwnStr);
        s.numOfPorts = static_cast<uint32_t>(a.portList.size());
        for (const pvtPortInfo_t &p : a.portList) {
            hbaPortSummary_t ps{};
            for (const pvtIocInfo_t &ioc : p.iocList) {
                // The first IOC of each kind supplies the port's address and later ones of that
                // kind are passed over: with two LL IOCs, portMac is that of the first. The
                // adapter's own flags gather the kinds found on any of its ports.
                if (ioc.iocType == QVT_IOC_TYPE_FC && !ps.portHasFc) {
                    agtCopyField(ps.portWwn, ioc.portWwnStr);
                    ps.portHasFc = true;
                    s.fc = true;
                } else if (ioc.iocType == QVT_IOC_TYPE_LL && !ps.portHasEth) {
                    agtCopyField(ps.portMac, ioc.ethMacStr);
                    ps.portHasEth = true;
                    s.ethPort = true;
                } else if (ioc.iocType == QVT_IOC_TYPE_FCoE && !ps.portHasFcoe) {
                    agtCopyField(ps.fcoeMac, ioc.fcoeMacStr);
                    ps.portHasFcoe = true;
                    s.fcoe = true;
                }
            }
            s.ports.push_back(ps);
        }
        info->adapterList.push_back(std::move(s));
    }
    return AGT_LIB_OK;
}

int hba_getGlobalInfo(hbaGlobalInfo_t *info)
{
    if (info == nullptr) {
        AGT_LOG(AGT_LOG_ERROR, "pInfo parameter is invalid");
        return AGT_LIB_INVALID_INPUT_ERROR;
    }
    // Runs first, and its error code is returned as it is, with the adapter list still untouched.
    int rc = hba_getHostInfo(&info->hostInfo);
    if (rc != 0)
        return rc;
    return get_global_info(info);
}

int hba_getAdvAdapterData(const char *indexStr, advAdapterInfo_t *info)
{
    if (indexStr == nullptr || info == nullptr)
        return AGT_LIB_INVALID_INPUT_ERROR;
    AgtPortRef adapter(AgtPortBy::Adapter, indexStr);
    qvtl_t *h = adapter.handle();
    if (h == nullptr)
        return AGT_LIB_ADAPTER_NOT_FOUND;
    qvt_status_t st = qvtl_boot_get_cfg_version(h, info->flashBiosVersion);
    // A failed version query is only logged; the call still answers OK, because the adapter itself
    // was found.
    if (st != QVT_STATUS_OK)
        AGT_LOG(AGT_LOG_ERROR, "qvtl_boot_get_cfg_version is failed with code %d - %s",
                static_cast<int>(st), qvtl_status_to_string(st));
    // Ends the text whatever the query wrote, so that readers stop inside the field.
    info->flashBiosVersion[sizeof info->flashBiosVersion - 1] = '\0';
    return AGT_LIB_OK;
}
