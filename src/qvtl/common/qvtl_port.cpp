// Physical port operations.
#include "qvtl_port.h"

#include <stdio.h>
#include <string.h>

#include "qvt_ids.h"
#include "qvt_ioc_records.h"
#include "qvtl_bios.h"
#include "qvtl_config.h"
#include "qvtl_config_setters.h"
#include "qvtl_discovery.h"
#include "qvtl_ethport.h"
#include "qvtl_flash.h"
#include "qvtl_ioc.h"
#include "qvtl_pcifn.h"
#include "qvtl_send.h"
#include "qvtl_state_names.h"
#include "qvtl_stats_query.h"

namespace {

// Each operation fills a command record, sends it to the driver and merges the transport's status
// with the one the driver leaves in the record. Settings that must persist go to the configuration
// store after the driver has accepted them, so a refused command leaves the store alone. Enable
// and disable first pair the handle with its port's function of the other kind, because a
// converged port can have its FCoE side switched alone. A mode change checks the function's state,
// trunking and the requested mode before sending anything, and can end by erasing the port's
// stored settings.
bool is_fc_side(const qvtl_t *qvtl)
{
    return qvtl->ioc_type == QVT_IOC_TYPE_FC || qvtl->ioc_type == QVT_IOC_TYPE_FCoE;
}

// The handle's port as enable and disable see it: its FC-side and Ethernet
// functions, the handle being one of them, and the Ethernet port's state
// when the port carries both.
struct port_pair {
    // One side is the caller's own handle and the other comes from the port's lists, so either
    // pointer can stay null when the port has functions of one kind.
    qvtl_t *fc = nullptr;
    qvtl_t *eth = nullptr;
    uint32_t eth_state = 0;  // read only when both functions are there
};

// Fills *pair for the handle's port: QVT_STATUS_FAILED for a handle of no
// port, else the status of reading the Ethernet port's state.
qvt_status_t pair_of(qvtl_t *qvtl, port_pair *pair)
{
    qvtl_port_t *port = qvtl_port_of(qvtl);
    if (!port)
        return QVT_STATUS_FAILED;
    // The caller's handle fills its own side even if the port's list holds another function of
    // that kind first. The opposite side is the first entry of the other list, or null if that
    // list is empty.
    if (is_fc_side(qvtl)) {
        pair->fc = qvtl;
        pair->eth = qvtl_port_get_first_ethioc(port);
    } else {
        pair->eth = qvtl;
        pair->fc = qvtl_port_get_first_fcioc(port);
    }
    // With one kind of function there is no choice to make later, so the driver is not asked and
    // eth_state stays 0.
    if (!pair->fc || !pair->eth)
        return QVT_STATUS_OK;
    qvt_ethport_attr_t ea;
    qvt_status_t st = qvtl_ethport_get_attr(pair->eth, &ea);
    if (st == QVT_STATUS_OK)
        pair->eth_state = ea.port_state;
    return st;
}

}  // namespace

qvtl_port_t *qvtl_port_of(qvtl_t *qvtl)
{
    if (!qvtl)
        return nullptr;
    return qvtl_adapter_get_port(qvtl_adapter_get_by_idx(qvtl->ad_id), qvtl->port_num);
}

const char *qvtl_port_get_state_name(uint32_t port_state)
{
    // QVT_PORT_ST_DDPORT is the highest state handed to the name lookup. The parameter is
    // unsigned, so a negative number passed in becomes a large one and also gives "Unknown".
    return port_state > QVT_PORT_ST_DDPORT ? "Unknown" : qvtl_port_states_to_string(port_state);
}

