/*
 * Turns the cached adapter inventory and some live driver queries into the records handed to
 * callers: one adapter in full, or a summary of all adapters. conv_ioc_to_std_attribs prepares the
 * standard attributes inside a cached record, and get_adapter_attributes later copies them out and
 * adds names, temperatures, firmware and OEM data through small fill helpers that run in a fixed
 * order. Both readers of hba_cache take an AgtInventoryReadGuard before touching it. The OEM data
 * comes from the adapter's VPD area, decoded either by a fixed vendor layout or by a keyword walk.
 */
#include "AgtLibAdapterAttr.h"

#include <cstdio>
#include <cstring>

#include "AgtLibResult.h"
#include "AgtLibCommon.h"
#include "AgtLibLog.h"
#include "AgtLibTrunkAttr.h"
#include "FixedText.h"
#include "qvt_ids.h"
#include "qvtl_adapter.h"
#include "qvtl_diag.h"
#include "qvtl_discovery.h"
#include "qvtl_state_names.h"
#include "qvtl_status.h"
#include "qvtl_vpd.h"

namespace {

// OEM layouts of the VPD data area.
struct zel_vpd_data_t {
    char Product_Description[80];
    char Part_Number[16];
    char ECL[16];
    char FRU[16];
    char sn[24];
};
// The struct is copied straight over the raw bytes, so the member order and widths are the format.
// Here Part_Number starts at byte 80 and sn at 80 + 16 + 16 + 16 = 128; a changed width would
// shift all that follows, which the size check catches at build time.
static_assert(sizeof(zel_vpd_data_t) == 152, "");

struct tovik_vpd_data_t {
    char Product_Description[64];
    char Part_Number[16];
    char EDC[16];
    char sn[16];
    char misc[16];
    char MDC[8];
};
static_assert(sizeof(tovik_vpd_data_t) == 136, "");

struct orva_vpd_data_t {
    char Product_ID[64];
    char Part_Number[16];
    char EDC[16];
    char sn[32];
    char rsvd1[32];
    char rsvd2[32];
    char rsvd3[32];
    char rsvd4[16];
};
// The reserved members are never read but keep the struct at its full 240 bytes; sn sits at 64 +
// 16 + 16 = 96.
static_assert(sizeof(orva_vpd_data_t) == 240, "");

// Cuts the text to oemInfo and always terminates it, unlike the fixed-width value fields. The text
// goes through "%s" because it holds VPD bytes, in which a percent sign must not act as a format.
void setSummary(hbaOemInfo_t *oem, const std::string &text)
{
    snprintf(oem->oemInfo, sizeof oem->oemInfo, "%s", text.c_str());
}

bool cardHasUuid(uint32_t cardType)
{
    for (uint32_t t : QVT_CARD_TYPES_WITH_UUID)
        if (t == cardType)
            return true;
    return false;
}

// The position of the adapter named by a WWN or else a MAC text, or -1.
int findAdapterPos(const char *wwn, const char *mac)
{
    // A WWN match wins; the MAC is looked at only when the WWN gives no position, so a record
    // whose two texts name different adapters resolves to the WWN's.
    int pos = agtIndexPos(adapterPosInAdapterListWwnMap, wwn);
    return pos >= 0 ? pos : agtIndexPos(adapterPosInAdapterListMacMap, mac);
}

}  // namespace

