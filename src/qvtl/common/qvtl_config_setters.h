#ifndef QVTL_CONFIG_SETTERS_H
#define QVTL_CONFIG_SETTERS_H

// One setter per persistent setting: each changes one slot of the
// configuration store inside its caller's transaction (qvtl_config_load ..
// qvtl_config_sync), after the driver accepted the same change. A setter
// decides the slot's value, the slot's flag bit (cleared for the setting's
// default, so defaults are not written) and the key's global mark (cleared
// when one slot gets a value different from the one it holds). The slot is
// the one holding the handle's port WWN; without one nothing changes (the
// setters with a status then return QVT_STATUS_CNFG_FAILED).
// qvtl_config_ioc_name and qvtl_config_iocfc_intr live with the store.

#include <cstdint>

#include "qvt_debugfs_records.h"
#include "qvt_defs.h"
#include "qvt_status.h"
#include "qvtl_config.h"
#include "qvtl_types.h"

// Adapter slots, by adapter id; no adapter or no slot changes nothing.
void qvtl_config_ad_name(int ad_idx, const char *name);
void qvtl_config_ad_trunk(int ad_idx, qvt_boolean_t mode);

// IOC slots.
void qvtl_config_log_level(qvtl_t *qvtl, int level);
void qvtl_config_pbind(qvtl_t *qvtl, qvt_boolean_t mode);
void qvtl_config_qos(qvtl_t *qvtl, qvt_boolean_t mode);
void qvtl_config_ratelim(qvtl_t *qvtl, qvt_boolean_t mode);
void qvtl_config_defspeed(qvtl_t *qvtl, qvt_port_speed_t speed);
void qvtl_config_vf_mode(qvtl_t *qvtl, uint16_t vf_id, qvt_boolean_t mode);
void qvtl_config_vf_list(qvtl_t *qvtl, uint16_t vf_id, qvt_boolean_t mode);
void qvtl_config_topology(qvtl_t *qvtl, qvt_port_topology_t topology);
void qvtl_config_speed(qvtl_t *qvtl, qvt_port_speed_t speed);
void qvtl_config_alpa(qvtl_t *qvtl, uint8_t alpa, qvt_boolean_t mode);
void qvtl_config_maxfrsz(qvtl_t *qvtl, uint16_t size);
void qvtl_config_enable(qvtl_t *qvtl, qvt_boolean_t enable);
void qvtl_config_ipfc_enable(qvtl_t *qvtl, qvt_boolean_t enable);
void qvtl_config_trunk(qvtl_t *qvtl, uint32_t bitmap, qvt_boolean_t mode);
void qvtl_config_fcpim(qvtl_t *qvtl, uint16_t pathtov);
void qvtl_config_qdepth(qvtl_t *qvtl, uint16_t qdepth);
void qvtl_config_auth_policy(qvtl_t *qvtl, qvt_boolean_t mode);
void qvtl_config_auth_algo(qvtl_t *qvtl, uint32_t algo);
void qvtl_config_auth_group(qvtl_t *qvtl, uint32_t group);
void qvtl_config_auth_secretsource(qvtl_t *qvtl, uint32_t source);
void qvtl_config_auth_secretstring(qvtl_t *qvtl, const uint32_t *codes, int count);

// Target-reset list: adds (disable TRUE) or removes one pair. Returns 0, or
// QVT_STATUS_CNFG_FAILED without a slot or when the 16 entries are taken.
qvt_status_t qvtl_config_trs_update(qvtl_t *qvtl, uint16_t vf_id, wwn_t lpwwn, wwn_t rpwwn,
                                    qvt_boolean_t disable);
qvt_status_t qvtl_config_trs_clear(qvtl_t *qvtl);

// Virtual ports: one whole transaction. Returns the load's status when it
// fails, else the rewrite's (QVT_STATUS_CNFG_FAILED when the file could not be
// rewritten, or when the name cannot be stored: control characters, '"', ';'
// or ',').
qvt_status_t qvtl_config_vport(qvtl_t *qvtl, uint16_t vf_id, const qvt_lport_cfg_t *cfg,
                               qvt_boolean_t del);
void qvtl_config_vport_add(qvtl_t *qvtl, uint16_t vf_id, const qvt_lport_cfg_t *cfg);
void qvtl_config_vport_del(qvtl_t *qvtl, wwn_t vpwwn);

#endif  // QVTL_CONFIG_SETTERS_H