qvt_status_t qvtl_port_get_type(qvtl_t *qvtl, char *type)
{
    if (!qvtl || !type)
        return QVT_STATUS_EINVAL;
    qvt_ioc_attr_t attr;
    qvt_status_t st = qvtl_ioc_get_attr(qvtl, &attr);
    if (st != QVT_STATUS_OK)
        return st;
    const char *word;
    // The text follows the function behind the handle, not the port as a whole: FCoE and LL
    // functions both read "Eth", and on a converged port neither reads "FC".
    switch (attr.ioc_type) {
    case QVT_IOC_TYPE_FC:
        word = "FC";
        break;
    case QVT_IOC_TYPE_FCoE:
    case QVT_IOC_TYPE_LL:
        word = "Eth";
        break;
    default:
        printf("Unrecognized IOC type %d\n", (int)attr.ioc_type);
        return QVT_STATUS_EINVAL;
    }
    const qvt_card_model_t *model = qvt_card_model_find(attr.adapter_attr.card_type);
    if (!model) {
        printf("Unrecognized Card Type\n");
        return QVT_STATUS_EINVAL;
    }
    // A card model carries two speeds, and the FC one applies to FC functions alone. An FCoE
    // function on a model with speed_other_gbps 10 therefore gives "10G Eth", whatever its FC
    // speed is.
    int gbps = attr.ioc_type == QVT_IOC_TYPE_FC ? model->speed_fc_gbps : model->speed_other_gbps;
    snprintf(type, 15, "%dG %s", gbps, word);
    return QVT_STATUS_OK;
}

qvt_status_t qvtl_port_mode_get(qvtl_t *qvtl, qvt_boolean_t active, qvt_mode_t *port_mode)
{
    if (!qvtl || !port_mode)
        return QVT_STATUS_EINVAL;
    qvt_ioc_attr_t attr;
    qvt_status_t st = qvtl_ioc_get_attr(qvtl, &attr);
    // Both modes arrive in the same attribute record, so `active` merely picks the field. On
    // failure *port_mode keeps the caller's value.
    if (st == QVT_STATUS_OK)
        *port_mode = (qvt_mode_t)(active ? attr.port_mode : attr.port_mode_cfg);
    return st;
}

qvt_status_t qvtl_port_is_cna(qvtl_t *qvtl, qvt_boolean_t active, qvt_boolean_t *flag)
{
    qvt_mode_t mode = QVT_MODE_HBA;
    qvt_status_t st = qvtl_port_mode_get(qvtl, active, &mode);
    // A null flag is accepted, and the call then just reports whether the mode could be read. A
    // null handle has already been refused by qvtl_port_mode_get.
    if (st == QVT_STATUS_OK && flag)
        *flag = mode == QVT_MODE_CNA ? QVT_TRUE : QVT_FALSE;
    return st;
}

qvt_status_t qvtl_port_get_attr(qvtl_t *qvtl, qvt_port_attr_t *attr)
{
    if (!qvtl || !attr)
        return QVT_STATUS_EINVAL;
    return qvtl_query_attr<qvt_ioctl_port_attr_t>(qvtl, QVT_IOCMD_PORT_GET_ATTR, attr);
}

qvt_status_t qvtl_port_get_stats(qvtl_t *qvtl, const qvtl_stats_t **stats_desc,
                                 qvt_port_stats_t *stats)
{
    if (!qvtl || !stats)
        return QVT_STATUS_EINVAL;
    // The header and the statistics area lie in one record, so a single command buffer carries
    // both, and the length passed to qvtl_ioctl must cover the two together.
    struct rec_with_area {
        qvt_ioctl_port_stats_t hdr;
        qvt_port_stats_t area;
    };
    qvtl_cmd<rec_with_area> c;
    c.rec.hdr.qvtd_num = (uint16_t)qvtl->instance;
    c.rec.hdr.buf_size = sizeof c.rec.area;
    // The address points into this local command, so `c` has to stay alive until the ioctl
    // returns. Going through uintptr_t widens the pointer cleanly to the 64-bit field in a 32-bit
    // build too.
    c.rec.hdr.buf_ptr = (uint64_t)(uintptr_t)&c.rec.area;
    qvt_status_t st = qvtl_ioctl(qvtl, QVT_IOCMD_PORT_GET_STATS, &c.args, 0, 0, (int)sizeof c.rec);
    // The status in the record means something only once the transport has succeeded, hence the
    // order of the two checks.
    if (st == QVT_STATUS_OK)
        st = (qvt_status_t)c.rec.hdr.status;
    if (st == QVT_STATUS_OK) {
        *stats = c.rec.area;
        // The descriptor is a shared table which the caller must not free. Passing a null
        // stats_desc skips it.
        if (stats_desc)
            *stats_desc = &qvtl_qvt_port_stats;
    }
    return st;
}

qvt_status_t qvtl_port_reset_stats(qvtl_t *qvtl)
{
    return qvtl ? qvtl_send_header(qvtl, QVT_IOCMD_PORT_RESET_STATS) : QVT_STATUS_EINVAL;
}