// Works on a record that is already partly filled: the kind flags, adapterWwnStr, the rzn driver
// texts and attr are read here and must be set before the call.
void conv_ioc_to_std_attribs(qvtl_adapter_t *adapter, pvtAdapterInfo_t *cached)
{
    AGT_LOG(AGT_LOG_TRACE, "Entering conv_ioc_to_std_attribs()..");
    if (cached == nullptr)
        return;
    HBA_ADAPTERATTRIBUTES &std = cached->stdAttrib;
    const qvt_adapter_attr_t &ad = cached->attr.adapter_attr;
    const qvt_ioc_driver_attr_t &drv = cached->attr.driver_attr;

    agtCopyField(std.Manufacturer, ad.manufacturer);
    // Zeroed first so that a query that writes nothing yields an empty text rather than stack
    // content.
    char serial[16] = {0};
    qvtl_adapter_get_serial_num(adapter, serial);
    agtCopyField(std.SerialNumber, serial);
    char model[128] = {0};
    qvtl_adapter_get_model(adapter, model);
    agtCopyField(std.Model, model);
    agtCopyField(std.ModelDescription, model);
    get_raw_wwn_from_str(cached->adapterWwnStr, std.NodeWWN.wwn);
    agtCopyField(std.NodeSymbolicName, ad.node_symname);
    agtCopyField(std.HardwareVersion, ad.hw_ver);

    // fillKindsAndDrivers reads these two members under the same fc or fcoe condition, so the two
    // tests have to stay in step.
    if (cached->fc || cached->fcoe) {
        agtCopyField(cached->qvtDriverVersion, drv.driver_ver);
        agtCopyField(cached->qvtDriverName, drv.driver);
    }
    // An adapter with both Ethernet and storage functions has two drivers but a single standard
    // field for each text, so they are joined, storage driver first: "3.2" and "8.1" become "3.2 &
    // 8.1". snprintf cuts a joined text that is too long and still terminates it.
    if (cached->eth && (cached->fc || cached->fcoe)) {
        std::string ver =
            agtFieldText(drv.driver_ver) + " & " + agtFieldText(cached->rznDriverVersion);
        std::string name = agtFieldText(drv.driver) + " & " + agtFieldText(cached->rznDriverName);
        snprintf(std.DriverVersion, sizeof std.DriverVersion, "%s", ver.c_str());
        snprintf(std.DriverName, sizeof std.DriverName, "%s", name.c_str());
    } else {
        agtCopyField(std.DriverVersion, drv.driver_ver);
        agtCopyField(std.DriverName, drv.driver);
    }
    agtCopyField(std.OptionROMVersion, ad.optrom_ver);
    agtCopyField(std.FirmwareVersion, ad.fw_ver);
    std.VendorSpecificID = cached->attr.pci_attr.vendor_id;
    std.NumberOfPorts = adapter ? static_cast<HBA_UINT32>(adapter->port_count) : 0;
    AGT_LOG(AGT_LOG_TRACE, "Leaving conv_ioc_to_std_attribs()..");
}

