#ifndef QVTL_CONFIG_H
#define QVTL_CONFIG_H

// The configuration store: the process-wide image of /etc/qvt.conf with the
// persistent settings of every adapter and IOC. A change is one transaction:
// qvtl_config_load (takes the file lock and the process's transaction mutex,
// reads the file), changes to the store, qvtl_config_sync (rewrites the file
// through a temporary file and releases both) or qvtl_config_unload.

#include <cstdint>
#include <cstdio>
#include <string>

#include "qvt_defs.h"
#include "qvt_status.h"
#include "qvtl_discovery.h"
#include "qvtl_types.h"

#define QVTL_CFG_MAX_ADAPTERS 128
#define QVTL_CFG_MAX_IOCS 128
#define QVTL_CFG_MAX_TRS 16

// Flag bits, word 0 (adapter slots use bits 0-3).
enum {
    QVTL_CFG_AD_ID = 0,
    QVTL_CFG_AD_NAME = 1,
    QVTL_CFG_AD_POWER = 2,
    QVTL_CFG_AD_TRUNK = 3,
    QVTL_CFG_PORT_WWN = 4,
    QVTL_CFG_PORT_MAC = 5,
    QVTL_CFG_PORT_NAME = 6,
    QVTL_CFG_ETH_NAME = 7,
    QVTL_CFG_PORT_MTU = 8,
    QVTL_CFG_PORT_SPEED = 9,
    QVTL_CFG_PORT_TOPOLOGY = 10,
    QVTL_CFG_PORT_HARDALPA = 11,
    QVTL_CFG_PORT_MAXFRSIZE = 12,
    QVTL_CFG_PORT_TRUNK = 13,
    QVTL_CFG_PORT_ENABLE = 14,
    QVTL_CFG_IPFC_ENABLE = 15,
    QVTL_CFG_LOG_LEVEL = 16,
    QVTL_CFG_VF_ENABLE = 17,
    QVTL_CFG_VF_DEFAULT = 18,
    QVTL_CFG_VF_LIST = 19,
    QVTL_CFG_VPORT = 20,
    QVTL_CFG_AUTH_POLICY = 21,
    QVTL_CFG_AUTH_ALGO = 22,
    QVTL_CFG_AUTH_GROUP = 23,
    QVTL_CFG_AUTH_SECRETSOURCE = 24,
    QVTL_CFG_AUTH_ENCRYPT = 25,
    QVTL_CFG_PATHTOV = 27,
    QVTL_CFG_QDEPTH = 28,
    QVTL_CFG_QOS = 29,
    QVTL_CFG_RATELIM = 30,
    QVTL_CFG_RATELIM_DEFSPEED = 31,
    // Word 1, as type codes 32 + bit.
    QVTL_CFG_COALESCE = 32,
    QVTL_CFG_DELAY = 33,
    QVTL_CFG_LATENCY = 34,
    QVTL_CFG_PBIND = 35,
    QVTL_CFG_TRS = 36,
};

typedef struct qvtl_ad_config_s {
    uint32_t flags[4];
    char id[12];  // serial number
    char name[128];
    qvt_boolean_t ad_trunk;
} qvtl_ad_config_t;

typedef struct qvt_trs_list_s {
    wwn_t lpwwn;
    wwn_t rpwwn;
} qvt_trs_list_t;

typedef struct qvt_lport_symname_s {
    char symname[128];
} qvt_lport_symname_t;

typedef struct qvtl_vf_config_s {
    int vidx;
    char pwwn[32];
    char nwwn[32];
    char role[16];
    qvt_lport_symname_t name;
    uint16_t vf_id;
    struct qvtl_vf_config_s *next;
} qvtl_vf_config_t;

typedef struct qvtl_ioc_config_s {
    uint32_t flags[4];
    char pwwn[32];
    char name[128];
    char mac[32];
    char ethname[128];
    qvt_port_speed_t speed;
    qvt_port_topology_t topology;
    uint8_t alpa;
    uint16_t maxfrsz;
    uint32_t trunking;
    qvt_boolean_t enable;
    qvt_boolean_t ipfc_enable;
    int log;
    qvt_boolean_t vf_enable;
    uint16_t vf_default_id;
    uint16_t vf_list;
    qvtl_vf_config_t *vport;
    int vpcount;
    qvt_boolean_t authpolicy;
    uint32_t authalgo;     // qvt_auth_algo_t, 0 when unset
    uint32_t authgroup;    // qvt_auth_group_t
    uint32_t authssource;  // secret source: 1 LOCAL, 2 RADIUS, 3 TACACS
    char authsstring[512];
    uint16_t pathtov;
    uint16_t qdepth;
    qvt_boolean_t binding;
    qvt_boolean_t qos;
    qvt_boolean_t ratelim;
    qvt_port_speed_t defspeed;
    qvt_boolean_t coalesce;
    uint16_t delay;
    uint16_t latency;
    int mtu;
    uint16_t trs_count;
    qvt_trs_list_t trs_list[QVTL_CFG_MAX_TRS];
} qvtl_ioc_config_t;