qvt_status_t qvtl_fcoe_get_stats(qvtl_t *qvtl, const qvtl_stats_t **stats_desc,
                                 qvt_fcport_stats_t *stats)
{
    // The member pointer tells the shared reader which record type to build and which field to
    // copy out, while the lambda supplies the command code.
    return qvtl_stats_read(
        qvtl, &qvt_ioctl_fcport_stats_t::stats, qvtl_qvt_fcport_stats, stats_desc, stats,
        [&](auto &c) { return qvtl_send_for_ioc(qvtl, QVT_IOCMD_FCOE_GET_STATS, c); });
}

qvt_status_t qvtl_fcoe_reset_stats(qvtl_t *qvtl)
{
    return qvtl ? qvtl_send_header(qvtl, QVT_IOCMD_FCOE_RESET_STATS) : QVT_STATUS_EINVAL;
}

qvt_status_t qvtl_fcoe_port_enable(qvtl_t *qvtl)
{
    if (!qvtl)
        return QVT_STATUS_EINVAL;
    qvtl_cmd<qvt_ioctl_gen_t> c;
    // The store is changed through the same setter as for a whole-port enable, so its record does
    // not tell the two apart. When qvtl_port_enable calls this, the handle is the FC side's, even
    // if the caller passed the Ethernet one.
    return qvtl_send_and_record(qvtl, QVT_IOCMD_FCOE_PORT_ENABLE, c,
                                [&] { qvtl_config_enable(qvtl, QVT_TRUE); });
}

qvt_status_t qvtl_fcoe_port_disable(qvtl_t *qvtl)
{
    if (!qvtl)
        return QVT_STATUS_EINVAL;
    qvtl_cmd<qvt_ioctl_gen_t> c;
    return qvtl_send_and_record(qvtl, QVT_IOCMD_FCOE_PORT_DISABLE, c,
                                [&] { qvtl_config_enable(qvtl, QVT_FALSE); });
}

qvt_status_t qvtl_port_enable(qvtl_t *qvtl)
{
    port_pair pair;
    // A null handle belongs to no port, so it ends here with QVT_STATUS_FAILED, where most setters
    // in this group would give QVT_STATUS_EINVAL.
    qvt_status_t st = pair_of(qvtl, &pair);
    if (st != QVT_STATUS_OK)
        return st;
    // Any Ethernet state other than DISABLING or DISABLED counts as up. With both functions
    // present and the Ethernet side DISABLED, the test fails and the whole port is enabled through
    // the caller's handle.
    if (pair.fc && pair.eth && pair.eth_state != QVT_PORT_ST_DISABLING &&
        pair.eth_state != QVT_PORT_ST_DISABLED)
        return qvtl_fcoe_port_enable(pair.fc);
    qvtl_cmd<qvt_ioctl_gen_t> c;
    return qvtl_send_and_record(qvtl, QVT_IOCMD_PORT_ENABLE, c,
                                [&] { qvtl_config_enable(qvtl, QVT_TRUE); });
}

// Keeps the boot BIOS record in line with the port's configured speed and
// topology when boot is on.
static qvt_status_t align_boot_settings(qvtl_t *qvtl, const qvt_port_attr_t &pa)
{
    qvt_boot_cfg_t boot;
    qvt_status_t st = qvtl_bios_query(qvtl, &boot);
    // Boot being off is no error: st is QVT_STATUS_OK at that point, so the caller carries on. A
    // failed query returns its own status through the same line.
    if (st != QVT_STATUS_OK || boot.enable != 1)
        return st;
    // The record is written only when one of the two values differs, which spares a needless
    // rewrite at each disable.
    if (boot.topology == pa.pport_cfg.topology && boot.speed == pa.pport_cfg.speed)
        return QVT_STATUS_OK;
    // Only these two fields change. The rest of the record goes back as it was read, so the enable
    // flag and other boot settings survive.
    boot.topology = pa.pport_cfg.topology;
    boot.speed = pa.pport_cfg.speed;
    return qvtl_bios_cfg(qvtl, &boot);
}

