// Logical and virtual ports. The logical port list is read fresh on every
// call; nothing is cached.
#include "AgtLibPortRef.h"
#include "AgtLibVport.h"

#include <cstring>

#include "AgtLibCommon.h"
#include "AgtLibInventory.h"
#include "AgtLibLog.h"
#include "AgtLibLookup.h"
#include "AgtLibPortSettings.h"
#include "AgtLibResult.h"
#include "FixedText.h"
#include "qvt_lport_records.h"
#include "qvtl_ioc.h"
#include "qvtl_lport.h"
#include "qvtl_port.h"
#include "qvtl_state_names.h"

namespace {

const int kMaxLports = 256;

wwn_t parseWwn(const char *text)
{
    wwn_t wwn = 0;
    get_qvtl_wwn_from_str(text, &wwn);
    return wwn;
}

// The state of the base port (the physical port's) or of a virtual port,
// and for a virtual port on a mezzanine card whether the pre-boot
// configuration created it.
void fillState(qvtl_t *h, uint16_t vfId, const qvt_lport_attr_t &attr, vPortInfo_t &info)
{
    // The caller must have set isBasePort and pwwn already: the first picks the query, the second
    // decides the mezzanine test below. When a query fails, the state fields keep the values the
    // caller cleared them to.
    if (info.isBasePort) {
        qvt_port_attr_t port{};
        if (qvtl_port_get_attr(h, &port) == QVT_STATUS_OK) {
            info.state = static_cast<int>(port.port_state);
            agtCopyText(info.stateStr, qvtl_port_get_state_name(port.port_state));
        }
        return;
    }
    // The lookup key is the port WWN from the attributes just read; info.pwwn names the physical
    // port instead.
    qvt_vport_attr_t vport{};
    if (qvtl_vport_get_attr(h, vfId, attr.port_cfg.pwwn, &vport) != QVT_STATUS_OK)
        return;
    info.state = static_cast<int>(vport.vport_state);
    agtCopyText(info.stateStr, qvtl_vport_get_state_name(vport.vport_state));
    // Off a mezzanine card the field stays empty, so it has three readings: "true", "false" and
    // not applicable.
    if (is_it_mezz(info.pwwn))
        agtCopyText(info.isPreBootCreated, vport.port_attr.port_cfg.preboot_vp ? "true" : "false");
}

}  // namespace

qvt_status_t agt_get_lport_attr(qvtl_t *handle, uint16_t vfId, wwn_t lpwwn, vPortInfo_t *info)
{
    AGT_ASSERT_HANDLE_HELD();
    // The query fills a local record, and the caller's record is cleared only after it succeeds,
    // which is what leaves info untouched on failure.
    qvt_lport_attr_t attr{};
    const qvt_status_t st = qvtl_lport_get_attr(handle, vfId, lpwwn, &attr);
    if (st != QVT_STATUS_OK)
        return st;
    *info = vPortInfo_t{};
    info->enabled = attr.state == QVT_LPORT_ONLINE;
    wwn_to_str(lpwwn, info->wwn, sizeof info->wwn);
    wwn_to_str(qvtl_ioc_get_pwwn(handle), info->pwwn, sizeof info->pwwn);
    wwn_to_str(attr.port_cfg.nwwn, info->nwwn, sizeof info->nwwn);
    wwn_to_str(attr.fabric_name, info->switchNWwn, sizeof info->switchNWwn);
    info->vfId = vfId;
    info->fcId = attr.pid;
    // Every type other than VPORT counts as the base port. This must be set, like pwwn, before
    // fillState, which reads both.
    info->isBasePort = attr.port_type != QVT_PORT_TYPE_VPORT;
    fillState(handle, vfId, attr, *info);
    agtCopyText(info->symName, attr.port_cfg.sym_name, sizeof attr.port_cfg.sym_name);
    info->iRole = static_cast<int>(attr.port_cfg.roles);
    agtCopyText(info->roles, qvtl_lport_role_to_string(attr.port_cfg.roles));
    // A zero first byte is taken as no address reported, and the field then shows "--" instead of
    // an empty text.
    if (attr.fabric_ip_addr[0] != 0)
        agtCopyText(info->switchIpAddress, reinterpret_cast<const char *>(attr.fabric_ip_addr),
                    sizeof attr.fabric_ip_addr);
    else
        agtCopyText(info->switchIpAddress, "--");
    if (qvtl_ioc_get_ioc_type(handle) == QVT_IOC_TYPE_FCoE)
        mac_to_str(attr.fpma_mac, info->fpma_mac_str, sizeof info->fpma_mac_str);
    return QVT_STATUS_OK;
}

