/*
 * Fills two kinds of identity record from one adapter's attributes. conv_ioc_to_std_attribs works
 * inside a cached record, reading its first-IOC attributes and writing its SNIA and driver fields.
 * get_oem_info picks a decoder by the VPD vendor code: codes 1 to 3 are read through fixed
 * structs, codes from 8 up go on to get_pci_vpd_data, which has the library split the area into
 * name and value pairs and sorts them into the same hbaOemInfo_t. No state is kept between calls.
 * A false result can still leave some fields written.
 */
#include "AgtLibAdapterVpd.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "AgtLibCommon.h"
#include "AgtLibLog.h"
#include "FixedText.h"
#include "qvt_ids.h"
#include "qvtl_adapter.h"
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
// The struct is laid over raw VPD bytes, so member order and widths are the format itself: 80 + 3
// * 16 + 24 = 152. Plain char arrays need no padding, and the assertion stops the build if an edit
// shifts a field.
static_assert(sizeof(zel_vpd_data_t) == 152, "");

struct tovik_vpd_data_t {
    char Product_Description[64];
    char Part_Number[16];
    char EDC[16];
    char sn[16];
    char misc[16];
    char MDC[8];
};
// 64 + 4 * 16 + 8 = 136; here the serial number comes before the last two fields, so the layouts
// cannot share one struct.
static_assert(sizeof(tovik_vpd_data_t) == 136, "");

struct orva_vpd_data_t {
    char Product_ID[64];
    char Part_Number[16];
    char EDC[16];
    // Eight bytes wider than the 24-byte sn of hbaOemInfo_t, so get_oem_info stores the first 24
    // bytes while its summary line is built from the whole field.
    char sn[32];
    char rsvd1[32];
    char rsvd2[32];
    char rsvd3[32];
    char rsvd4[16];
};
static_assert(sizeof(orva_vpd_data_t) == 240, "");

// Unlike the fixed-width OEM fields, oemInfo is terminated here in every case: snprintf cuts a
// text longer than 511 characters.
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

}  // namespace