qvt_status_t qvtl_port_disable(qvtl_t *qvtl)
{
    port_pair pair;
    qvt_status_t st = pair_of(qvtl, &pair);
    if (st != QVT_STATUS_OK)
        return st;
    // Only a fully DISABLED Ethernet side leads here. While it is still DISABLING, the command
    // below is sent for the whole port.
    if (pair.fc && pair.eth && pair.eth_state == QVT_PORT_ST_DISABLED)
        return qvtl_fcoe_port_disable(pair.fc);
    // The send is kept apart from the recording here, because the boot record has to be brought in
    // line between the driver's acceptance and the store update.
    qvtl_cmd<qvt_ioctl_gen_t> c;
    st = qvtl_send_for_ioc(qvtl, QVT_IOCMD_PORT_DISABLE, c);
    // A disable the driver refused leaves the port, and so its boot
    // settings and the store, as they were.
    if (st != QVT_STATUS_OK)
        return st;
    qvt_port_attr_t pa;
    st = qvtl_port_get_attr(qvtl, &pa);
    if (st != QVT_STATUS_OK)
        return st;
    // pair_of always sets the handle's own side, so this first test comes down to the port having
    // an FC or FCoE function. Ethernet-only and trunked ports skip the boot record.
    if ((pair.fc || !pair.eth) && !pa.pport_cfg.trunked) {
        st = align_boot_settings(qvtl, pa);
        if (st != QVT_STATUS_OK)
            return st;
    }
    // The store is updated last, so an error from the attribute read or the boot record returns
    // with the store unchanged, though the driver has already disabled the port.
    return qvtl_config_persist([&] { qvtl_config_enable(qvtl, QVT_FALSE); });
}

qvt_status_t qvtl_port_cfg_topology(qvtl_t *qvtl, qvt_port_topology_t topo)
{
    // The member pointer fixes both the record type and the field to fill, and the lambda gives
    // the same value to the store. The speed, hard ALPA and frame size setters follow this
    // pattern.
    return qvtl_set_and_record(qvtl, QVT_IOCMD_PORT_CFG_TOPO, &qvt_ioctl_port_cfg_topo_t::topo,
                               topo, [&] { qvtl_config_topology(qvtl, topo); });
}

qvt_status_t qvtl_port_cfg_speed(qvtl_t *qvtl, qvt_port_speed_t speed)
{
    return qvtl_set_and_record(qvtl, QVT_IOCMD_PORT_CFG_SPEED, &qvt_ioctl_port_cfg_speed_t::speed,
                               speed, [&] { qvtl_config_speed(qvtl, speed); });
}

qvt_status_t qvtl_port_cfg_hardalpa(qvtl_t *qvtl, uint8_t alpa)
{
    return qvtl_set_and_record(qvtl, QVT_IOCMD_PORT_CFG_ALPA, &qvt_ioctl_port_alpa_t::alpa, alpa,
                               [&] { qvtl_config_alpa(qvtl, alpa, QVT_TRUE); });
}

qvt_status_t qvtl_port_clr_hardalpa(qvtl_t *qvtl)
{
    if (!qvtl)
        return QVT_STATUS_EINVAL;
    qvtl_cmd<qvt_ioctl_port_alpa_t> c;
    // The store receives address 0 together with QVT_FALSE. A hard address of 0 set by
    // qvtl_port_cfg_hardalpa is stored with QVT_TRUE, so the flag, not the address, tells set from
    // cleared.
    return qvtl_send_and_record(qvtl, QVT_IOCMD_PORT_CLR_ALPA, c,
                                [&] { qvtl_config_alpa(qvtl, 0, QVT_FALSE); });
}

qvt_status_t qvtl_port_cfg_maxfrsize(qvtl_t *qvtl, uint16_t maxfrsize)
{
    return qvtl_set_and_record(qvtl, QVT_IOCMD_PORT_CFG_MAXFRSZ,
                               &qvt_ioctl_port_cfg_maxfrsize_t::maxfrsize, maxfrsize,
                               [&] { qvtl_config_maxfrsz(qvtl, maxfrsize); });
}

// The RNID commands exchange the whole argument buffer.
qvt_status_t qvtl_port_cfg_rnid_info(qvtl_t *qvtl, qvt_port_rnid_t info)
{
    if (!qvtl)
        return QVT_STATUS_EINVAL;
    qvtl_cmd<qvt_ioctl_port_rnid_t> c;
    // This path calls qvtl_ioctl directly, so it fills in the function number and reads the
    // driver's status from the record itself.
    c.rec.qvtd_num = (uint16_t)qvtl->instance;
    c.rec.info = info;
    qvt_status_t st = qvtl_ioctl(qvtl, QVT_IOCMD_PORT_CFG_RNID, &c.args, 0, 0, QVTL_ARGS_SIZE);
    return st != QVT_STATUS_OK ? st : (qvt_status_t)c.rec.status;
}