// Writes only the members that the matching layout supplies; the others keep what the caller had
// in them. The result says whether OEM values were decoded, not whether *oem was changed.
bool get_oem_info(const qvt_adapter_attr_t *attr, hbaOemInfo_t *oem)
{
    if (attr == nullptr || oem == nullptr)
        return false;
    const qvt_mfg_vpd_t &vpd = attr->vpd;
    if (vpd.version == 0 || vpd.len == 0) {
        setSummary(oem, "N/A");
        return false;
    }
    // OEM VPD values keep their whole width: a value as wide as its field
    // fills it without a terminator, as the adapter stores it.
    bool found = false;
    const uint8_t *d = vpd.data;
    // Codes 1 to 3 select a fixed layout, copied into a local struct and then field by field. The
    // rest go to the default branch, where codes of 8 and above use the keyword form.
    switch (vpd.vendor) {
    case 1: {
        zel_vpd_data_t z;
        memcpy(&z, d, sizeof z);
        oem->oemId = 1;
        agtFillField(oem->oemName, "ZEL");
        setSummary(oem, "ZEL - PN:" + agtFieldText(z.Part_Number) + ", FRU:" + agtFieldText(z.FRU) +
                            ", SN:" + agtFieldText(z.sn) + "\n");
        agtFillField(oem->description, z.Product_Description);
        agtFillField(oem->partNumber, z.Part_Number);
        agtFillField(oem->sn, z.sn);
        agtFillField(oem->ecl, z.ECL);
        agtFillField(oem->fru, z.FRU);
        found = true;
        break;
    }
    case 2: {
        tovik_vpd_data_t t;
        memcpy(&t, d, sizeof t);
        oem->oemId = 2;
        agtFillField(oem->oemName, "TOVIK");
        setSummary(oem, "TOVIK - PN:" + agtFieldText(t.Part_Number) + ", SN:" + agtFieldText(t.sn) +
                            "\n");
        agtFillField(oem->description, t.Product_Description);
        agtFillField(oem->partNumber, t.Part_Number);
        agtFillField(oem->sn, t.sn);
        agtFillField(oem->edc, t.EDC);
        agtFillField(oem->mdc, t.MDC);
        agtFillField(oem->misc, t.misc);
        found = true;
        break;
    }
    case 3: {
        orva_vpd_data_t o;
        memcpy(&o, d, sizeof o);
        // oemId is the library's own number and not the vendor code: code 3 gives 6 here, the same
        // id that code 16 gets in the default branch.
        oem->oemId = 6;
        agtFillField(oem->oemName, "ORVA");
        setSummary(oem, "ORVA - PN:" + agtFieldText(o.Part_Number) + ", SN:" + agtFieldText(o.sn) +
                            "\n");
        agtFillField(oem->description, o.Product_ID);
        agtFillField(oem->partNumber, o.Part_Number);
        agtFillField(oem->edc, o.EDC);
        // The stored serial number is 32 bytes wide but oem->sn holds 24, so only the first 24 are
        // taken. The summary above is built from the full stored field.
        agtFillField(oem->sn, sizeof oem->sn, o.sn, 24);
        found = true;
        break;
    }
    default:
        // Reached by code 0 and codes 4 to 7, which have no layout here.
        if (vpd.vendor < 8) {
            setSummary(oem, "N/A");
            return false;
        }
        // Code 8 gives 7, 16 gives 6, 32 gives 5, and other codes from 9 up, such as 64, give 3.
        oem->oemId = vpd.vendor == 8 ? 7 : vpd.vendor == 16 ? 6 : vpd.vendor == 32 ? 5 : 3;
        // The identifier string, from byte 3 to at most the end of the area.
        agtCopyBounded(oem->oemInfo, sizeof oem->oemInfo, d + 3, sizeof vpd.data - 3);
        // When this fails, oemId and the identifier text in oemInfo are already set and stay so,
        // although the function returns false.
        found = get_pci_vpd_data(d, oem, vpd.vendor);
        break;
    }
    // Runs for the fixed layouts and the keyword form alike, even after a failed keyword decode.
    // Each pass writes two digits and a terminator that the next pass overwrites; the last one
    // starts at 30 and puts its terminator at index 32, the end of the 33-byte field.
    if (cardHasUuid(attr->card_type)) {
        for (int i = 0; i < 16; ++i)
            snprintf(oem->uuid + 2 * i, 3, "%02X", attr->uuid[i]);
    }
    return found;
}