void conv_ioc_to_std_attribs(qvtl_adapter_t *adapter, pvtAdapterInfo_t *cached)
{
    AGT_LOG(AGT_LOG_TRACE, "Entering conv_ioc_to_std_attribs()..");
    if (cached == nullptr)
        return;
    HBA_ADAPTERATTRIBUTES &std = cached->stdAttrib;
    const qvt_adapter_attr_t &ad = cached->attr.adapter_attr;
    const qvt_ioc_driver_attr_t &drv = cached->attr.driver_attr;

    agtCopyField(std.Manufacturer, ad.manufacturer);
    char serial[16] = {0};
    qvtl_adapter_get_serial_num(adapter, serial);
    agtCopyField(std.SerialNumber, serial);
    char model[128] = {0};
    qvtl_adapter_get_model(adapter, model);
    agtCopyField(std.Model, model);
    agtCopyField(std.ModelDescription, model);
    // Goes through the text form of the WWN; text that does not parse leaves zero bytes from the
    // first bad field on.
    get_raw_wwn_from_str(cached->adapterWwnStr, std.NodeWWN.wwn);
    agtCopyField(std.NodeSymbolicName, ad.node_symname);
    agtCopyField(std.HardwareVersion, ad.hw_ver);

    if (cached->fc || cached->fcoe) {
        agtCopyField(cached->qvtDriverVersion, drv.driver_ver);
        agtCopyField(cached->qvtDriverName, drv.driver);
    }
    // An adapter with both an Ethernet and a storage side has two drivers but one SNIA field for
    // each value, so both are joined with the storage driver first: "3.2" and "1.0" become "3.2 &
    // 1.0". The join is built in a std::string and then cut to the field's size.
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

bool get_oem_info(const qvt_adapter_attr_t *attr, hbaOemInfo_t *oem)
{
    if (attr == nullptr || oem == nullptr)
        return false;
    const qvt_mfg_vpd_t &vpd = attr->vpd;
    // Either value being zero means there is no VPD to decode. The caller still gets a printable
    // summary, but the other fields, the UUID included, are not touched.
    if (vpd.version == 0 || vpd.len == 0) {
        setSummary(oem, "N/A");
        return false;
    }
    // OEM VPD values keep their whole width: a value as wide as its field
    // fills it without a terminator, as the adapter stores it.
    bool found = false;
    const uint8_t *d = vpd.data;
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
        // The result's oemId has its own numbering, apart from the vendor code: code 3 gives 6
        // here, as code 16 does in the default branch.
        oem->oemId = 6;
        agtFillField(oem->oemName, "ORVA");
        setSummary(oem, "ORVA - PN:" + agtFieldText(o.Part_Number) + ", SN:" + agtFieldText(o.sn) +
                            "\n");
        agtFillField(oem->description, o.Product_ID);
        agtFillField(oem->partNumber, o.Part_Number);
        agtFillField(oem->edc, o.EDC);
        agtFillField(oem->sn, sizeof oem->sn, o.sn, 24);
        found = true;
        break;
    }
    default:
        // Vendor codes 0 and 4 to 7 have no decoder and end like missing VPD. From 8 up the area
        // is in keyword form.
        if (vpd.vendor < 8) {
            setSummary(oem, "N/A");
            return false;
        }
        oem->oemId = vpd.vendor == 8 ? 7 : vpd.vendor == 16 ? 6 : vpd.vendor == 32 ? 5 : 3;
        // The identifier string, from byte 3 to at most the end of the area.
        agtCopyBounded(oem->oemInfo, sizeof oem->oemInfo, d + 3, sizeof vpd.data - 3);
        // A failed keyword decode does not return at once: oemId and oemInfo stay set, and the
        // UUID below is still added.
        found = get_pci_vpd_data(d, oem, vpd.vendor);
        break;
    }
    if (cardHasUuid(attr->card_type)) {
        // Each pass writes two digits and a terminator, which the next pass overwrites. The last
        // one lands at index 32, the end of the 33-byte field.
        for (int i = 0; i < 16; ++i)
            snprintf(oem->uuid + 2 * i, 3, "%02X", attr->uuid[i]);
    }
    return found;
}

// Works in two passes over the same area: the library first counts the entries, then fills a
// vector of exactly that many. Each entry is afterwards matched by name to a field of *oem.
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
    try {
        // The catch below also covers a negative count, which turns into a huge size_t and makes
        // assign throw length_error.
        nv.assign(static_cast<size_t>(count), qvtl_vpd_name_value_t{});
    } catch (...) {
        AGT_LOG(AGT_LOG_ERROR, "Not Enough Memory for VPD. Exiting...");
        return false;
    }
    // Byte 137 is the first keyword's first data byte.
    const char *name = data[137] != 0 ? "OEM VPD" : "Calvora VPD";
    agtFillField(oem->oemName, sizeof oem->oemName, name, strlen(name));
    agtFillField(oem->description, sizeof oem->description, data + 3, 128);

    // oemName and description are already written here and stay so when this call fails.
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
    // Maps the library's keyword names to fields. Names must match exactly, and each row carries
    // its field's size because the widths differ.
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
        // The FRU number comes as an entry without a name, so it cannot go through the table and
        // is handled first.
        if (e.name[0] == '\0') {
            // "FRU:  47C9981": the number behind the colon and its blanks.
            const char *colon = strchr(e.value, ':');
            const char *v = e.value;
            if (colon != nullptr)
                for (v = colon + 1; *v == ' '; ++v) {
                }
            agtFillField(oem->fru, sizeof oem->fru, v, sizeof e.value);
            continue;
        }
        // An entry whose name is in no row is dropped without an error.
        for (const Target &t : targets)
            if (strcmp(e.name, t.name) == 0)
                agtFillField(t.field, t.size, e.value, sizeof e.value);
    }
    return true;
}
