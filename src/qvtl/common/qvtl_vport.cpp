// NPIV virtual ports: create and delete (kept as "vport" entries of the
// configuration file), start and stop, attributes and statistics.
#include <cstring>

#include "qvtl_config.h"
#include "qvtl_config_setters.h"
#include "qvtl_ioc.h"
#include "qvtl_lport.h"
#include "qvtl_special_servers.h"
#include "qvtl_state_names.h"
#include "qvtl_stats_query.h"

namespace {

// Fills the fields shared by the virtual port records and sends. Fields particular to one command,
// such as port_cfg or vnwwn, must be set in c before the call.
template <class T>
qvt_status_t send_vport(qvtl_t *qvtl, uint32_t code, uint16_t vf_id, wwn_t vpwwn, qvtl_cmd<T> &c)
{
    c.rec.qvtd_num = (uint16_t)qvtl->instance;
    c.rec.vf_id = vf_id;
    c.rec.vpwwn = vpwwn;
    return qvtl_send(qvtl, code, c);
}

// Compares whole values instead of testing bits, so any other combination of role bits is refused.
bool role_allowed(uint32_t roles)
{
    return roles == QVT_LPORT_ROLE_FCP_IM || roles == QVT_LPORT_ROLE_FCP_IPFC ||
           roles == QVT_LPORT_ROLE_FCP_MAX;
}

// Whether the store can hold the port's name ("vport" values are quoted and
// separated by commas).
bool name_storable(const qvt_lport_cfg_t &cfg)
{
    // sym_name may fill its array with no terminating zero. The copy is one byte longer and always
    // terminated, so the string functions below stop inside it.
    char name[sizeof cfg.sym_name + 1];
    memcpy(name, cfg.sym_name, sizeof cfg.sym_name);
    name[sizeof cfg.sym_name] = '\0';
    return qvtl_config_text_is_safe(name) && !strchr(name, ',');
}

}  // namespace

// The port is created in the driver first and recorded in the configuration file only after that
// succeeded. All checks on the input come before the driver call.
qvt_status_t qvtl_vport_create(qvtl_t *qvtl, uint16_t vf_id, qvt_lport_cfg_t *port_cfg)
{
    if (!qvtl || !port_cfg)
        return QVT_STATUS_EINVAL;
    // Refused before the driver creates a port the store could not record.
    if (!name_storable(*port_cfg))
        return QVT_STATUS_EINVAL;
    // A node name of 0 asks for the adapter's own. It is written into the caller's structure, and
    // stays there even if the role check below refuses the request.
    if (port_cfg->nwwn == 0) {
        qvt_ioctl_ioc_info_t info;
        qvt_status_t st = qvtl_ioc_get_info(qvtl, &info);
        if (st != QVT_STATUS_OK)
            return st;
        port_cfg->nwwn = info.nwwn;
    }
    if (!role_allowed(port_cfg->roles))
        return QVT_STATUS_FAILED;
    qvtl_cmd<qvt_ioctl_vport_create_t> c;
    // Copied only after the node name is settled, so the driver and the configuration file receive
    // the same values.
    c.rec.port_cfg = *port_cfg;
    qvt_status_t st = send_vport(qvtl, QVT_IOCMD_VPORT_CREATE, vf_id, 0, c);
    if (st != QVT_STATUS_OK)
        return st;
    // From here the status is that of the store; the driver already has the port by then.
    return qvtl_config_vport(qvtl, vf_id, port_cfg, QVT_FALSE);
}

// The stored entry is removed only after the driver has deleted the port, so a refused delete
// leaves the entry in place.
qvt_status_t qvtl_vport_delete(qvtl_t *qvtl, uint16_t vf_id, wwn_t vpwwn, wwn_t vp_nwwn)
{
    if (!qvtl)
        return QVT_STATUS_EINVAL;
    qvtl_cmd<qvt_ioctl_vport_t> c;
    c.rec.vnwwn = vp_nwwn;
    qvt_status_t st = send_vport(qvtl, QVT_IOCMD_VPORT_DELETE, vf_id, vpwwn, c);
    if (st != QVT_STATUS_OK)
        return st;
    // For a removal only the port name is filled in; everything else in the record is zero.
    // QVT_TRUE in the call below selects removal, where create passes QVT_FALSE.
    qvt_lport_cfg_t gone;
    memset(&gone, 0, sizeof gone);
    gone.pwwn = vpwwn;
    return qvtl_config_vport(qvtl, vf_id, &gone, QVT_TRUE);
}

// Start and stop differ only in the command code, and neither touches the configuration file.
qvt_status_t qvtl_vport_start(qvtl_t *qvtl, uint16_t vf_id, wwn_t vpwwn)
{
    if (!qvtl)
        return QVT_STATUS_EINVAL;
    qvtl_cmd<qvt_ioctl_vport_t> c;
    return send_vport(qvtl, QVT_IOCMD_VPORT_START, vf_id, vpwwn, c);
}

qvt_status_t qvtl_vport_stop(qvtl_t *qvtl, uint16_t vf_id, wwn_t vpwwn)
{
    if (!qvtl)
        return QVT_STATUS_EINVAL;
    qvtl_cmd<qvt_ioctl_vport_t> c;
    return send_vport(qvtl, QVT_IOCMD_VPORT_STOP, vf_id, vpwwn, c);
}

// The attribute and statistics records name the virtual port as a logical
// port (`pwwn`).
qvt_status_t qvtl_vport_get_attr(qvtl_t *qvtl, uint16_t vf_id, wwn_t vpwwn,
                                 qvt_vport_attr_t *vport_attr)
{
    // There is no null check here, as the pointers are handed straight to the helper. The lambda
    // supplies the one part specific to this command: its code and the port addressed.
    return qvtl_query_member(qvtl, &qvt_ioctl_vport_attr_t::vport_attr, vport_attr, [&](auto &c) {
        return qvtl_send_for_lport(qvtl, QVT_IOCMD_VPORT_GET_ATTR, vf_id, vpwwn, c);
    });
}

qvt_status_t qvtl_vport_get_stats(qvtl_t *qvtl, uint16_t vf_id, wwn_t vpwwn,
                                  const qvtl_stats_t **stats_desc, qvt_vport_stats_t *vport_stats)
{
    return qvtl_stats_read(qvtl, &qvt_ioctl_vport_stats_t::vport_stats, qvtl_qvt_vport_stats,
                           stats_desc, vport_stats, [&](auto &c) {
                               return qvtl_send_for_lport(qvtl, QVT_IOCMD_VPORT_GET_STATS, vf_id,
                                                          vpwwn, c);
                           });
}

qvt_status_t qvtl_vport_reset_stats(qvtl_t *qvtl, uint16_t vf_id, wwn_t vpwwn)
{
    // Reuses the logical port's reset record; the command code alone makes it a virtual port
    // request.
    return qvtl_stats_reset<qvt_ioctl_lport_reset_stats_t>(qvtl, [&](auto &c) {
        return qvtl_send_for_lport(qvtl, QVT_IOCMD_VPORT_RESET_STATS, vf_id, vpwwn, c);
    });
}

const char *qvtl_vport_get_state_name(uint32_t vport_state)
{
    // The error state is the highest one with a name. The parameter is unsigned, so a negative
    // value passed in becomes a large one and also ends here.
    if (vport_state > QVT_FCS_VPORT_ERROR)
        return "Unknown";
    return qvtl_vport_state_to_string(vport_state);
}