int hba_getVportsByVF(const char *pwwn, uint16_t vfId, std::vector<vPortInfo_t> &list)
{
    if (pwwn == nullptr)
        return AGT_LIB_INVALID_INPUT_ERROR;
    AgtPortRef port(AgtPortBy::Wwn, pwwn);
    qvtl_t *h = port.handle();
    if (h == nullptr) {
        AGT_LOG(AGT_LOG_ERROR, "qvtl handler not found for wwn %s", pwwn);
        return AGT_LIB_PORT_NOT_FOUND;
    }
    std::vector<wwn_t> lports(kMaxLports);
    // In and out: the call receives the room in the buffer and leaves the number of ports listed.
    // The loop tests both bounds, so a count above 256 would not lead past the vector.
    int count = kMaxLports;
    const qvt_status_t st = qvtl_fabric_get_lports(h, vfId, lports.data(), &count);
    if (st != QVT_STATUS_OK) {
        AGT_LOG(AGT_LOG_ERROR, "qvtl_fabric_get_lports failed for wwn %s & vf=%d", pwwn, vfId);
        return st;
    }
    // One unreadable port must not hide the others. With three ports of which the second fails,
    // two records are appended and the result is 0; if all three fail, list is unchanged and the
    // third's status is returned. With no ports the loop never runs and lastFailure is still 0.
    int lastFailure = AGT_LIB_OK;
    bool anyRead = false;
    for (int i = 0; i < count && i < kMaxLports; ++i) {
        vPortInfo_t info{};
        const qvt_status_t one = agt_get_lport_attr(h, vfId, lports[i], &info);
        if (one != QVT_STATUS_OK) {
            lastFailure = one;
            continue;
        }
        list.push_back(info);
        anyRead = true;
    }
    return anyRead ? AGT_LIB_OK : lastFailure;
}

int hba_getAllVports(const char *pwwn, std::vector<vPortInfo_t> &list)
{
    return hba_getVportsByVF(pwwn, 0, list);
}

int hba_getVportByVF(const char *pwwn, uint16_t vfId, const char *lpwwn, vPortInfo_t *info)
{
    if (info == nullptr || pwwn == nullptr || lpwwn == nullptr)
        return AGT_LIB_INVALID_INPUT_ERROR;
    AgtPortRef port(AgtPortBy::Wwn, pwwn);
    qvtl_t *h = port.handle();
    if (h == nullptr)
        return AGT_LIB_PORT_NOT_FOUND;
    return agt_get_lport_attr(h, vfId, parseWwn(lpwwn), info);
}

int hba_getVport(const char *pwwn, const char *lpwwn, vPortInfo_t *info)
{
    return hba_getVportByVF(pwwn, 0, lpwwn, info);
}

int hba_createVport(const char *pwwn, uint16_t vfId, const char *nwwn, const char *vpwwn,
                    const std::string &symName, std::list<std::string> &errors)
{
    AgtPortRef port(AgtPortBy::Wwn, pwwn);
    qvtl_t *h = port.handle();
    if (h == nullptr) {
        // pwwn may be null here, and adding a null pointer to a std::string is undefined, hence
        // the empty text.
        errors.push_back(std::string("Physical Port not found ") + (pwwn ? pwwn : ""));
        return AGT_LIB_PORT_NOT_FOUND;
    }
    // Members not set below stay zero. A WWN text that the converter leaves unset also arrives as
    // zero.
    qvt_lport_cfg_t cfg{};
    cfg.pwwn = parseWwn(vpwwn);
    cfg.nwwn = parseWwn(nwwn);
    agtCopyText(cfg.sym_name, symName);
    cfg.roles = QVT_LPORT_ROLE_FCP_IM;
    const qvt_status_t st = qvtl_vport_create(h, vfId, &cfg);
    if (st != QVT_STATUS_OK) {
        errors.push_back(agtStatusText(st));
        return st;
    }
    return AGT_LIB_OK;
}

int hba_deleteVport(const char *pwwn, uint16_t vfId, const char *vpwwn,
                    std::list<std::string> &errors)
{
    const std::string vport = vpwwn != nullptr ? vpwwn : "";
    AgtPortRef port(AgtPortBy::Wwn, pwwn);
    qvtl_t *h = port.handle();
    if (h == nullptr) {
        errors.push_back(vport + "| | Physical Port not found " + (pwwn ? pwwn : ""));
        return AGT_LIB_PORT_NOT_FOUND;
    }
    const wwn_t vwwn = parseWwn(vport.c_str());
    // The delete command takes the node WWN as well, which the caller does not supply, so it is
    // looked up first. A failed lookup is not reported: the delete still goes out, with a node WWN
    // of zero if the record was not written, and its status is the one returned.
    qvt_vport_attr_t attr{};
    (void)qvtl_vport_get_attr(h, vfId, vwwn, &attr);
    const qvt_status_t st = qvtl_vport_delete(h, vfId, vwwn, attr.port_attr.port_cfg.nwwn);
    if (st != QVT_STATUS_OK) {
        errors.push_back(vport + "| " + agtStatusText(st));
        return st;
    }
    return AGT_LIB_OK;
}