// Transaction. Load returns QVT_STATUS_OK with the lock held;
// QVT_STATUS_FAILED at once when this thread already holds the transaction;
// QVT_STATUS_EFOPEN when the file cannot be opened or stays locked by another
// process through 60 attempts a second apart. Other threads of the process
// wait until the transaction that is open is synced or unloaded.
qvt_status_t qvtl_config_load(const char *path);
// Rewrites the file from the store through a temporary file (0600, flushed,
// renamed over the path) and ends the transaction; a store whose text equals
// the file's leaves the file untouched. QVT_STATUS_OK, or
// QVT_STATUS_CNFG_FAILED when the file could not be rewritten (the old file
// stays whole). The transaction ends either way.
qvt_status_t qvtl_config_sync(const char *path);
// Ends the transaction without writing.
void qvtl_config_unload(void);
// How many times this process has rewritten the file.
unsigned long qvtl_config_rewrite_count(void);

// Loads the store, runs `change` and syncs: the persistent half of a setting
// the driver has accepted. Returns the load's status when it fails,
// QVT_STATUS_CNFG_FAILED when the rewrite fails, else QVT_STATUS_OK.
template <class Change>
qvt_status_t qvtl_config_persist(Change change);

// Loads the store, runs `erase` (which returns a status) and syncs, whatever
// the erase gave. Returns the load's status when it fails, else the erase's
// when it fails, else the sync's.
template <class Erase>
qvt_status_t qvtl_config_erase(Erase erase);

// Parser, exposed for tests and the tools.
void qvtl_config_parse(const char *line);
void qvtl_config_set_data(int type, int slot, const char *value);
void qvtl_config_set_vportdata(int slot, const char *value);
// The whole file text the store writes.
std::string qvtl_config_render(void);
// Clears the store (slots, marks, kept lines) without touching the lock.
void qvtl_config_reset(void);

// Store queries and maintenance.
int qvtl_config_ad_lookup(const char *serial);
void qvtl_config_ad_add(const char *serial);
int qvtl_config_ad_get_num(void);
int qvtl_config_ioc_lookup(wwn_t pwwn);
int qvtl_config_ethioc_lookup(mac_t mac);
void qvtl_config_ioc_add(wwn_t pwwn);
void qvtl_config_ethioc_add(mac_t mac);
void qvtl_config_ioc_pwwn(uint16_t slot, wwn_t pwwn);
void qvtl_config_ethioc_mac(uint16_t slot, mac_t mac);
int qvtl_config_ioc_get_num(void);
wwn_t qvtl_wwn_convert(const char *text);
int qvtl_conf_ad_cleanup(qvtl_adapter_t *adapter);
int qvtl_conf_port_cleanup(qvtl_port_t *port);
qvt_boolean_t qvtl_config_get_ad_name_exists(int ad_idx, const char *name, const char *serial);
qvt_boolean_t qvtl_config_get_port_name_exists(int ad_idx, const char *name, int port_idx);

// Direct access to the slots (between load and sync).
qvtl_ad_config_t *qvtl_config_ad_slot(int index);
qvtl_ioc_config_t *qvtl_config_ioc_slot(int index);
uint32_t *qvtl_config_all_marks(void);

// Text helpers.
void qvtl_config_filter_space(const char *in, char *out, size_t out_len);
// The trimmed text between the first `start` character (or the line start
// when `start` is not '-') and the first `end` character after it.
void qvtl_config_get_key(char start, char end, const char *in, char *key, size_t key_len);
// The trimmed text after the first `sep` character ("" when there is none).
void qvtl_config_get_data(char sep, const char *in, char *out, size_t out_len);
int qvtl_config_get_num(const char *text);
uint8_t qvtl_config_hex(const char *text);
int qvtl_bmptolist(uint32_t map, int *list, int max);
void qvtl_get_hostname(char *out);  // at most 65 bytes
// Whether `text` may be written into the store as a name: no control
// characters, no '"' and no ';'.
bool qvtl_config_text_is_safe(const char *text);
void qvtl_wwn_to_text(wwn_t wwn, char out[32]);
void qvtl_mac_to_text(mac_t mac, char out[32]);

// Setters (inside a transaction).
void qvtl_config_ioc_name(qvtl_t *qvtl, const char *name);
void qvtl_config_iocfc_intr(qvtl_t *qvtl, qvt_boolean_t coalesce, uint16_t delay, uint16_t latency);

// Slot helpers for setters: the slot of the handle's port WWN (FC/FCoE) or
// MAC (Ethernet), or NULL. A global mark is cleared when `differs`.
qvtl_ioc_config_t *qvtl_config_slot_by_wwn(const qvtl_t *qvtl);
qvtl_ioc_config_t *qvtl_config_slot_by_mac(const qvtl_t *qvtl);
void qvtl_config_mark_clear_if(int type, bool differs);
// Sets or clears the bit of type code `type` (0-127) in the four flag words.
void qvtl_config_flag_set(uint32_t *flags, int type, bool on);

template <class Change>
qvt_status_t qvtl_config_persist(Change change)
{
    const char *path = qvtl_get_cfg_path();
    qvt_status_t st = qvtl_config_load(path);
    if (st != QVT_STATUS_OK)
        return st;
    change();
    return qvtl_config_sync(path);
}

template <class Erase>
qvt_status_t qvtl_config_erase(Erase erase)
{
    const char *path = qvtl_get_cfg_path();
    qvt_status_t st = qvtl_config_load(path);
    if (st != QVT_STATUS_OK)
        return st;
    qvt_status_t erased = erase();
    st = qvtl_config_sync(path);
    return erased != QVT_STATUS_OK ? erased : st;
}

#endif  // QVTL_CONFIG_H
