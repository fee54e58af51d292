// IOC commands: identity, attributes, statistics, enable and disable,
// interrupt moderation, name and the interface version.
#include <stdlib.h>
#include <string.h>

#include "qvt_ids.h"
#include "qvt_ioc_records.h"
#include "qvt_status.h"
#include "../sim_adapter_state.h"
#include "../sim_commands.h"

namespace qvtsim {

namespace {

// The driver's interface version the simulated drivers report.
const uint32_t kInterfaceVersion = QVT_IOCTL_INTERFACE_VERSION;

uint32_t ioc_type_of(const Json::Value &fn)
{
    std::string t = fn["type"].asString();
    return t == "fc" ? QVT_IOC_TYPE_FC : t == "fcoe" ? QVT_IOC_TYPE_FCoE : QVT_IOC_TYPE_LL;
}

uint32_t get_version(Command &c)
{
    c.rec<qvt_ioctl_ioc_get_version_t>().version =
        uint_of(c.state["control"]["interface_version"], kInterfaceVersion);
    return QVT_STATUS_OK;
}

uint32_t get_info(Command &c)
{
    if (!c.fn)
        return QVT_STATUS_NODEV;
    const Json::Value &fn = *c.fn, &ad = *c.adapter;
    auto &r = c.rec<qvt_ioctl_ioc_info_t>();
    r.qvtd_num = (uint16_t)uint_of(fn["instance"], 0);
    put_text(r.serialnum, sizeof r.serialnum, ad["serial"]);
    put_text(r.hwpath, sizeof r.hwpath, fn["pci"]);
    put_text(r.adapter_hwpath, sizeof r.adapter_hwpath, ad["pci"]);
    put_text(r.guid, sizeof r.guid, fn["guid"]);
    put_text(r.name, sizeof r.name, ad["name"]);
    put_text(r.port_name, sizeof r.port_name, fn["port_name"]);
    put_text(r.eth_name, sizeof r.eth_name, fn["eth_name"]);
    r.pwwn = wwn_of(fn["pwwn"]);
    r.nwwn = wwn_of(fn["nwwn"]);
    r.factorypwwn = wwn_of(fn["factory_pwwn"]);
    r.factorynwwn = wwn_of(fn["factory_nwwn"]);
    mac_of(fn["mac"], r.mac.mac);
    mac_of(fn["factory_mac"], r.factory_mac.mac);
    mac_of(fn["current_mac"], r.current_mac.mac);
    r.ioc_type = ioc_type_of(fn);
    r.pvid = (uint16_t)uint_of(fn["pvid"], 1);
    r.host = uint_of(fn["host"], 0);
    r.bandwidth = uint_of(fn["bandwidth"], 100);
    return QVT_STATUS_OK;
}

// An OEM VPD data area: "vpd_hex" gives its bytes, "vpd_fields" texts at
// offsets ([offset, text] pairs, each cut to the area).
void put_vpd_image(const Json::Value &ad, uint8_t *data, size_t cap)
{
    const std::string hex = ad["vpd_hex"].asString();
    for (size_t i = 0; i + 1 < hex.size() && i / 2 < cap; i += 2)
        data[i / 2] = (uint8_t)strtoul(hex.substr(i, 2).c_str(), nullptr, 16);
    for (const Json::Value &f : ad["vpd_fields"]) {
        size_t off = f[0].asUInt();
        std::string text = f[1].asString();
        if (off < cap)
            memcpy(data + off, text.data(), text.size() < cap - off ? text.size() : cap - off);
    }
}

uint32_t get_attr(Command &c)
{
    if (!c.fn)
        return QVT_STATUS_NODEV;
    // For tests: "attr_fail_after" answers that many attribute queries,
    // then fails every later one.
    if (c.fn->isMember("attr_fail_after")) {
        uint32_t left = (*c.fn)["attr_fail_after"].asUInt();
        if (left == 0)
            return QVT_STATUS_FAILED;
        (*c.fn)["attr_fail_after"] = left - 1;
        c.changed = true;
    }
    const Json::Value &fn = *c.fn, &ad = *c.adapter;
    qvt_ioc_attr_t &a = c.rec<qvt_ioctl_ioc_attr_t>().ioc_attr;
    a.ioc_type = ioc_type_of(fn);
    a.state = uint_of(fn["state"], QVT_IOC_OPERATIONAL);
    qvt_adapter_attr_t &aa = a.adapter_attr;
    put_text(aa.manufacturer, sizeof aa.manufacturer, ad["manufacturer"]);
    put_text(aa.serial_num, sizeof aa.serial_num, ad["serial"]);
    aa.card_type = uint_of(ad["card_type"], 0);
    put_text(aa.model, sizeof aa.model, ad["model"]);
    put_text(aa.model_descr, sizeof aa.model_descr, ad["model_descr"]);
    aa.pwwn = wwn_of(fn["pwwn"]);
    put_text(aa.node_symname, sizeof aa.node_symname, ad["node_symname"]);
    put_text(aa.hw_ver, sizeof aa.hw_ver, ad["hw_ver"]);
    put_text(aa.fw_ver, sizeof aa.fw_ver, ad["fw_ver"]);
    put_text(aa.optrom_ver, sizeof aa.optrom_ver, ad["optrom_ver"]);
    put_text(aa.os_type, sizeof aa.os_type, ad["os_type"]);
    aa.vpd.version = 1;
    memcpy(aa.vpd.vpd_sig, "VPD", 3);
    aa.vpd.vendor = (uint8_t)uint_of(ad["vpd_vendor"], 0x5A);
    if (ad["vpd_fields"].isArray() || ad["vpd_hex"].isString()) {
        put_vpd_image(ad, aa.vpd.data, sizeof aa.vpd.data);
        aa.vpd.len = 0xFF;
    } else {
        std::string vpd = ad["vpd"].asString();
        aa.vpd.len = (uint8_t)(vpd.size() < sizeof aa.vpd.data ? vpd.size() : sizeof aa.vpd.data);
        memcpy(aa.vpd.data, vpd.data(), aa.vpd.len);
    }
    uint8_t sum = 0;
    for (uint8_t b : aa.vpd.data)
        sum = (uint8_t)(sum + b);
    aa.vpd.chksum = (uint8_t)(0 - sum);
    mac_of(ad["mac"], aa.mac.mac);
    aa.nports = (uint8_t)uint_of(ad["nports"], 2);
    aa.max_speed = (uint8_t)uint_of(ad["max_speed"], 16);
    aa.prototype = (uint8_t)uint_of(ad["prototype"], 0);
    aa.asic_rev = ad["asic_rev"].asString().empty() ? 'B' : ad["asic_rev"].asString()[0];
    aa.pcie_gen = (uint8_t)uint_of(ad["pcie_gen"], 2);
    aa.pcie_lanes_orig = (uint8_t)uint_of(ad["pcie_lanes"], 8);
    aa.pcie_lanes = (uint8_t)uint_of(ad["pcie_lanes"], 8);
    aa.cna_capable = ad["cna_capable"].asBool() ? 1 : 0;
    aa.is_mezz = ad["is_mezz"].asBool() ? 1 : 0;
    aa.trunk_capable = ad["trunk_capable"].asBool() ? 1 : 0;
    aa.mfg_day = (uint8_t)uint_of(ad["mfg_day"], 17);
    aa.mfg_month = (uint8_t)uint_of(ad["mfg_month"], 6);
    aa.mfg_year = (uint16_t)uint_of(ad["mfg_year"], 2024);
    for (size_t i = 0; i < sizeof aa.uuid; i++)
        aa.uuid[i] = (uint8_t)(0xA0 + i + uint_of(ad["index"], 0));
    qvt_ioc_driver_attr_t &d = a.driver_attr;
    put_text(d.driver, sizeof d.driver, fn["driver"]);
    put_text(d.driver_ver, sizeof d.driver_ver, ad["driver_ver"]);
    put_text(d.fw_ver, sizeof d.fw_ver, ad["fw_ver"]);
    put_text(d.bios_ver, sizeof d.bios_ver, ad["bios_ver"]);
    put_text(d.efi_ver, sizeof d.efi_ver, ad["efi_ver"]);
    put_text(d.ob_ver, sizeof d.ob_ver, ad["ob_ver"]);
    qvt_ioc_pci_attr_t &p = a.pci_attr;
    p.vendor_id = (uint16_t)uint_of(fn["vendor_id"], QVT_PCI_VENDOR_ID);
    p.device_id = (uint16_t)uint_of(fn["device_id"], 0);
    p.ssid = (uint16_t)uint_of(fn["ssid"], 0x0101);
    p.ssvid = (uint16_t)uint_of(fn["ssvid"], QVT_PCI_VENDOR_ID);
    p.pcifn = uint_of(fn["pcifn"], 0);
    put_text(p.chip_rev, sizeof p.chip_rev, ad["chip_rev"], "B1");
    a.port_id = (uint8_t)uint_of(fn["port"], 0);
    a.port_mode = (uint8_t)uint_of(fn["port_mode"], QVT_MODE_HBA);
    a.cap_bm = (uint8_t)uint_of(fn["cap_bm"], QVT_IOC_CAP_FC);
    a.port_mode_cfg = (uint8_t)uint_of(fn["port_mode_cfg"], a.port_mode);
    a.def_fn = (uint8_t)uint_of(fn["def_fn"], 0);
    return QVT_STATUS_OK;
}

// Counters advance with every query so that a test can tell two reads apart.
uint32_t get_stats(Command &c)
{
    if (!c.fn)
        return QVT_STATUS_NODEV;
    Json::Value &stats = (*c.fn)["stats"];
    uint32_t base = uint_of(stats["base"], 100) + uint_of(stats["reads"], 0);
    stats["reads"] = uint_of(stats["reads"], 0) + 1;
    c.changed = true;
    qvt_ioc_stats_t &s = c.rec<qvt_ioctl_ioc_stats_t>().ioc_stats;
    uint32_t *w = reinterpret_cast<uint32_t *>(&s);
    for (size_t i = 0; i < sizeof s / 4; i++)
        w[i] = base + (uint32_t)i;
    return QVT_STATUS_OK;
}

uint32_t reset_stats(Command &c)
{
    if (!c.fn)
        return QVT_STATUS_NODEV;
    (*c.fn)["stats"]["base"] = 1;
    (*c.fn)["stats"]["reads"] = 0;
    c.changed = true;
    return QVT_STATUS_OK;
}

uint32_t get_fwstats(Command &c)
{
    if (!c.fn)
        return QVT_STATUS_NODEV;
    auto &r = c.rec<qvt_ioctl_ioc_fwstats_t>();
    if (r.buf_size < sizeof(qvt_fw_stats_t))
        return QVT_STATUS_EINVAL;
    // Behind the record when the payload carries the area (bsg), else at buf_ptr.
    uint8_t *area = data_area(c, sizeof r, r.buf_ptr, sizeof(qvt_fw_stats_t));
    if (!area)
        return QVT_STATUS_EINVAL;
    uint32_t words[sizeof(qvt_fw_stats_t) / 4];
    uint32_t base = uint_of((*c.fn)["fwstats_base"], 7);
    for (size_t i = 0; i < sizeof words / 4; i++)
        words[i] = base + (uint32_t)i;
    memcpy(area, words, sizeof words);
    return QVT_STATUS_OK;
}

uint32_t reset_fwstats(Command &c)
{
    if (!c.fn)
        return QVT_STATUS_NODEV;
    (*c.fn)["fwstats_base"] = 1;
    c.changed = true;
    return QVT_STATUS_OK;
}

uint32_t set_state(Command &c, uint32_t state)
{
    if (!c.fn)
        return QVT_STATUS_NODEV;
    (*c.fn)["state"] = state;
    c.changed = true;
    return QVT_STATUS_OK;
}

// A function already in the state asked for answers so, as the driver does;
// the adapter operations count and pass on these answers.
uint32_t enable(Command &c)
{
    if (c.fn && uint_of((*c.fn)["state"], QVT_IOC_OPERATIONAL) == QVT_IOC_OPERATIONAL)
        return QVT_STATUS_IOC_ENABLED;
    return set_state(c, QVT_IOC_OPERATIONAL);
}

uint32_t disable(Command &c)
{
    if (c.fn && uint_of((*c.fn)["state"], QVT_IOC_OPERATIONAL) == QVT_IOC_DISABLED)
        return QVT_STATUS_IOC_DISABLED;
    return set_state(c, QVT_IOC_DISABLED);
}

uint32_t set_name(Command &c)
{
    if (!c.fn)
        return QVT_STATUS_NODEV;
    auto &r = c.rec<qvt_ioctl_ioc_set_adapter_name_t>();
    (*c.fn)["port_name"] = std::string(r.name, strnlen(r.name, sizeof r.name));
    c.changed = true;
    return QVT_STATUS_OK;
}

uint32_t iocfc_get_attr(Command &c)
{
    if (!c.fn)
        return QVT_STATUS_NODEV;
    if (ioc_type_of(*c.fn) == QVT_IOC_TYPE_LL)
        return QVT_STATUS_CMD_NOTSUPP;
    qvt_iocfc_attr_t &a = c.rec<qvt_ioctl_iocfc_attr_t>().iocfc_attr;
    qvt_iocfc_fwcfg_t &f = a.config.fwcfg;
    f.num_fabrics = 1;
    f.num_lports = 16;
    f.num_rports = 512;
    f.num_ioim_reqs = 2000;
    f.num_tskim_reqs = 128;
    f.num_fwtio_reqs = 256;
    f.num_fcxp_reqs = 64;
    f.num_uf_bufs = 64;
    f.num_cqs = 4;
    f.fw_tick_res = 10;
    f.fw_xfer_rdy_tov = 20;
    qvt_iocfc_drvcfg_t &d = a.config.drvcfg;
    d.num_reqq_elems = 256;
    d.num_rspq_elems = 64;
    d.num_sgpgs = 2048;
    d.num_sboot_tgts = 16;
    d.num_sboot_luns = 16;
    d.ioc_recover = 1;
    d.min_cfg = 1;
    d.path_tov = 30;
    d.num_tio_reqs = 512;
    d.port_mode = (uint8_t)uint_of((*c.fn)["port_mode"], QVT_MODE_HBA);
    d.delay_comp = QVT_TRUE;
    d.num_ttsk_reqs = 32;
    const Json::Value &intr = (*c.fn)["intr"];
    a.intr_attr.coalesce = intr["coalesce"].asBool() ? 1 : 0;
    a.intr_attr.latency = (uint16_t)uint_of(intr["latency"], 225);
    a.intr_attr.delay = (uint16_t)uint_of(intr["delay"], 1125);
    return QVT_STATUS_OK;
}

uint32_t intr_set(Command &c)
{
    if (!c.fn)
        return QVT_STATUS_NODEV;
    const auto &r = c.rec<qvt_ioctl_iocfc_intr_t>();
    Json::Value &intr = (*c.fn)["intr"];
    intr["coalesce"] = r.attr.coalesce != 0;
    intr["latency"] = r.attr.latency;
    intr["delay"] = r.attr.delay;
    c.changed = true;
    return QVT_STATUS_OK;
}

}  // namespace

const HandlerEntry ioc_handlers[] = {
    {QVT_IOCMD_IOC_GET_VERSION, get_version},   {QVT_IOCMD_IOC_ENABLE, enable},
    {QVT_IOCMD_IOC_DISABLE, disable},           {QVT_IOCMD_IOC_GET_ATTR, get_attr},
    {QVT_IOCMD_IOC_GET_INFO, get_info},         {QVT_IOCMD_IOC_GET_STATS, get_stats},
    {QVT_IOCMD_IOC_RESET_STATS, reset_stats},   {QVT_IOCMD_IOC_SET_NAME, set_name},
    {QVT_IOCMD_IOC_GET_FWSTATS, get_fwstats},   {QVT_IOCMD_IOC_RESET_FWSTATS, reset_fwstats},
    {QVT_IOCMD_IOCFC_GET_ATTR, iocfc_get_attr}, {QVT_IOCMD_IOCFC_SET_INTR, intr_set},
};
const size_t ioc_handlers_len = sizeof ioc_handlers / sizeof ioc_handlers[0];

}  // namespace qvtsim