qvt_status_t qvtl_port_get_rnid_info(qvtl_t *qvtl, qvt_port_rnid_t *info)
{
    if (!qvtl || !info)
        return QVT_STATUS_EINVAL;
    qvtl_cmd<qvt_ioctl_port_rnid_t> c;
    c.rec.qvtd_num = (uint16_t)qvtl->instance;
    qvt_status_t st = qvtl_ioctl(qvtl, QVT_IOCMD_PORT_GET_RNID, &c.args, 0, 0, QVTL_ARGS_SIZE);
    if (st == QVT_STATUS_OK)
        st = (qvt_status_t)c.rec.status;
    // The caller's structure is written only after both statuses are OK, so a failed read leaves
    // it as it was.
    if (st == QVT_STATUS_OK)
        *info = c.rec.info;
    return st;
}

qvt_status_t qvtl_faa_query(qvtl_t *qvtl, qvt_faa_attr_t *attr)
{
    return qvtl_query_member(qvtl, &qvt_ioctl_faa_attr_t::faa_attr, attr, [&](auto &c) {
        return qvtl_send_for_ioc(qvtl, QVT_IOCMD_FAA_QUERY, c);
    });
}

qvt_status_t qvtl_port_cfg_mode(qvtl_t *qvtl, qvt_port_cfg_mode_t *cfg, int port_id,
                                qvt_boolean_t cleanup_req)
{
    if (!qvtl || !cfg)
        return QVT_STATUS_EINVAL;
    qvt_boolean_t op = QVT_FALSE;
    qvt_status_t st = qvtl_ioc_is_operational(qvtl, &op);
    if (st != QVT_STATUS_OK)
        return st;
    if (!op)
        return QVT_STATUS_IOC0_DISABLED;
    qvt_port_attr_t pa;
    st = qvtl_port_get_attr(qvtl, &pa);
    if (st != QVT_STATUS_OK)
        return st;
    if (pa.pport_cfg.trunked)
        return QVT_STATUS_ERROR_TRUNK_ENABLED;
    // The last check before anything is sent: a refusal here, as in the checks above, leaves the
    // port's mode untouched.
    st = qvtl_verify_mode_change(qvtl, (qvt_mode_t)cfg->mode);
    if (st != QVT_STATUS_OK)
        return st;
    qvtl_cmd<qvt_ioctl_port_cfg_mode_t> c;
    // The record names the target by port_id, whereas the operational and trunking checks above
    // query the handle's own function.
    c.rec.instance = (uint16_t)port_id;
    c.rec.cfg = *cfg;
    st = qvtl_send_for_ioc(qvtl, QVT_IOCMD_PORT_CFG_MODE, c);
    if (st != QVT_STATUS_OK || !cleanup_req)
        return st;
    // The driver has accepted the new mode by now, so an error from the cleanup does not mean that
    // the mode change was refused.
    return qvtl_port_cleanup(qvtl, port_id);
}

qvt_status_t qvtl_port_cleanup(qvtl_t *qvtl, int port_id)
{
    qvtl_adapter_t *ad = qvtl ? qvtl_adapter_get_by_idx(qvtl->ad_id) : nullptr;
    qvtl_port_t *port = qvtl_adapter_get_port(ad, port_id);
    if (!port)
        return QVT_STATUS_FAILED;
    // Stored settings go first. If erasing them fails, the flash configuration is not touched.
    qvt_status_t st = qvtl_config_erase([&] { return (qvt_status_t)qvtl_conf_port_cleanup(port); });
    if (st != QVT_STATUS_OK)
        return st;
    // The flash is cleared through one function of the port, an FC or FCoE one if there is any,
    // else an Ethernet one. A port without functions gives QVT_STATUS_FAILED after its stored
    // settings are already erased.
    qvtl_t *first = qvtl_port_get_first_ioc(port);
    return first ? qvtl_flash_clr_cfg(first) : QVT_STATUS_FAILED;
}

