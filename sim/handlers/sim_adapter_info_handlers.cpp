// Commands behind an adapter's description: CEE attributes, the temperature
// sensors and the boot-code version on the flash (the flash partition table
// and the trunk attributes are served with the flash and trunk state, in
// sim_flash_handlers.cpp and sim_qos_handlers.cpp). Every value comes from the topology when it names
// one and is otherwise a fixed non-zero value.
#include <string.h>

#include "qvt_ioc_records.h"
#include "qvt_status.h"
#include "qvtl_boot.h"
#include "qvtl_cee.h"
#include "qvtl_diag.h"
#include "qvtl_flash.h"
#include "qvtl_trunk.h"
#include "../sim_adapter_state.h"
#include "../sim_commands.h"

namespace qvtsim {

namespace {

bool is_fc(const Json::Value &fn)
{
    return fn["type"].asString() == "fc";
}

void put_lldp(qvt_cee_lldp_str_t &s, uint8_t sub_type, const std::string &text)
{
    s.sub_type = sub_type;
    s.len = (uint8_t)(text.size() < sizeof s.value ? text.size() : sizeof s.value - 1);
    memcpy(s.value, text.data(), s.len);
}

// The data area of a header whose size field says `size`: behind the header
// when the payload carries it (bsg), else where buf_ptr points; null when it
// is missing or too small for `need` bytes.
uint8_t *area_of(Command &c, size_t header, uint64_t ptr, int64_t size, size_t need)
{
    if (size < (int64_t)need)
        return nullptr;
    return data_area(c, header, ptr, need);
}

uint32_t cee_get_attr(Command &c)
{
    if (!c.fn)
        return QVT_STATUS_NODEV;
    const Json::Value &fn = *c.fn, &ad = *c.adapter;
    if (is_fc(fn))
        return QVT_STATUS_CMD_NOTSUPP;
    auto &r = c.rec<qvt_ioctl_cee_attr_t>();
    uint8_t *area = area_of(c, sizeof r, r.buf_ptr, r.buf_size, sizeof(qvt_cee_attr_t));
    if (!area)
        return QVT_STATUS_EINVAL;
    qvt_cee_attr_t a;
    memset(&a, 0, sizeof a);
    a.cee_status = (uint8_t)uint_of(fn["cee_status"], 0);
    put_lldp(a.lldp_remote.chassis_id, 7,
             ad["cee_peer_chassis"].asString().empty() ? "qvt-switch-1"
                                                       : ad["cee_peer_chassis"].asString());
    put_lldp(a.lldp_remote.port_id, 5, "te0/" + std::to_string(uint_of(fn["port"], 0) + 1));
    put_lldp(a.lldp_remote.sys_name, 0, "qvt-switch-1");
    a.lldp_remote.time_to_live = 120;
    a.dcbx_remote.fcoe_primap = 0x08;
    a.dcbx_remote.pfc_primap = 0x08;
    a.dcbx_remote.dcbx_version = 1;
    // The source address the adapter uses towards the switch.
    if (fn.isMember("cee_src_mac"))
        mac_of(fn["cee_src_mac"], a.src_mac);
    else if (ad.isMember("cee_src_mac"))
        mac_of(ad["cee_src_mac"], a.src_mac);
    else {
        mac_of(fn["mac"], a.src_mac);
        a.src_mac[5] ^= 0x80;
    }
    a.link_speed = 10;
    a.nw_priority = 3;
    memcpy(area, &a, sizeof a);
    return QVT_STATUS_OK;
}

uint32_t diag_get_temp(Command &c)
{
    if (!c.fn)
        return QVT_STATUS_NODEV;
    const Json::Value &ad = *c.adapter;
    qvt_diag_temp_t &t = c.rec<qvt_ioctl_diag_get_temp_t>().result;
    t.status = uint_of(ad["temp_status"], 0);
    t.temp = (uint16_t)uint_of(ad["temp_raw"], 0x0200);
    t.brd_temp = (uint16_t)uint_of(ad["brd_temp_raw"], 0x1900);
    t.ts_junc = ad.get("ts_junc", true).asBool() ? 1 : 0;
    t.ts_brd = ad.get("ts_brd", true).asBool() ? 1 : 0;
    return QVT_STATUS_OK;
}

uint32_t boot_get_cfg_version(Command &c)
{
    if (!c.fn)
        return QVT_STATUS_NODEV;
    const Json::Value &ad = *c.adapter;
    auto &r = c.rec<qvt_ioctl_flash_t>();
    uint8_t *area = area_of(c, sizeof r, r.buf_ptr, r.bufsz, QVT_BOOT_CFG_VERSION_LEN);
    if (!area)
        return QVT_STATUS_EINVAL;
    memset(area, 0, QVT_BOOT_CFG_VERSION_LEN);
    put_text(reinterpret_cast<char *>(area), QVT_BOOT_CFG_VERSION_LEN, ad["boot_cfg_version"],
             "3.2.1.0");
    return QVT_STATUS_OK;
}

}  // namespace

const HandlerEntry adapter_info_handlers[] = {
    {QVT_IOCMD_CEE_GET_ATTR, cee_get_attr},
    {QVT_IOCMD_DIAG_GET_TEMP, diag_get_temp},
    {QVT_IOCMD_BOOT_GET_CFG_VERSION, boot_get_cfg_version},
};
const size_t adapter_info_handlers_len =
    sizeof adapter_info_handlers / sizeof adapter_info_handlers[0];

}  // namespace qvtsim
