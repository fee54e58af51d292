// Commands behind an adapter's description: CEE attributes, the temperature
// sensors and the boot-code version on the flash (the flash partition table
// and the trunk attributes are served with the flash and trunk state, in
// sim_flash_handlers.cpp and sim_qos_handlers.cpp).
#include <string.h>

#include "qvt_ioc_records.h"
#include "qvtl_boot.h"
#include "qvtl_cee.h"
#include "qvtl_diag.h"
#include "qvtl_flash.h"
#include "sim_lldp.h"
#include "../sim_commands.h"

namespace qvtsim {

namespace {

// An LLDP text of the switch: a topology text, an identity object (to give
// a value without its NUL, or a length of its own) or, when absent,
// `fallback` (null: not sent).
void put_lldp_text(qvt_cee_lldp_str_t &s, const Json::Value &v, const char *fallback)
{
    if (v.isObject()) {
        put_lldp_id(s, v);
        return;
    }
    Json::Value id;
    if (v.isString())
        id["text"] = v;
    else if (fallback != nullptr)
        id["text"] = fallback;
    else
        return;
    put_lldp_id(s, id);
}

// The eight bytes of a topology array; absent entries are 0.
void put_bytes8(uint8_t (&dst)[8], const Json::Value &v)
{
    for (Json::ArrayIndex i = 0; i < 8; i++)
        dst[i] = (uint8_t)uint_of(v.isArray() && i < v.size() ? v[i] : Json::Value(), 0);
}

// The data area of a header whose size field says `size`: behind the header
// when the payload carries it (bsg), else where buf_ptr points; null when it
// is missing or too small for `need` bytes.
uint8_t *area_of(const Command &c, size_t header, uint64_t ptr, int64_t size, size_t need)
{
    if (size < (int64_t)need)
        return nullptr;
    return c.data_area(header, ptr, need);
}

uint32_t cee_get_attr(const Command &c, qvt_ioctl_cee_attr_t &r)
{
    const FunctionView fn = c.fn();
    uint8_t *area = area_of(c, sizeof r, r.buf_ptr, r.buf_size, sizeof(qvt_cee_attr_t));
    if (!area)
        return QVT_STATUS_EINVAL;
    qvt_cee_attr_t a;
    memset(&a, 0, sizeof a);
    a.cee_status = (uint8_t)fn.uint("cee_status");
    a.error_reason = (uint8_t)uint_of(fn["error_reason"], 0);
    put_lldp_id(a.lldp_remote.chassis_id, fn["lldp_chassis_id"]);
    put_lldp_id(a.lldp_remote.port_id, fn["lldp_port_id"]);
    put_lldp_text(a.lldp_remote.sys_name, fn["lldp_sys_name"], "qvt-switch-1");
    put_lldp_text(a.lldp_remote.port_desc, fn["lldp_port_desc"], nullptr);
    put_lldp_text(a.lldp_remote.sys_desc, fn["lldp_sys_desc"], nullptr);
    a.lldp_remote.time_to_live = 120;
    a.lldp_remote.enabled_system_cap = (uint16_t)uint_of(fn["enabled_system_cap"], 0);
    qvt_cee_dcbx_cfg_t &d = a.dcbx_remote;
    put_bytes8(d.pgid, fn["pgid"]);
    put_bytes8(d.pg_percentage, fn["pg_percentage"]);
    d.pfc_primap = (uint8_t)uint_of(fn["pfc_primap"], 0x08);
    d.fcoe_primap = (uint8_t)uint_of(fn["fcoe_primap"], 0x08);
    d.iscsi_primap = (uint8_t)uint_of(fn["iscsi_primap"], 0);
    d.dcbx_version = (uint8_t)uint_of(fn["dcbx_version"], 1);
    d.lls_fcoe = (uint8_t)uint_of(fn["lls_fcoe"], 0);
    mac_of(fn["cee_src_mac"], a.src_mac);  // the source address towards the switch
    a.link_speed = 10;
    a.nw_priority = 3;
    memcpy(area, &a, sizeof a);
    return QVT_STATUS_OK;
}

uint32_t diag_get_temp(const Command &c, qvt_ioctl_diag_get_temp_t &r)
{
    const AdapterView ad = c.adapter();
    r.result.status = ad.uint("temp_status");
    r.result.temp = (uint16_t)ad.uint("temp_raw");
    r.result.brd_temp = (uint16_t)ad.uint("brd_temp_raw");
    r.result.ts_junc = ad.flag("ts_junc") ? 1 : 0;
    r.result.ts_brd = ad.flag("ts_brd") ? 1 : 0;
    return QVT_STATUS_OK;
}

uint32_t boot_get_cfg_version(const Command &c, qvt_ioctl_flash_t &r)
{
    uint8_t *area = area_of(c, sizeof r, r.buf_ptr, r.bufsz, QVT_BOOT_CFG_VERSION_LEN);
    if (!area)
        return QVT_STATUS_EINVAL;
    memset(area, 0, QVT_BOOT_CFG_VERSION_LEN);
    put_text(reinterpret_cast<char *>(area), QVT_BOOT_CFG_VERSION_LEN,
             c.adapter()["boot_cfg_version"]);
    return QVT_STATUS_OK;
}

const CommandRow kRows[] = {
    row<qvt_ioctl_cee_attr_t, cee_get_attr>(QVT_IOCMD_CEE_GET_ATTR, kNotFc),
    row<qvt_ioctl_diag_get_temp_t, diag_get_temp>(QVT_IOCMD_DIAG_GET_TEMP, kNeedsFn),
    row<qvt_ioctl_flash_t, boot_get_cfg_version>(QVT_IOCMD_BOOT_GET_CFG_VERSION, kNeedsFn),
};

}  // namespace

extern const AreaRows adapter_info_area = {kRows, sizeof kRows / sizeof kRows[0]};

}  // namespace qvtsim
