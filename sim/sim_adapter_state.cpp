// State of the adapter, port, flash and boot commands in the simulator.
#include "sim_adapter_state.h"

#include <stdio.h>
#include <string.h>

#include "qvt_defs.h"
#include "qvt_flash_records.h"

namespace qvtsim {

namespace {

// Writes only a missing key, so a value the topology already gave in the same object survives. A
// key present with a null value counts as given.
void set_default(Json::Value &obj, const char *key, const Json::Value &v)
{
    if (!obj.isMember(key))
        obj[key] = v;
}

bool is_eth(const Json::Value &fn)
{
    return fn["driver"].asString() == "rzn";
}

}  // namespace

// The member "state" marks the port as filled; once it exists the object is returned as it stands.
// A topology may therefore give single "cfg" values without "state": those are kept, while the
// fields assigned directly below are overwritten. The reference points into the document, so a
// caller's edits stay in the state.
Json::Value &port_state(Json::Value &state, Json::Value &fn)
{
    Json::Value &p = fn["pport"];
    if (p.isMember("state"))
        return p;
    const Json::Value &ad = state["adapters"][fn.get("adapter", 0).asUInt()];
    bool fc = fn["type"].asString() == "fc";
    // FC ports take the adapter's speed, or 16 when it names none; the other types are fixed at
    // 10.
    unsigned max_speed = fc ? uint_of(ad["max_speed"], 16) : 10;
    p["state"] = (unsigned)QVT_PORT_ST_LINKUP;
    p["speed_supported"] = max_speed;
    Json::Value &cfg = p["cfg"];
    set_default(cfg, "topology", (unsigned)QVT_PORT_TOPOLOGY_P2P);
    set_default(cfg, "speed", max_speed);
    // A topology that describes the adapter's trunk starts with it on.
    set_default(cfg, "trunked", fc && uint_of(ad["trunk"]["state"], 0) ? 1u : 0u);
    set_default(cfg, "qos_enabled", 0u);
    set_default(cfg, "cfg_hardalpa", 0u);
    set_default(cfg, "hardalpa", 0u);
    set_default(cfg, "maxfrsize", 2048u);
    set_default(cfg, "rx_bbcredit", 8u);
    set_default(cfg, "tx_bbcredit", 16u);
    set_default(cfg, "ratelimit", 0u);
    set_default(cfg, "trl_def_speed", 4u);
    set_default(cfg, "bb_cr_enabled", 0u);
    set_default(cfg, "bb_scn", 0u);
    set_default(cfg, "faa_state", (unsigned)QVT_FAA_DISABLED);
    set_default(cfg, "path_tov", 30u);
    set_default(cfg, "q_depth", 32u);
    Json::Value &bw = p["qos_bw"];
    bw["high"] = 60u;
    bw["med"] = 30u;
    bw["low"] = 10u;
    p["fec_state"] = (unsigned)QVT_FEC_ONLINE;
    // The low byte of the host number becomes bits 16-23 above the fixed 0x000100, so host 2 gets
    // 0x020100. The mask keeps the result within 24 bits.
    p["pid"] = 0x000100u + ((fn.get("host", 0).asInt() & 0xff) << 16);
    p["fcoe_vlan"] = fn["type"].asString() == "fcoe" ? 1002u : 0u;
    p["mtu"] = 1500u;
    return p;
}

// Both indices must match, and the driver decides the kind. The function passed in is not left
// out: asked for its own kind, the search may return it. The result points into the state, and is
// null when the port has no such function.
Json::Value *peer_function(Json::Value &state, const Json::Value &fn, bool want_eth)
{
    for (Json::Value &other : state["functions"])
        if (other["adapter"] == fn["adapter"] && other["port"] == fn["port"] &&
            is_eth(other) == want_eth)
            return &other;
    return nullptr;
}

std::string to_hex(const uint8_t *data, size_t len)
{
    static const char digits[] = "0123456789abcdef";
    std::string s;
    s.reserve(len * 2);
    for (size_t i = 0; i < len; i++) {
        s += digits[data[i] >> 4];
        s += digits[data[i] & 15];
    }
    return s;
}

// Expects the hex text that to_hex writes and does not check the digits. Setting bit 0x20 folds
// upper case to lower, so 'F' and 'f' both give 15. An odd last digit yields no byte.
std::vector<uint8_t> from_hex(const std::string &text)
{
    auto val = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
    std::vector<uint8_t> out(text.size() / 2);
    for (size_t i = 0; i < out.size(); i++)
        out[i] = (uint8_t)(val(text[2 * i]) << 4 | val(text[2 * i + 1]));
    return out;
}

// Layout: tag 0x82 at 0 with the name from byte 3, tag 0x90 at 131 with its length in 132-133,
// then the keyword fields from 134. Cutting the name to 128 bytes makes it end at 131 at the
// latest, just before the second tag.
std::vector<uint8_t> vpd_image(const Json::Value &ad)
{
    std::vector<uint8_t> img(512, 0);
    std::string pn = ad.get("model_descr", "adapter").asString().substr(0, 128);
    img[0] = 0x82;
    img[1] = (uint8_t)pn.size();
    memcpy(&img[3], pn.data(), pn.size());
    img[131] = 0x90;
    size_t pos = 134;
    // Appends one field: two keyword letters, a length byte, then the data. "EC" with "B2" takes 5
    // bytes and moves pos on by as much.
    auto put = [&](const char *kw, const std::string &data) {
        img[pos] = (uint8_t)kw[0];
        img[pos + 1] = (uint8_t)kw[1];
        img[pos + 2] = (uint8_t)data.size();
        memcpy(&img[pos + 3], data.data(), data.size());
        pos += 3 + data.size();
    };
    put("V0", std::string("QVT-OEM-VPD-0001", 16));
    put("PN", ad.get("model", "QV-0000").asString());
    put("EC", "B2");
    put("SN", ad.get("serial", "").asString());
    put("MN", ad.get("manufacturer", "Calvora").asString());
    put("V1", "FFV" + ad.get("fw_ver", "3.2.1.0").asString());
    put("V2", "PW:12.5W");
    // Taken before RV is appended: pos + 3 skips its keyword and length and lands on its first
    // data byte.
    size_t rv = pos + 3;  // the checksum byte
    put("RV", std::string(4, '\0'));
    // Counts the fields from 134 through the end of RV, without the end tag, and is stored low
    // byte first. It must be written before the sum below, which covers it.
    size_t vpdr_len = pos - 134;
    img[132] = (uint8_t)vpdr_len;
    img[133] = (uint8_t)(vpdr_len >> 8);
    img[pos] = 0x78;  // end tag
    unsigned sum = 0;
    for (size_t i = 0; i < rv; i++)
        sum += img[i];
    // Makes bytes 0 through rv add up to 0 modulo 256. A sum of 0x1234 leaves 52, so the byte is
    // 204; the outer modulo turns 256 into 0 when the sum is already a multiple.
    img[rv] = (uint8_t)((256 - sum % 256) % 256);
    return img;
}

namespace {

std::vector<uint8_t> mfg_block(const Json::Value &ad)
{
    qvt_mfg_block_t m;
    // Clears padding and the fields not set below, so equal adapters give equal bytes.
    memset(&m, 0, sizeof m);
    m.card_type = uint_of(ad["card_type"], 0);
    bool cna = ad["cna_capable"].asBool();
    m.cap_hba = cna ? 'n' : 'y';
    m.cap_cna = cna ? 'y' : 'n';
    m.cap_nic = cna ? 'y' : 'n';
    // An adapter without a max_speed counts as 16 and gets 'y', the same default port_state uses.
    m.cap_fc16g = uint_of(ad["max_speed"], 16) >= 16 ? 'y' : 'n';
    m.cap_sriov = 'n';
    m.cap_mezz = ad["is_mezz"].asBool() ? 'y' : 'n';
    const uint8_t *b = reinterpret_cast<const uint8_t *>(&m);
    return std::vector<uint8_t>(b, b + sizeof m);
}

}  // namespace

// "parts" marks the table as made. The MFG, VPD and tag contents are built from the adapter's
// fields at that moment; later changes to those fields do not reach the stored flash.
Json::Value &flash_state(Json::Value &ad)
{
    Json::Value &flash = ad["flash"];
    if (flash.isMember("parts"))
        return flash;
    struct Def {
        uint32_t type, instance, off, size;
    };
    // The ranges do not overlap and each offset occurs once, which lets flash_part_at identify a
    // partition by its offset alone. Keep both true when adding one.
    const Def defs[] = {
        {QVT_FLASH_PART_OPTROM, 0, 0x000000, 0x10000}, {QVT_FLASH_PART_FWIMG, 0, 0x010000, 0x80000},
        {QVT_FLASH_PART_FWCFG, 0, 0x090000, 0x1000},   {QVT_FLASH_PART_FWCFG, 1, 0x091000, 0x1000},
        {QVT_FLASH_PART_DRV, 0, 0x092000, 0x1000},     {QVT_FLASH_PART_DRV, 1, 0x093000, 0x1000},
        {QVT_FLASH_PART_BOOT, 0, 0x094000, 0x1000},    {QVT_FLASH_PART_BOOT, 1, 0x095000, 0x1000},
        {QVT_FLASH_PART_ASIC, 0, 0x096000, 0x1000},    {QVT_FLASH_PART_MFG, 0, 0x097000, 0x100},
        {QVT_FLASH_PART_VPD, 0, 0x098000, 0x200},      {QVT_FLASH_PART_PBC, 0, 0x099000, 0x1000},
        {QVT_FLASH_PART_PBC, 1, 0x09A000, 0x1000},     {QVT_FLASH_PART_PXECFG, 0, 0x09B000, 0x1000},
        {QVT_FLASH_PART_PXECFG, 1, 0x09C000, 0x1000},
    };
    Json::Value &parts = flash["parts"];
    parts = Json::Value(Json::arrayValue);
    for (const Def &d : defs) {
        Json::Value p;
        p["type"] = d.type;
        p["instance"] = d.instance;
        p["off"] = d.off;
        p["size"] = d.size;
        std::vector<uint8_t> data;
        if (d.type == QVT_FLASH_PART_MFG) {
            data = mfg_block(ad);
        } else if (d.type == QVT_FLASH_PART_VPD) {
            data = vpd_image(ad);
        } else {
            // A text naming the type, instance and adapter serial makes the contents of different
            // partitions tell apart in a read.
            std::string tag = "QVTSIM area " + std::to_string(d.type) + "." +
                              std::to_string(d.instance) + " of " + ad.get("serial", "").asString();
            data.assign(tag.begin(), tag.end());
        }
        p["data"] = to_hex(data.data(), data.size());
        parts.append(p);
    }
    return flash;
}

// Goes through flash_state, so the first lookup also creates the table. The pointer leads into the
// document, and flash_write through it changes the state.
Json::Value *flash_part(Json::Value &ad, uint32_t type, uint32_t instance)
{
    for (Json::Value &p : flash_state(ad)["parts"])
        if (p["type"].asUInt() == type && p["instance"].asUInt() == instance)
            return &p;
    return nullptr;
}

// Matches only the start of a partition: 0x090000 finds the first FWCFG, 0x090800 finds nothing.
Json::Value *flash_part_at(Json::Value &ad, uint32_t offset)
{
    for (Json::Value &p : flash_state(ad)["parts"])
        if (p["off"].asUInt() == offset)
            return &p;
    return nullptr;
}

// The resize works both ways: stored bytes beyond len are cut off, and missing ones read as 0xFF,
// like erased flash.
std::vector<uint8_t> flash_read(const Json::Value &part, size_t len)
{
    std::vector<uint8_t> data = from_hex(part["data"].asString());
    data.resize(len, 0xFF);
    return data;
}

// Replaces the whole contents rather than merging, so a short write leaves the rest of the
// partition reading as 0xFF. Data beyond the partition's size is dropped: 0x180 bytes into the
// 0x100-byte MFG area keep the first 0x100.
void flash_write(Json::Value &part, const uint8_t *data, size_t len)
{
    size_t room = part["size"].asUInt();
    part["data"] = to_hex(data, len < room ? len : room);
}

bool forced_on_function(Command &c, uint32_t *status)
{
    if (!c.fn)
        return false;
    char key[16];
    // Eight upper-case digits with leading zeros; the keys under "force" must be spelled exactly
    // so to match.
    snprintf(key, sizeof key, "0x%08X", c.code);
    const Json::Value &f = (*c.fn)["force"][key];
    if (!f.isMember("status"))
        return false;
    *status = f["status"].asUInt();
    return true;
}

// An area ending exactly at the payload's end still counts as inside. Otherwise buf_ptr is used as
// an address in this process.
uint8_t *data_area(Command &c, size_t offset, uint64_t buf_ptr, size_t len)
{
    if (c.len >= offset + len)
        return c.payload + offset;
    return reinterpret_cast<uint8_t *>((uintptr_t)buf_ptr);
}

}  // namespace qvtsim
