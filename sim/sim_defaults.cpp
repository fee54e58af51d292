// The values the simulated adapters report when the topology names none.
#include "sim_defaults.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "qvt_auth_records.h"
#include "qvt_defs.h"
#include "qvt_flash_records.h"
#include "qvt_ids.h"
#include "qvt_ioc_records.h"
#include "qvt_port_records.h"
#include "qvt_status.h"
#include "qvtl_debug.h"
#include "sim_boot_record.h"
#include "sim_codec.h"
#include "handlers/sim_sfp_image.h"
#include "sim_store.h"
#include "sim_views.h"

namespace qvtsim {

namespace {

// Keeps one table of default values for each of four scopes and fills the gaps of a topology
// object from it. An entry holds either a fixed value or a function that derives one from the
// context. apply_defaults walks a table in order and stores each result at once, so a derived
// entry can build on an earlier one when the context refers to the object being filled; reordering
// entries can change results. A derived null means that the key does not apply and adds nothing.
// default_value looks up fixed entries alone, as it has no context to derive from.
typedef const DefaultContext &Ctx;

// Keeps the low byte only, so the result is two digits and fits the buffer with its terminator:
// 0x1a5 gives "a5".
std::string hex2(unsigned v)
{
    char b[4];
    snprintf(b, sizeof b, "%02x", v & 0xFF);
    return b;
}

// A made-up, locally administered MAC for function `fn` of adapter `ad`.
std::string made_up_mac(unsigned ad, unsigned fn)
{
    // The first byte has the locally administered bit set and the multicast bit clear. Adapter 0,
    // function 1 ends in 80:01:11. The adapter's own MAC passes 0xff for `fn` and ends in
    // 80:ff:0f, because hex2 cuts the sum 0x10f to one byte.
    return "0a:7e:51:" + hex2(0x80 + ad) + ":" + hex2(fn) + ":" + hex2(0x10 + fn);
}

// Takes the number behind the last dot or colon, so "03:00.1" gives 1. Text with neither separator
// gives 0, and so does a tail that does not start with a number.
int pcifn_of(const std::string &pci)
{
    size_t dot = pci.find_last_of(".:");
    return dot == std::string::npos ? 0 : atoi(pci.c_str() + dot + 1);
}

bool is_fc(Ctx c)
{
    return FunctionView(c.function).is_fc();
}
bool is_fcoe(Ctx c)
{
    return FunctionView(c.function).is_fcoe();
}
bool is_rzn(Ctx c)
{
    return FunctionView(c.function).is_rzn();
}
// Compares the topology's own type text, while is_fc, is_fcoe and is_rzn leave the decision to
// FunctionView.
bool is_type(Ctx c, const char *type)
{
    return c.function["type"].asString() == type;
}

// The RNID record a port answers before one is configured.
Json::Value default_rnid(Ctx c)
{
    qvt_port_rnid_t info;
    // The whole struct is dumped as hex below, so any field not set here, and any padding, has to
    // start as zero.
    memset(&info, 0, sizeof info);
    info.wwn = wwn_of(c.function["nwwn"]);
    info.unittype = 0x0a;
    // The host number fills the third byte: host 3 gives 0x030100. The port's "pid" default uses
    // the same formula, so the two agree as long as both are changed together.
    info.portid = 0x000100u + ((c.function["host"].asInt() & 0xff) << 16);
    info.attached_nodes_num = 1;
    info.ip_version = 4;
    info.udp_port = 3260;
    // An IPv4 address in its IPv6-mapped form: ten zero bytes, two of 0xff, then the four address
    // bytes. The last byte is 10 plus the port number, so ports 0 and 1 of an adapter answer
    // different addresses.
    info.ipaddr[10] = 0xff;
    info.ipaddr[11] = 0xff;
    info.ipaddr[12] = 192;
    info.ipaddr[13] = 0;
    info.ipaddr[14] = 2;
    info.ipaddr[15] = (uint8_t)(10 + c.function["port"].asUInt());
    info.topologydiscoveryflags = 0x8000;
    return to_hex(&info, sizeof info);
}

// One entry of the PCI-function layout for a topology function: its port and
// personality, valid and enabled, with queue, vector, VF and bandwidth
// values that no zeroed record has; the function's "pf_cfg" overrides any.
Json::Value layout_entry(const Json::Value &fn)
{
    // Anything other than "eth" takes the second value of each pair below, FCoE functions
    // included.
    bool eth = fn["type"].asString() == "eth";
    Json::Value e;
    e["pers"] = eth ? 0x0200u : 0x0C04u;
    e["port_id"] = fn["port"].asUInt();
    e["optrom"] = eth ? 0u : 1u;
    e["valid"] = 1u;
    e["sriov"] = eth ? 1u : 0u;
    e["max_vfs"] = eth ? 8u : 2u;
    e["enabled"] = 1u;
    e["num_qpairs"] = eth ? 8u : 4u;
    e["num_vectors"] = eth ? 17u : 6u;
    e["bw_min"] = eth ? 10u : 40u;
    e["bw_max"] = eth ? 60u : 100u;
    // Copied last so that the topology wins: {"bw_max": 80} changes that one member. Keys that are
    // not set above are copied too, and a "pf_cfg" that is not an object is ignored.
    const Json::Value &over = fn["pf_cfg"];
    if (over.isObject())
        for (const std::string &k : over.getMemberNames())
            e[k] = over[k];
    return e;
}

// Has the same members as layout_entry, all zero, so that used and unused slots have one shape. A
// member added to one function belongs in the other as well.
Json::Value empty_layout_entry()
{
    Json::Value e;
    for (const char *k : {"pers", "port_id", "optrom", "valid", "sriov", "max_vfs", "enabled",
                          "num_qpairs", "num_vectors", "bw_min", "bw_max"})
        e[k] = 0u;
    return e;
}

// Both layout instances (active, configured) of an adapter, equal at start:
// one entry per topology function at its PCI function number.
Json::Value default_pcifn_cfg(Ctx c)
{
    Json::Value inst;
    inst["nports"] = c.port_count ? c.port_count : 1u;
    inst["max_pfs"] = 16u;
    Json::Value &pfs = inst["pfs"] = Json::Value(Json::arrayValue);
    // All 16 slots exist before any function is placed, since an entry's position in the array is
    // its PCI function number.
    for (unsigned i = 0; i < 16; i++)
        pfs.append(empty_layout_entry());
    // For this entry the context's `function` is walked as a list of functions, whereas the
    // function and port tables read it as a single one.
    for (const Json::Value &fn : c.function) {
        // An explicit "pcifn" takes precedence over the number in the PCI address. A number
        // outside 0 to 15 gets no slot, and when two functions share a number the later one
        // replaces the earlier.
        int id = fn.isMember("pcifn") ? fn["pcifn"].asInt() : pcifn_of(fn["pci"].asString());
        if (id >= 0 && id < 16)
            pfs[id] = layout_entry(fn);
    }
    Json::Value &ports = inst["ports"] = Json::Value(Json::arrayValue);
    // Two port records are written whatever the port count is; "nports" above carries the count,
    // with 1 standing in for 0.
    for (unsigned p = 0; p < 2; p++) {
        Json::Value port;
        port["mode"] = (unsigned)(c.fc_only ? QVT_MODE_HBA : QVT_MODE_CNA);
        port["type"] = c.fc_only ? 1u : 2u;
        port["max_pfs"] = 8u;
        port["nw_part"] = 0u;
        ports.append(port);
    }
    Json::Value v;
    // Assigning a Json::Value copies it in full, so a later change to the configured layout leaves
    // the active one alone.
    v["active"] = inst;
    v["configured"] = inst;
    return v;
}

// An LLDP identity of the switch: {"subtype", "text" or "hex", and "len"
// when it differs from the value's length}.
Json::Value lldp_id(unsigned subtype, const std::string &text)
{
    Json::Value v;
    v["subtype"] = subtype;
    v["text"] = text;
    return v;
}

std::vector<Default> control_defaults()
{
    // No entry here has a derive function, so default_value can answer every control key without a
    // context.
    return {
        {"force", Json::Value(Json::objectValue), nullptr},
        {"delay_ms", 0u, nullptr},
        {"absent", Json::Value(Json::arrayValue), nullptr},
        {"journal", true, nullptr},
        {"journal_max", (Json::UInt64)kDefaultJournalMax, nullptr},
        {"journal_payload", true, nullptr},
        {"sleep_ms_per_s", 10u, nullptr},
        {"interface_version", (unsigned)QVT_IOCTL_INTERFACE_VERSION, nullptr},
        {"flash_readback_flip", false, nullptr},
        // ELS and CT replies: "normal", "reject", "empty" or "short".
        {"fcpt_reply", "normal", nullptr},
        // The response length the driver reports for them; 0: what arrived.
        {"fcpt_rsp_len", 0u, nullptr},
    };
}

std::vector<Default> adapter_defaults()
{
    // Order matters in this table: "model_descr" reads "model" and "node_symname" reads "name", so
    // the sources come first. Function and port entries in turn read adapter members such as
    // "cee_peer_chassis" and "max_speed", so an adapter needs its defaults before its functions
    // and ports get theirs.
    return {
        {"index", Json::Value(), [](Ctx c) { return Json::Value(c.adapter_index); }},
        {"name", Json::Value(),
         [](Ctx c) {
             // Names count from 1 while "index" counts from 0: index 0 is "qvtsim-adapter-1".
             return Json::Value("qvtsim-adapter-" + std::to_string(c.adapter_index + 1));
         }},
        {"manufacturer", "Calvora", nullptr},
        {"model", "QV-7162", nullptr},
        {"card_type", (unsigned)QVT_CARD_TYPE_7162, nullptr},
        {"model_descr", Json::Value(),
         [](Ctx c) { return Json::Value(c.adapter["model"].asString() + " adapter"); }},
        {"node_symname", Json::Value(),
         [](Ctx c) { return Json::Value("qvtsim-host:" + c.adapter["name"].asString()); }},
        {"hw_ver", "Rev-B2", nullptr},
        {"fw_ver", "3.2.1.0", nullptr},
        {"optrom_ver", "3.2.1.0", nullptr},
        {"os_type", "Linux", nullptr},
        {"driver_ver", "3.2.1.0-qvt", nullptr},
        {"bios_ver", "3.2.0.4", nullptr},
        {"efi_ver", "3.2.0.2", nullptr},
        {"ob_ver", "3.2.0.1", nullptr},
        {"chip_rev", "B1", nullptr},
        {"asic_rev", "B", nullptr},
        {"nports", Json::Value(),
         [](Ctx c) { return Json::Value(c.port_count ? c.port_count : 1); }},
        {"max_speed", 16u, nullptr},
        {"cna_capable", Json::Value(), [](Ctx c) { return Json::Value(!c.fc_only); }},
        {"trunk_capable", false, nullptr},
        {"is_mezz", false, nullptr},
        {"prototype", 0u, nullptr},
        {"pcie_gen", 2u, nullptr},
        {"pcie_lanes", 8u, nullptr},
        {"mfg_day", 17u, nullptr},
        {"mfg_month", 6u, nullptr},
        {"mfg_year", 2024u, nullptr},
        {"mac", Json::Value(),
         [](Ctx c) { return Json::Value(made_up_mac(c.adapter_index, 0xff)); }},
        // PCI VPD in keyword form (sim_vpd.h) unless the topology gives
        // "vpd_fields", "vpd_hex" or a "vpd" text.
        {"vpd_vendor", 0x08u, nullptr},
        {"flash_status", (unsigned)QVT_FLASH_STATUS_GOOD, nullptr},
        {"optrom_enabled", true, nullptr},
        {"nw_part", false, nullptr},
        {"fw_reloads", 0u, nullptr},
        {"temp_status", 0u, nullptr},
        {"temp_raw", 0x0200u, nullptr},
        {"brd_temp_raw", 0x1900u, nullptr},
        {"ts_junc", true, nullptr},
        {"ts_brd", true, nullptr},
        {"boot_cfg_version", "3.2.1.0", nullptr},
        {"cee_peer_chassis", "qvt-switch-1", nullptr},
        {"pcifn_cfg", Json::Value(), default_pcifn_cfg},
    };
}

std::vector<Default> function_defaults()
{
    // Entries that copy another key stand behind it: "port_mode_cfg" after "port_mode", and
    // "factory_mac", "current_mac" and "cee_src_mac" after "mac". Placed earlier, they would find
    // null where the topology gives no value, and stay unset.
    return {
        {"port", 0u, nullptr},
        {"pcifn", Json::Value(),
         [](Ctx c) { return Json::Value(pcifn_of(c.function["pci"].asString())); }},
        {"state", (unsigned)QVT_IOC_OPERATIONAL, nullptr},
        {"vendor_id", (unsigned)QVT_PCI_VENDOR_ID, nullptr},
        {"device_id", Json::Value(),
         [](Ctx c) {
             return Json::Value(
                 (unsigned)(is_rzn(c) ? QVT_PCI_DEVICE_ID_C2 : QVT_PCI_DEVICE_ID_B1));
         }},
        {"ssid", 0x0101u, nullptr},
        {"ssvid", (unsigned)QVT_PCI_VENDOR_ID, nullptr},
        {"guid", Json::Value(),
         [](Ctx c) { return Json::Value("qvtsim-guid-" + c.function["pci"].asString()); }},
        {"port_name", Json::Value(),
         [](Ctx c) {
             return Json::Value(std::string(is_rzn(c) ? "eth-" : "fc-") +
                                c.function["pci"].asString());
         }},
        {"pvid", Json::Value(),
         [](Ctx c) { return Json::Value(10 + c.function["port"].asUInt()); }},
        {"bandwidth", 100u, nullptr},
        {"cap_bm", Json::Value(),
         [](Ctx c) {
             // Follows the adapter as a whole, while "port_mode" below follows the function. An FC
             // function on a mixed adapter therefore has the CNA capability together with HBA
             // mode.
             return Json::Value((unsigned)(c.fc_only ? QVT_IOC_CAP_FC : QVT_IOC_CAP_CNA));
         }},
        {"port_mode", Json::Value(),
         [](Ctx c) { return Json::Value((unsigned)(is_fc(c) ? QVT_MODE_HBA : QVT_MODE_CNA)); }},
        {"port_mode_cfg", Json::Value(), [](Ctx c) { return c.function["port_mode"]; }},
        {"factory_pwwn", Json::Value(), [](Ctx c) { return c.function["pwwn"]; }},
        {"factory_nwwn", Json::Value(), [](Ctx c) { return c.function["nwwn"]; }},
        {"mac", Json::Value(),
         [](Ctx c) {
             // The null leaves an FC function without a "mac", and the two copies below then find
             // null and stay unset as well.
             return is_fc(c) ? Json::Value()
                             : Json::Value(made_up_mac(c.adapter_index, c.function_index));
         }},
        {"factory_mac", Json::Value(), [](Ctx c) { return c.function["mac"]; }},
        {"current_mac", Json::Value(), [](Ctx c) { return c.function["mac"]; }},
        // The source address the adapter uses towards the switch.
        {"cee_src_mac", Json::Value(),
         [](Ctx c) {
             // A source address set on the adapter applies to all of its functions and is taken
             // before one is derived from the function's MAC.
             if (c.adapter.isMember("cee_src_mac"))
                 return c.adapter["cee_src_mac"];
             // Without a MAC text there is nothing to derive from, so the key is left out.
             if (!c.function["mac"].isString())
                 return Json::Value();
             uint8_t m[6];
             mac_of(c.function["mac"], m);
             // Flipping the top bit makes the address differ from the function's own in every
             // case: a last byte of 0x10 becomes 0x90, and 0x90 becomes 0x10.
             m[5] ^= 0x80;
             char s[24];
             snprintf(s, sizeof s, "%02x:%02x:%02x:%02x:%02x:%02x", m[0], m[1], m[2], m[3], m[4],
                      m[5]);
             return Json::Value(s);
         }},
        {"cee_status", 0u, nullptr},
        // What the switch's LLDP says of itself on this port (CEE functions).
        {"lldp_chassis_id", Json::Value(),
         [](Ctx c) {
             // Only "fc" is excluded, so Ethernet and FCoE functions both get an identity. The
             // chassis text comes from the adapter and is the same on all its ports.
             return is_type(c, "fc") ? Json::Value()
                                     : lldp_id(7, c.adapter["cee_peer_chassis"].asString());
         }},
        {"lldp_port_id", Json::Value(),
         [](Ctx c) {
             // Switch ports are numbered from 1, so adapter port 0 faces "te0/1".
             return is_type(c, "fc")
                        ? Json::Value()
                        : lldp_id(5, "te0/" + std::to_string(c.function["port"].asUInt() + 1));
         }},
        {"ethport_cfg", Json::Value(),
         [](Ctx) {
             Json::Value v;
             v["lro"] = 1u;
             v["lso_v4"] = 1u;
             v["lso_v6"] = 1u;
             v["ipv4_csum"] = 3u;  // transmit and receive
             v["ipv6_csum"] = 1u;  // transmit
             v["opmode"] = 0u;
             v["promisc"] = 0u;
             return v;
         }},
        // The vNIC scalars of an Ethernet function.
        {"vnic", Json::Value(),
         [](Ctx c) {
             // Null keeps the key off other functions, so the presence of "vnic" by itself marks
             // an Ethernet function that was filled from here.
             if (!is_type(c, "eth"))
                 return Json::Value();
             Json::Value v;
             v["iscsi_prio"] = 4u;
             v["def_nw_prio"] = 3u;
             v["num_txf"] = 2u;  // as the default vNIC counter layout
             v["num_rxf"] = 1u;
             v["offloads"] = 0x7Fu;
             return v;
         }},
        {"sfp_media", Json::Value(),
         [](Ctx c) {
             return Json::Value((unsigned)(is_fc(c) ? QVT_SFP_MEDIA_SW : QVT_SFP_MEDIA_CU));
         }},
        // Warnings for the FC module and info for every other.
        {"log_levels", Json::Value(),
         [](Ctx) {
             // Module numbers become decimal text because JSON member names are strings. A
             // topology that sets levels for other modules still gains the FC entry through the
             // member merge in apply_defaults.
             Json::Value v(Json::objectValue);
             v[std::to_string(QVT_LOG_MODULE_FC)] = (unsigned)QVT_LOG_WARNING;
             return v;
         }},
        // The transceiver's SFF-8472 image (248 bytes).
        {"sfp_hex", Json::Value(),
         [](Ctx c) {
             // The text passed in contains the function's PCI address, so functions at different
             // addresses pass different texts.
             std::vector<uint8_t> img = default_sfp_image("QVO" + c.function["pci"].asString());
             return Json::Value(to_hex(img.data(), img.size()));
         }},
        // The memory test finds a bad word.
        {"memtest_fail", false, nullptr},
        {"log_level", (unsigned)QVT_LOG_INFO, nullptr},
        {"lunmask_enabled", true, nullptr},
        // The LUN mask allows the first LUN above 0 of the first remote
        // port: {"lp", "rp" (WWN texts), "lun"} per entry in use.
        {"lunmask", Json::Value(),
         [](Ctx c) {
             Json::Value v(Json::arrayValue);
             // With no remote ports this is null, as is its "luns"; the loop then does nothing and
             // the result is an empty array, which is still stored.
             const Json::Value &rport = c.function["rports"][0];
             for (const Json::Value &lun : rport["luns"]) {
                 // LUN 0 is passed over and the loop ends after one entry, so LUNs 0, 3 and 5
                 // yield a mask for 3 alone.
                 if (lun.asUInt() == 0)
                     continue;
                 Json::Value e;
                 e["lp"] = c.function["pwwn"];
                 e["rp"] = rport["pwwn"];
                 e["lun"] = lun.asUInt();
                 v.append(e);
                 break;
             }
             return v;
         }},
        // Running IO profiles: {"lp", "rp", "lun", "type", "lun_status",
        // "resets"} each.
        {"iopf", Json::Value(Json::arrayValue), nullptr},
        {"throttle", Json::Value(),
         [](Ctx) {
             Json::Value t;
             t["max"] = 2048u;
             t["cur"] = 960u;
             t["cfg"] = 1024u;
             return t;
         }},
        {"io_profile", false, nullptr},
        {"plog_enabled", true, nullptr},
        {"intr", Json::Value(),
         [](Ctx) {
             Json::Value t;
             t["coalesce"] = true;
             t["delay"] = 1125u;
             t["latency"] = 225u;
             return t;
         }},
        {"bios", Json::Value(),
         [](Ctx c) {
             // The record is kept as the hex of its raw bytes, so stored text matches only the
             // struct layout it was made with. It is derived for every function type, unlike
             // "ethboot" below.
             qvt_boot_cfg_t rec = default_boot_record(c.function);
             return Json::Value(to_hex(&rec, sizeof rec));
         }},
        {"bios_writes", 0u, nullptr},
        // FC-SP authentication of FC-side functions: off and without a
        // secret, with an algorithm and group other than the defaults.
        {"auth", Json::Value(),
         [](Ctx c) {
             // FC and FCoE functions go on to get the object; an Ethernet function has no "auth"
             // at all.
             if (is_type(c, "eth"))
                 return Json::Value();
             Json::Value v;
             v["policy"] = false;
             v["algo"] = (unsigned)QVT_AUTH_ALGO_MS;
             v["group"] = (unsigned)QVT_AUTH_GROUP_DH1024;
             v["source"] = (unsigned)QVT_AUTH_SECSRC_LOCAL;
             v["codes"] = Json::Value(Json::arrayValue);
             v["text_checked"] = false;
             return v;
         }},
        // The network-boot record of Ethernet functions.
        {"ethboot", Json::Value(),
         [](Ctx c) {
             if (!is_type(c, "eth"))
                 return Json::Value();
             qvt_ethboot_cfg_t rec = default_ethboot_record(c.function);
             return Json::Value(to_hex(&rec, sizeof rec));
         }},
        // The login model: a fabric (not point to point) named after the host,
        // each remote port's symbolic name, no blocked target resets, and
        // the debug state (driver trace on, a port log with a few records,
        // six distinct link error counters of every remote port).
        {"lport_p2p", false, nullptr},
        {"fabric_name", Json::Value(),
         [](Ctx c) {
             // The host number supplies the last byte: host 3 ends in 03. Only its low byte
             // counts, so host 259 would end in 03 too.
             return Json::Value("10:00:0a:7e:51:fa:00:" +
                                hex2((unsigned)c.function["host"].asInt()));
         }},
        {"rport_names", Json::Value(),
         [](Ctx c) {
             // Starts as an object because a plain Json::Value is null: with no remote ports the
             // result is then {}, which apply_defaults stores instead of skipping.
             Json::Value v(Json::objectValue);
             Json::ArrayIndex k = 0;
             // `k` counts in list order from 0, so the second port of host 3 is "QVTSIM-TGT-3-1".
             // If a WWN is listed twice, the later name replaces the earlier one.
             for (const Json::Value &r : c.function["rports"])
                 v[r["pwwn"].asString()] = "QVTSIM-TGT-" +
                                           std::to_string(c.function["host"].asInt()) + "-" +
                                           std::to_string(k++);
             return v;
         }},
        {"trs_blocked", Json::Value(Json::arrayValue), nullptr},
        {"drv_trace", true, nullptr},
        {"fw_state_clears", 0u, nullptr},
        {"plog_records", 6u, nullptr},
        {"rls", Json::Value(),
         [](Ctx) {
             // Arrays are not merged: a topology that gives "rls" keeps exactly its own list, even
             // if it is shorter than this one.
             Json::Value v(Json::arrayValue);
             for (unsigned n : {3u, 1u, 4u, 15u, 9u, 26u})
                 v.append(n);
             return v;
         }},
        // Fabric diagnostics: a trace route crosses switches of domains 1
        // and 2; ping, trace route, ECHO and the switch port's link beacon
        // are accepted.
        {"fabric_path", Json::Value(),
         [](Ctx) {
             Json::Value v(Json::arrayValue);
             v.append(1u);
             v.append(2u);
             return v;
         }},
        {"fcping_reply", "accept", nullptr},
        {"fctrace_reply", "accept", nullptr},
        {"echo_reply", "accept", nullptr},
        {"swbeacon_reply", "accept", nullptr},
        // Read counters start from these bases.
        {"counters", Json::Value(),
         [](Ctx c) {
             // Only "ioc_stats" depends on the function: index 2 starts at 102, while the other
             // bases are equal for all functions. A topology may set a single base and still get
             // the rest from here.
             Json::Value v;
             v["ioc_stats"] = 100u + c.function_index;
             v["port_stats"] = 1000u;
             v["qos_stats"] = 500u;
             v["attr_reads"] = 0u;
             v["auth_stats"] = 40u;
             v["cee_stats"] = 300u;
             v["vnic_stats"] = 700u;
             v["trace_reads"] = 1u;
             v["dport_reads"] = 0u;
             v["lport_stats"] = 300u;
             v["rport_stats"] = 400u;
             v["vport_stats"] = 600u;
             v["itnim_stats"] = 700u;
             v["vf_stats"] = 800u;
             v["fcpim_stats"] = 900u;
             v["del_itn_stats"] = 50u;
             v["fw_stats"] = 7u;
             return v;
         }},
    };
}

std::vector<Default> port_defaults()
{
    // Speed appears twice, in "speed_supported" and in "cfg", and both use the same rule: the
    // adapter's "max_speed" for FC and 10 for everything else. A change to one needs the same
    // change in the other.
    return {
        {"state", (unsigned)QVT_PORT_ST_LINKUP, nullptr},
        {"speed_supported", Json::Value(),
         [](Ctx c) { return is_fc(c) ? c.adapter["max_speed"] : Json::Value(10u); }},
        {"cfg", Json::Value(),
         [](Ctx c) {
             Json::Value v;
             bool fc = is_fc(c);
             v["topology"] = (unsigned)QVT_PORT_TOPOLOGY_P2P;
             // A missing "max_speed" would read as 0 here, which is why the adapter's defaults
             // have to be in place first.
             v["speed"] = fc ? c.adapter["max_speed"].asUInt() : 10u;
             // A topology that describes the adapter's trunk starts with it on.
             v["trunked"] = fc && uint_of(c.adapter["trunk"]["state"], 0) ? 1u : 0u;
             v["qos_enabled"] = 0u;
             v["cfg_hardalpa"] = 0u;
             v["hardalpa"] = 0u;
             v["maxfrsize"] = 2048u;
             v["rx_bbcredit"] = 8u;
             v["tx_bbcredit"] = 16u;
             v["ratelimit"] = 0u;
             v["trl_def_speed"] = 4u;
             v["bb_cr_enabled"] = 0u;
             v["bb_scn"] = 0u;
             v["faa_state"] = (unsigned)QVT_FAA_DISABLED;
             v["path_tov"] = 30u;
             v["q_depth"] = 32u;
             return v;
         }},
        {"qos_bw", Json::Value(),
         [](Ctx) {
             // The shares add up to 100. Members are merged one by one, so a topology that sets
             // only "high" to 70 ends up with 70, 30 and 10, and has to give all three to keep the
             // sum.
             Json::Value bw;
             bw["high"] = 60u;
             bw["med"] = 30u;
             bw["low"] = 10u;
             return bw;
         }},
        {"fec_state", (unsigned)QVT_FEC_ONLINE, nullptr},
        {"pid", Json::Value(),
         [](Ctx c) {
             // The mask holds the host number to one byte, which keeps the port id within 24 bits.
             return Json::Value(0x000100u + ((c.function["host"].asInt() & 0xff) << 16));
         }},
        {"fcoe_vlan", Json::Value(), [](Ctx c) { return Json::Value(is_fcoe(c) ? 1002u : 0u); }},
        {"mtu", 1500u, nullptr},
        {"pwwn_source", (unsigned)QVT_FAA_FACTORY, nullptr},
        {"rnid", Json::Value(), default_rnid},
        {"beacon", false, nullptr},
        {"link_e2e_beacon", false, nullptr},
        // D-port mode and its test: a started test is running for the first
        // `inprogress_reads` result reads, then ends with this outcome.
        {"dport", Json::Value(),
         [](Ctx) {
             // A topology can change one step of the test alone: {"inprogress_reads": 0} replaces
             // that number and takes the outcome members from here.
             Json::Value d;
             d["enabled"] = false;
             d["started"] = false;
             d["lpcnt"] = 0u;
             d["pat"] = 0u;
             d["start_time"] = 0u;
             d["inprogress_reads"] = 3u;
             d["status"] = (unsigned)DPORT_TEST_ST_FINAL;
             d["mode"] = (unsigned)QVT_DPORT_OPMODE_AUTO;
             d["latency"] = 20u;
             d["distance"] = 3u;
             d["buffers"] = 8u;
             d["frmsz"] = 2048u;
             return d;
         }},
    };
}

}  // namespace

const std::vector<Default> &defaults(Scope scope)
{
    // All four tables are built on the first call, whichever scope is asked for, and live until
    // the program ends, so callers may keep the reference. C++ runs the initialisation of each
    // static once even when threads race to it.
    static const std::vector<Default> control = control_defaults();
    static const std::vector<Default> adapter = adapter_defaults();
    static const std::vector<Default> function = function_defaults();
    static const std::vector<Default> port = port_defaults();
    switch (scope) {
    case Scope::control:
        return control;
    case Scope::adapter:
        return adapter;
    case Scope::function:
        return function;
    // Catches Scope::port and gives every path a return; a scope added later would silently get
    // the port table until it has its own case.
    default:
        return port;
    }
}

// Null is the answer both for an unknown key and for a derived one, so a caller cannot tell them
// apart: the adapter's "pcie_lanes" gives 8, but "nports" gives null.
Json::Value default_value(Scope scope, const std::string &key)
{
    for (const Default &d : defaults(scope))
        if (key == d.key && !d.derive)
            return d.value;
    return Json::Value();
}

void apply_defaults(Scope scope, Json::Value &obj, const DefaultContext &ctx)
{
    for (const Default &d : defaults(scope)) {
        // An explicit null counts as not given, so {"mtu": null} ends up as 1500.
        bool given = obj.isMember(d.key) && !obj[d.key].isNull();
        // A given number, text, flag or array is final, and its derive function is not even run.
        // An object goes on, since it may lack members.
        if (given && !obj[d.key].isObject())
            continue;
        // Runs for a partly given object too, because the missing members can only come from the
        // full default.
        Json::Value v = d.derive ? d.derive(ctx) : d.value;
        if (v.isNull())
            continue;
        if (!given) {
            // Stored before the next entry is looked at, which is what lets later derive functions
            // read it through the context.
            obj[d.key] = v;
            continue;
        }
        // An object the topology gives in part gets the members it lacks.
        Json::Value &have = obj[d.key];
        // The merge is one level deep. A "pcifn_cfg" with just "active" gains "configured", but
        // gaps inside "active" remain. A member given as null counts as present here and stays
        // null, unlike a null at the top level. If the default is no object, the given one is left
        // as it is.
        if (v.isObject())
            for (const std::string &k : v.getMemberNames())
                if (!have.isMember(k))
                    have[k] = v[k];
    }
}

}  // namespace qvtsim