static qvt_status_t bbcr_check(qvtl_t *qvtl)
{
    if (!qvtl)
        return QVT_STATUS_NO_PORT_INSTANCE;
    // Stricter than is_fc_side: an FCoE function is refused as well.
    return qvtl->ioc_type == QVT_IOC_TYPE_FC ? QVT_STATUS_OK : QVT_STATUS_BBCR_FC_ONLY;
}

qvt_status_t qvtl_port_bbcr_enable(qvtl_t *qvtl, uint8_t bb_scn)
{
    qvt_status_t st = bbcr_check(qvtl);
    if (st != QVT_STATUS_OK)
        return st;
    qvtl_cmd<qvt_ioctl_bbcr_enable_t> c;
    // The value is passed on without a range check, and this call makes no entry in the
    // configuration store.
    c.rec.bb_scn = bb_scn;
    return qvtl_send_for_ioc(qvtl, QVT_IOCMD_PORT_BBCR_ENABLE, c);
}

qvt_status_t qvtl_port_bbcr_disable(qvtl_t *qvtl)
{
    qvt_status_t st = bbcr_check(qvtl);
    return st != QVT_STATUS_OK ? st : qvtl_send_header(qvtl, QVT_IOCMD_PORT_BBCR_DISABLE);
}

qvt_status_t qvtl_port_bbcr_get_attr(qvtl_t *qvtl, qvt_bbcr_attr_t *attr)
{
    // The function check comes before the check of attr, so a non-FC handle with a null attr gives
    // QVT_STATUS_BBCR_FC_ONLY, not QVT_STATUS_EINVAL.
    qvt_status_t st = bbcr_check(qvtl);
    if (st != QVT_STATUS_OK)
        return st;
    if (!attr)
        return QVT_STATUS_EINVAL;
    return qvtl_query_attr<qvt_ioctl_bbcr_attr_t>(qvtl, QVT_IOCMD_PORT_BBCR_GET_ATTR, attr);
}

// The port number is ignored; the command is sent for the function behind the handle. Disabling
// works the same way.
qvt_status_t qvtl_port_nwpart_enable(qvtl_t *qvtl, int)
{
    if (!qvtl)
        return QVT_STATUS_EINVAL;
    qvtl_cmd<qvt_ioctl_nwpar_t> c;
    return qvtl_send_for_ioc(qvtl, QVT_IOCMD_PORT_NWPART_ENABLE, c);
}

qvt_status_t qvtl_port_nwpart_disable(qvtl_t *qvtl, int)
{
    if (!qvtl)
        return QVT_STATUS_EINVAL;
    qvtl_cmd<qvt_ioctl_nwpar_t> c;
    return qvtl_send_for_ioc(qvtl, QVT_IOCMD_PORT_NWPART_DISABLE, c);
}

qvt_status_t qvtl_port_get_fec_state(qvtl_t *qvtl, qvt_fec_state_t *fec_state)
{
    if (!qvtl || !fec_state)
        return QVT_STATUS_EINVAL;
    qvt_mode_t mode = QVT_MODE_HBA;
    // The active mode counts here, not the configured one, so a mode change that is still pending
    // does not affect the answer.
    qvt_status_t st = qvtl_port_mode_get(qvtl, QVT_TRUE, &mode);
    if (st != QVT_STATUS_OK)
        return st;
    if (mode != QVT_MODE_HBA)
        return QVT_STATUS_CMD_NOTSUPP;
    qvt_ioc_attr_t attr;
    st = qvtl_ioc_get_attr(qvtl, &attr);
    if (st != QVT_STATUS_OK)
        return st;
    // Both conditions must hold: the card is not a mezzanine one and its device id lies in group
    // B. A mezzanine card is refused even with a matching id.
    if (attr.adapter_attr.is_mezz || !qvt_devid_in_group_b(attr.pci_attr.device_id))
        return QVT_STATUS_FEATURE_NOT_SUPPORTED;
    qvt_port_attr_t pa;
    st = qvtl_port_get_attr(qvtl, &pa);
    if (st != QVT_STATUS_OK)
        return st;
    // Loop topology is judged by the configured value. *fec_state is written only after this last
    // test, so each refusal leaves it alone.
    if (pa.pport_cfg.topology == QVT_PORT_TOPOLOGY_LOOP)
        return QVT_STATUS_TOPOLOGY_LOOP;
    *fec_state = (qvt_fec_state_t)pa.fec_state;
    return QVT_STATUS_OK;
}