// Works in two passes over the same data: the first learns how many name and value pairs there
// are, the second fills an array of that size. Both passes need the same vendor code, or the count
// would not fit the entries.
bool get_pci_vpd_data(const uint8_t *data, hbaOemInfo_t *oem, uint8_t vendor)
{
    if (data == nullptr || oem == nullptr)
        return false;
    int count = 0;
    qvt_boolean_t oemDetails = QVT_FALSE;
    qvt_status_t st = qvtl_vpd_get_size(data, &count, &oemDetails, vendor);
    if (st != QVT_STATUS_OK) {
        AGT_LOG(AGT_LOG_ERROR, "qvtl_vpd_get_size failed: %s", qvtl_status_to_string(st));
        return false;
    }
    std::vector<qvtl_vpd_name_value_t> nv;
    // A negative count turns into a huge size_t, for which assign throws just as it does when
    // memory runs out. Catching everything keeps the exception from leaving an exported function.
    try {
        nv.assign(static_cast<size_t>(count), qvtl_vpd_name_value_t{});
    } catch (...) {
        AGT_LOG(AGT_LOG_ERROR, "Not Enough Memory for VPD. Exiting...");
        return false;
    }
    // Byte 137 is the first keyword's first data byte.
    const char *name = data[137] != 0 ? "OEM VPD" : "Calvora VPD";
    agtFillField(oem->oemName, sizeof oem->oemName, name, strlen(name));
    // The identifier text follows a 3-byte tag and takes bytes 3 to 130. The next tag fills 131 to
    // 133 and the first keyword's header 134 to 136, which is how its data comes to start at 137.
    // Both fields are written before the second pass and remain if that pass fails.
    agtFillField(oem->description, sizeof oem->description, data + 3, 128);

    st = qvtl_vpd_populate_params(data, vendor, nv.data(), count);
    if (st != QVT_STATUS_OK) {
        AGT_LOG(AGT_LOG_ERROR, "qvtl_vpd_populate_params failed: %s", qvtl_status_to_string(st));
        return false;
    }
    struct Target {
        const char *name;
        char *field;
        size_t size;
    };
    // Maps the names given by qvtl_vpd_populate_params to record fields. The comparison is exact,
    // including case and blanks, so a name spelled differently here would silently leave its field
    // unfilled.
    const Target targets[] = {
        {"Part Number", oem->partNumber, sizeof oem->partNumber},
        {"EC Level", oem->ecl, sizeof oem->ecl},
        {"EDC", oem->edc, sizeof oem->edc},
        {"Fabric Geography", oem->fabricGeography, sizeof oem->fabricGeography},
        {"Location", oem->location, sizeof oem->location},
        {"Manufacture ID", oem->mfgId, sizeof oem->mfgId},
        {"PCI Geography", oem->pciGeography, sizeof oem->pciGeography},
        {"Serial Number", oem->sn, sizeof oem->sn},
        {"PW", oem->pw, sizeof oem->pw},
        {"MD", oem->mdc, sizeof oem->mdc},
        {"Vendor1 Data", oem->vend1Data, sizeof oem->vend1Data},
        {"Vendor2 Data", oem->vend2Data, sizeof oem->vend2Data},
        {"Vendor3 Data", oem->vend3Data, sizeof oem->vend3Data},
        {"Vendor4 Data", oem->vend4Data, sizeof oem->vend4Data},
        {"Vendor5 Data", oem->vend5Data, sizeof oem->vend5Data},
        {"Vendor6 Data", oem->vend6Data, sizeof oem->vend6Data},
        {"Vendor7 Data", oem->vend7Data, sizeof oem->vend7Data},
        {"Ext Capability", oem->extCapability, sizeof oem->extCapability},
    };
    for (const qvtl_vpd_name_value_t &e : nv) {
        // The FRU number arrives in an entry without a name, so it is recognised by the empty name
        // and not through the table.
        if (e.name[0] == '\0') {
            // "FRU:  47C9981": the number behind the colon and its blanks.
            const char *colon = strchr(e.value, ':');
            const char *v = e.value;
            // Without a colon the whole value is taken. The blank skip ends at the terminator at
            // the latest, since that is not a blank.
            if (colon != nullptr)
                for (v = colon + 1; *v == ' '; ++v) {
                }
            agtFillField(oem->fru, sizeof oem->fru, v, sizeof e.value);
            continue;
        }
        // An entry whose name is not in the table is ignored; when a name occurs twice, the later
        // value replaces the earlier one.
        for (const Target &t : targets)
            if (strcmp(e.name, t.name) == 0)
                agtFillField(t.field, t.size, e.value, sizeof e.value);
    }
    return true;
}

