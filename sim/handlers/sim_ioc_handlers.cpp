// IOC commands: identity, attributes, statistics, enable and disable,
// interrupt moderation, name and the interface version.
#include <string.h>

#include <algorithm>
#include <vector>

#include "qvt_ids.h"
#include "qvt_ioc_records.h"
#include "../sim_commands.h"
#include "../sim_vpd.h"

namespace qvtsim {

namespace {

uint32_t ioc_type_of(const FunctionView &fn)
{
    // FC is tested before FCoE, and a function that is neither counts as LL.
    return fn.is_fc() ? QVT_IOC_TYPE_FC : fn.is_fcoe() ? QVT_IOC_TYPE_FCoE : QVT_IOC_TYPE_LL;
}

uint32_t get_version(const Command &c, qvt_ioctl_ioc_get_version_t &r)
{
    // Reads only the control section and touches no function, which is why its row in the table
    // carries no kNeedsFn.
    r.version = uint_of(member(c.state().control(), "interface_version"), 0);
    return QVT_STATUS_OK;
}

uint32_t get_info(const Command &c, qvt_ioctl_ioc_info_t &r)
{
    // Identity is drawn from two places: names, addresses and WWNs of the function, and the serial
    // number, name and PCI path of the adapter it belongs to. Configured and factory addresses are
    // separate keys, so they can differ.
    const FunctionView fn = c.fn();
    const AdapterView ad = c.adapter();
    r.qvtd_num = (uint16_t)fn.instance();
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
    r.pvid = (uint16_t)fn.uint("pvid");
    r.host = (uint32_t)fn.host();
    r.bandwidth = fn.uint("bandwidth");
    return QVT_STATUS_OK;
}

// An OEM VPD data area: "vpd_hex" gives its bytes, "vpd_fields" texts at
// offsets ([offset, text] pairs, each cut to the area).
void put_vpd_image(const AdapterView &ad, uint8_t *data, size_t cap)
{
    // The hex bytes are laid down first and the texts after them, so a text overwrites the hex
    // bytes at its offset, and a later text overwrites an earlier one.
    std::vector<uint8_t> bytes = from_hex(ad.text("vpd_hex"));
    if (!bytes.empty())  // an empty vector's data() may be null
        memcpy(data, bytes.data(), bytes.size() < cap ? bytes.size() : cap);
    for (const Json::Value &f : ad["vpd_fields"]) {
        // An offset at or past the end is skipped, which also keeps cap - off from wrapping. With
        // a cap of 512, a 10-byte text at offset 508 is cut to 4 bytes.
        size_t off = f[0].asUInt();
        std::string text = f[1].asString();
        if (off < cap)
            memcpy(data + off, text.data(), text.size() < cap - off ? text.size() : cap - off);
    }
}

// Shared record builder behind get_attr. Function and adapter values are mixed: the type, state,
// WWN, driver name and PCI identifiers come from the function, the descriptive texts and versions
// from the adapter.
void fill_attr(const FunctionView &fn, const AdapterView &ad, qvt_ioc_attr_t &a)
{
    a.ioc_type = ioc_type_of(fn);
    a.state = fn.uint("state");
    qvt_adapter_attr_t &aa = a.adapter_attr;
    put_text(aa.manufacturer, sizeof aa.manufacturer, ad["manufacturer"]);
    put_text(aa.serial_num, sizeof aa.serial_num, ad["serial"]);
    aa.card_type = ad.uint("card_type");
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
    aa.vpd.vendor = (uint8_t)ad.uint("vpd_vendor");
    // The first source present wins: the OEM image from hex or fields, then a plain text, then the
    // generated keyword image. A topology that sets both "vpd_hex" and "vpd" gets the OEM image.
    if (ad["vpd_fields"].isArray() || ad["vpd_hex"].isString()) {
        put_vpd_image(ad, aa.vpd.data, sizeof aa.vpd.data);
        aa.vpd.len = 0xFF;
    } else if (ad["vpd"].isString()) {  // a topology's text, as it is
        std::string vpd = ad.text("vpd");
        aa.vpd.len = (uint8_t)(vpd.size() < sizeof aa.vpd.data ? vpd.size() : sizeof aa.vpd.data);
        memcpy(aa.vpd.data, vpd.data(), aa.vpd.len);
    } else {
        // The keyword image the adapter's flash VPD partition starts with.
        const std::vector<uint8_t> image = vpd_image(ad.json());
        // Clipped to the record's data area, since the image is built without regard to its size.
        memcpy(aa.vpd.data, image.data(), std::min(image.size(), sizeof aa.vpd.data));
        aa.vpd.len = 0xFF;
    }
    // Has to run after the data area is filled. It covers the whole area, not just the first len
    // bytes, and stores the negated sum so that data plus checksum is 0 modulo 256: bytes adding
    // up to 0x130 leave 0x30, and the checksum is 0xD0.
    uint8_t sum = 0;
    for (uint8_t b : aa.vpd.data)
        sum = (uint8_t)(sum + b);
    aa.vpd.chksum = (uint8_t)(0 - sum);
    mac_of(ad["mac"], aa.mac.mac);
    aa.nports = (uint8_t)ad.uint("nports");
    aa.max_speed = (uint8_t)ad.uint("max_speed");
    aa.prototype = (uint8_t)ad.uint("prototype");
    // Only the first character of the text is kept, or 0 when it is empty.
    aa.asic_rev = ad.text("asic_rev").empty() ? 0 : ad.text("asic_rev")[0];
    aa.pcie_gen = (uint8_t)ad.uint("pcie_gen");
    // Both lane counts come from the same key, so the original and the current width always agree.
    aa.pcie_lanes_orig = (uint8_t)ad.uint("pcie_lanes");
    aa.pcie_lanes = (uint8_t)ad.uint("pcie_lanes");
    aa.cna_capable = ad.flag("cna_capable") ? 1 : 0;
    aa.is_mezz = ad.flag("is_mezz") ? 1 : 0;
    aa.trunk_capable = ad.flag("trunk_capable") ? 1 : 0;
    aa.mfg_day = (uint8_t)ad.uint("mfg_day");
    aa.mfg_month = (uint8_t)ad.uint("mfg_month");
    aa.mfg_year = (uint16_t)ad.uint("mfg_year");
    const unsigned index = ad.index();
    // Made up from the adapter's index, so it is the same on every query and differs between
    // neighbouring adapters: adapter 0 starts A0 A1 A2, adapter 1 starts A1 A2 A3.
    for (size_t i = 0; i < sizeof aa.uuid; i++)
        aa.uuid[i] = (uint8_t)(0xA0 + i + index);
    qvt_ioc_driver_attr_t &d = a.driver_attr;
    put_text(d.driver, sizeof d.driver, fn["driver"]);
    put_text(d.driver_ver, sizeof d.driver_ver, ad["driver_ver"]);
    put_text(d.fw_ver, sizeof d.fw_ver, ad["fw_ver"]);
    put_text(d.bios_ver, sizeof d.bios_ver, ad["bios_ver"]);
    put_text(d.efi_ver, sizeof d.efi_ver, ad["efi_ver"]);
    put_text(d.ob_ver, sizeof d.ob_ver, ad["ob_ver"]);
    qvt_ioc_pci_attr_t &p = a.pci_attr;
    p.vendor_id = (uint16_t)fn.uint("vendor_id");
    p.device_id = (uint16_t)fn.uint("device_id");
    p.ssid = (uint16_t)fn.uint("ssid");
    p.ssvid = (uint16_t)fn.uint("ssvid");
    p.pcifn = fn.uint("pcifn");
    put_text(p.chip_rev, sizeof p.chip_rev, ad["chip_rev"]);
    a.port_id = (uint8_t)fn.port_number();
    a.port_mode = (uint8_t)fn.uint("port_mode");
    a.cap_bm = (uint8_t)fn.uint("cap_bm");
    a.port_mode_cfg = (uint8_t)fn.uint("port_mode_cfg");
    a.def_fn = (uint8_t)fn.uint("def_fn");
}

// For tests: "attr_fail_after" answers that many attribute queries, then
// fails every later one.
uint32_t get_attr(const Command &c, qvt_ioctl_ioc_attr_t &r)
{
    // The key is tested first, so queries are counted only on functions that have it. With a value
    // of 2, the reads numbered 0 and 1 are answered and number 2 onwards fails.
    if (c.fn()["attr_fail_after"].isUInt() &&
        c.next_read(Counter::attr_reads) >= c.fn()["attr_fail_after"].asUInt())
        return QVT_STATUS_FAILED;
    fill_attr(c.fn(), c.adapter(), r.ioc_attr);
    return QVT_STATUS_OK;
}

// Counters advance with every query so that a test can tell two reads apart.
uint32_t get_stats(const Command &c, qvt_ioctl_ioc_stats_t &r)
{
    // The record is filled as a run of 32-bit words without regard to its fields: a base of 7
    // gives 7, 8, 9 and so on. A field wider than 32 bits therefore holds two neighbouring words.
    uint32_t base = (uint32_t)c.next_read(Counter::ioc_stats);
    uint32_t *w = reinterpret_cast<uint32_t *>(&r.ioc_stats);
    for (size_t i = 0; i < sizeof r.ioc_stats / 4; i++)
        w[i] = base + (uint32_t)i;
    return QVT_STATUS_OK;
}

uint32_t reset_stats(Command &c, qvt_ioctl_gen_t &)
{
    // The statistics are derived from the read counter and stored nowhere, so resetting them means
    // setting that counter back.
    c.reset_counter(Counter::ioc_stats, 1);
    return QVT_STATUS_OK;
}

uint32_t get_fwstats(const Command &c, qvt_ioctl_ioc_fwstats_t &r)
{
    // The caller's size is only a lower limit; exactly one qvt_fw_stats_t is requested and
    // written, however large the buffer is.
    if (r.buf_size < sizeof(qvt_fw_stats_t))
        return QVT_STATUS_EINVAL;
    // Behind the record when the payload carries the area (bsg), else at buf_ptr.
    uint8_t *area = c.data_area(sizeof r, r.buf_ptr, sizeof(qvt_fw_stats_t));
    if (!area)
        return QVT_STATUS_EINVAL;
    // Counters advance with every read so that a test can tell two reads apart.
    uint32_t words[sizeof(qvt_fw_stats_t) / 4];
    // Taken only after the buffer checks, so a refused request does not use up a counter step.
    uint32_t base = (uint32_t)c.next_read(Counter::fw_stats);
    for (size_t i = 0; i < sizeof words / 4; i++)
        words[i] = base + (uint32_t)i;
    // The values are built in a local array and copied as bytes, because the area is a plain byte
    // pointer that promises no alignment for 32-bit stores.
    memcpy(area, words, sizeof words);
    return QVT_STATUS_OK;
}

// Uses its own counter, so a reset here leaves the IOC statistics of get_stats running, and the
// other way round.
uint32_t reset_fwstats(Command &c, qvt_ioctl_gen_t &)
{
    c.reset_counter(Counter::fw_stats, 1);
    return QVT_STATUS_OK;
}

// A function already in the state asked for answers so, as the driver does;
// the adapter operations count and pass on these answers.
uint32_t enable(Command &c, qvt_ioctl_gen_t &)
{
    // Only the operational state is turned away; a function in any other state, not just a
    // disabled one, is moved to operational.
    if (c.fn().uint("state") == QVT_IOC_OPERATIONAL)
        return QVT_STATUS_IOC_ENABLED;
    c.edit_fn().set_ioc_state(QVT_IOC_OPERATIONAL);
    return QVT_STATUS_OK;
}

// The mirror of enable: only an already disabled function is turned away, and nothing is edited in
// that case.
uint32_t disable(Command &c, qvt_ioctl_gen_t &)
{
    if (c.fn().uint("state") == QVT_IOC_DISABLED)
        return QVT_STATUS_IOC_DISABLED;
    c.edit_fn().set_ioc_state(QVT_IOC_DISABLED);
    return QVT_STATUS_OK;
}

uint32_t set_name(Command &c, qvt_ioctl_ioc_set_adapter_name_t &r)
{
    // strnlen stops at the end of the field, so a name that fills it without a terminator is still
    // read within bounds. The name is stored on the function, although the record speaks of an
    // adapter name.
    c.edit_fn().set_port_name(std::string(r.name, strnlen(r.name, sizeof r.name)));
    return QVT_STATUS_OK;
}

uint32_t iocfc_get_attr(const Command &c, qvt_ioctl_iocfc_attr_t &r)
{
    // The firmware and driver limits are fixed figures, the same for every function. Only the port
    // mode and the interrupt moderation come from the state.
    qvt_iocfc_attr_t &a = r.iocfc_attr;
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
    d.port_mode = (uint8_t)c.fn().uint("port_mode");
    d.delay_comp = QVT_TRUE;
    d.num_ttsk_reqs = 32;
    // JsonCpp reads a null member as false or 0, so settings left null in the topology show up as
    // moderation off with zero latency and delay.
    const Json::Value &intr = c.fn()["intr"];
    a.intr_attr.coalesce = intr["coalesce"].asBool() ? 1 : 0;
    a.intr_attr.latency = (uint16_t)intr["latency"].asUInt();
    a.intr_attr.delay = (uint16_t)intr["delay"].asUInt();
    return QVT_STATUS_OK;
}

uint32_t intr_set(Command &c, qvt_ioctl_iocfc_intr_t &r)
{
    // Any nonzero coalesce is stored as true. All three values are replaced together, so a caller
    // changing one has to send the current values of the others.
    c.edit_fn().set_intr(r.attr.coalesce != 0, r.attr.latency, r.attr.delay);
    return QVT_STATUS_OK;
}

// Handlers that edit the state or reset a counter take a Command &, the queries a const one. A
// const query may still advance its read counter, as get_attr, get_stats and get_fwstats do.
const CommandRow kRows[] = {
    row<qvt_ioctl_ioc_get_version_t, get_version>(QVT_IOCMD_IOC_GET_VERSION),
    row<qvt_ioctl_gen_t, enable>(QVT_IOCMD_IOC_ENABLE, kNeedsFn),
    row<qvt_ioctl_gen_t, disable>(QVT_IOCMD_IOC_DISABLE, kNeedsFn),
    row<qvt_ioctl_ioc_attr_t, get_attr>(QVT_IOCMD_IOC_GET_ATTR, kNeedsFn),
    row<qvt_ioctl_ioc_info_t, get_info>(QVT_IOCMD_IOC_GET_INFO, kNeedsFn),
    row<qvt_ioctl_ioc_stats_t, get_stats>(QVT_IOCMD_IOC_GET_STATS, kNeedsFn),
    row<qvt_ioctl_gen_t, reset_stats>(QVT_IOCMD_IOC_RESET_STATS, kNeedsFn),
    row<qvt_ioctl_ioc_set_adapter_name_t, set_name>(QVT_IOCMD_IOC_SET_NAME, kNeedsFn),
    row<qvt_ioctl_ioc_fwstats_t, get_fwstats>(QVT_IOCMD_IOC_GET_FWSTATS, kNeedsFn),
    row<qvt_ioctl_gen_t, reset_fwstats>(QVT_IOCMD_IOC_RESET_FWSTATS, kNeedsFn),
    row<qvt_ioctl_iocfc_attr_t, iocfc_get_attr>(QVT_IOCMD_IOCFC_GET_ATTR, kFcSide),
    row<qvt_ioctl_iocfc_intr_t, intr_set>(QVT_IOCMD_IOCFC_SET_INTR, kNeedsFn),
};

}  // namespace

// The row count is computed from the array, so adding a row needs no change here. extern gives the
// const table external linkage, which it would otherwise lack by default.
extern const AreaRows ioc_area = {kRows, sizeof kRows / sizeof kRows[0]};

}  // namespace qvtsim