namespace {

// The members that the inventory record alone gives: SNIA attributes,
// firmware version, driver defaults, port count and PCI identity.
void fillFromInventory(const pvtAdapterInfo_t &a, hbaInfo_t *info)
{
    info->std_attribs = a.stdAttrib;
    // Cleared before the helpers below add their values, so members without a source here, such as
    // driver.name, read as empty. This must run before fillFirmware, whose texts it would
    // otherwise wipe.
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
    // Counts the ports in the inventory, whereas std_attribs.NumberOfPorts was taken from the
    // driver's adapter object.
    info->numOfPorts = static_cast<uint32_t>(a.portList.size());

    const qvt_ioc_pci_attr_t &pci = a.attr.pci_attr;
    info->pci.vendor_id = pci.vendor_id;
    info->pci.device_id = pci.device_id;
    info->pci.ssid = pci.ssid;
    info->pci.ssvid = pci.ssvid;
    info->pci.pcifn = pci.pcifn;
    info->pci.gen = a.attr.adapter_attr.pcie_gen;
    info->pci.numLanes = a.attr.adapter_attr.pcie_lanes;
    info->pci.initNegNumLanes = a.attr.adapter_attr.pcie_lanes_orig;
    agtCopyField(info->chipRev, pci.chip_rev);
}

// The handle that answers the live queries of an adapter: the first IOC of
// its first port, or null for an adapter without ports or IOCs.
qvtl_t *firstIocHandle(const pvtAdapterInfo_t &a)
{
    // The port list is tested first because the second test already reads its first element.
    if (a.portList.empty() || a.portList[0].iocList.empty())
        return nullptr;
    return a.portList[0].iocList[0].pQvtl;
}

// Junction and board temperatures; a failed query leaves both unset.
void fillTemperatures(qvtl_t *h, hbaInfo_t *info)
{
    info->juncTmpStatus = false;
    info->brdTmpStatus = false;
    qvt_diag_showtemp_t t;
    memset(&t, 0, sizeof t);
    // A missing handle is turned into an error status so that it takes the same path as a failed
    // query.
    qvt_status_t st = h ? qvtl_diag_tsensor_query(h, &t) : QVT_STATUS_NO_ADAPTER;
    if (st != QVT_STATUS_OK) {
        AGT_LOG(AGT_LOG_ERROR, "qvtl_diag_tsensor_query() failed.");
        return;
    }
    // Each sensor is judged on its own, so one value can be present without the other. "%-f"
    // prints six decimals: 45 becomes "45.000000". The value text is meaningful only when its
    // status flag is true.
    if (t.ts_junc) {
        snprintf(info->juncTmpValue, sizeof info->juncTmpValue, "%-f", t.junc_temp);
        info->juncTmpStatus = true;
    }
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
    // The kind flags are only ever raised here, so they describe this adapter alone only if the
    // record came in with them false.
    if (a.eth) {
        info->ethPort = true;
        agtCopyField(info->rznDriverName, a.rznDriverName);
        agtCopyField(info->rznDriverVersion, a.rznDriverVersion);
    }
    if (a.fc || a.fcoe) {
        agtCopyField(info->qvtDriverName, a.qvtDriverName);
        agtCopyField(info->qvtDriverVersion, a.qvtDriverVersion);
    }
    // These copies replace the caller's search texts. A caller that named a port gets the
    // adapter's own address back, while an adapter that is only FC keeps both texts as they came
    // in.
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
    // Depends on info->hbaStatus, which get_adapter_attributes has to set first. On this path the
    // boot-code versions stay empty, but firmware.version is still the one from the inventory.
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

// The two texts in *info are both the search key and part of the result. The order of the fill
// calls matters: inventory first because it clears members, hbaStatus before the firmware, and the
// trunk last because it uses the final texts.
int get_adapter_attributes(hbaInfo_t *info)
{
    if (info == nullptr) {
        AGT_LOG(AGT_LOG_DEBUG, "get_adapter_attributes() returns INVALID_INPUT_ERROR.");
        return AGT_LIB_INVALID_INPUT_ERROR;
    }
    // The texts come from the caller and may fill their arrays; the log line and the lookups need
    // a terminator.
    info->wwn_str[sizeof info->wwn_str - 1] = '\0';
    info->mac_str[sizeof info->mac_str - 1] = '\0';
    AGT_LOG(AGT_LOG_DEBUG, "Pinfo wwnstr = %s,  macstr = %s", info->wwn_str, info->mac_str);
    // The record found stays in use to the end; emptying the inventory
    // meanwhile would free it under us.
    AgtInventoryReadGuard inventory;

    int pos = findAdapterPos(info->wwn_str, info->mac_str);
    // The range is checked before the record is indexed. An adapter that is listed but marked
    // unreadable is reported as not found.
    if (pos < 0 || static_cast<size_t>(pos) >= hba_cache.adapterInfo.size() ||
        hba_cache.adapterInfo[pos].unreadable) {
        AGT_LOG(AGT_LOG_DEBUG, "get_adapter_attributes() returns ADAPTER_NOT_FOUND.");
        return AGT_LIB_ADAPTER_NOT_FOUND;
    }
    const pvtAdapterInfo_t &a = hba_cache.adapterInfo[pos];
    // Driver calls count adapters from 1 and the inventory from 0, so position 0 is adapter 1.
    const int id = pos + 1;

    fillFromInventory(a, info);
    const char *alias = qvtl_adapter_get_name(id);
    if (alias != nullptr)
        agtCopyText(info->alias, alias);
    qvtl_t *h = firstIocHandle(a);
    agtCopyField(info->adapterType, a.adapterType);
    if (h != nullptr)
        agtCopyField(info->hwPath, h->adapter_hwpath);
    // A failure here, as with the OEM decode below, does not fail the call; the record just lacks
    // those values.
    fillTemperatures(h, info);
    info->hbaStatus = !qvtl_adapter_is_disabled(static_cast<uint32_t>(id));
    fillKindsAndDrivers(a, info);
    fillFirmware(a, info);
    get_oem_info(&a.attr.adapter_attr, &info->oemInfo);

    // The trunk belongs to the adapter the (possibly updated) texts name.
    int id2 = findAdapterPos(info->wwn_str, info->mac_str) + 1;
    // If the updated texts match nothing, the lookup gives -1 and the id passed on is 0, which is
    // no adapter's number.
    fill_trunk_attributes(id2, info);

    AGT_LOG(AGT_LOG_DEBUG, "get_adapter_attributes() leaving..");
    return AGT_LIB_OK;
}

int hba_getAdapterAttributes(hbaInfo_t *info)
{
    AGT_LOG(AGT_LOG_DEBUG, "hba_getAdapterAttributes BEGIN");
    return get_adapter_attributes(info);
}

// Lists each cached record, including those marked unreadable, so numOfAdapters always equals the
// length of adapterList. hostInfo is left alone; hba_getGlobalInfo fills that.
int get_global_info(hbaGlobalInfo_t *info)
{
    if (info == nullptr)
        return AGT_LIB_INVALID_INPUT_ERROR;
    AgtInventoryReadGuard inventory;
    info->numOfAdapters = static_cast<uint32_t>(hba_cache.adapterInfo.size());
    info->adapterList.clear();
    for (const pvtAdapterInfo_t &a : hba_cache.adapterInfo) {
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
                // The first IOC of each type supplies the port's address. With two FC IOCs on a
                // port, the second fails this test because portHasFc is set, matches no other type
                // and is skipped. The adapter's fc, ethPort and fcoe flags are thus derived from
                // its IOCs, not copied from the cached flags.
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
        // Moved to spare a copy of the port list; s is not used again in this pass.
        info->adapterList.push_back(std::move(s));
    }
    return AGT_LIB_OK;
}

int hba_getGlobalInfo(hbaGlobalInfo_t *info)
{
    // Tested here as well as in get_global_info, because the address of hostInfo is taken before
    // that function is reached.
    if (info == nullptr) {
        AGT_LOG(AGT_LOG_ERROR, "pInfo parameter is invalid");
        return AGT_LIB_INVALID_INPUT_ERROR;
    }
    int rc = hba_getHostInfo(&info->hostInfo);
    // The host query runs before the inventory is held, and its failure returns at once with the
    // adapter list untouched.
    if (rc != 0)
        return rc;
    return get_global_info(info);
}
