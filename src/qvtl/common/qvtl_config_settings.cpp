// The per-setting changes of the configuration store (the IOC name and
// interrupt moderation setters are in qvtl_config_setters.cpp).
#include "qvtl_config_setters.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "qvtl_adapter.h"
#include "qvtl_config_store.h"
#include "qvtl_discovery.h"
#include "qvtl_context.h"

namespace {

// The common shape of an IOC setter: clear the key's global mark when the
// slot's value changes, set or clear the slot's bit, store the value.
template <class T>
void set_slot(qvtl_t *qvtl, int type, T qvtl_ioc_config_t::*field, T value, bool bit_on,
              bool global)
{
    // The field is passed as a pointer to member, so one body serves settings of different types.
    // Callers choose bit_on themselves, since each setting has its own default. A null or unknown
    // handle finds no slot and changes nothing.
    qvtl_ioc_config_t *s = qvtl_config_slot_by_wwn(qvtl);
    if (!s)
        return;
    // Must run before the store below: it compares the new value with the one the slot still
    // holds. After the assignment the two would be equal and the global mark would never be
    // cleared.
    if (global)
        qvtl_config_mark_clear_if(type, s->*field != value);
    qvtl_config_flag_set(s->flags, type, bit_on);
    s->*field = value;
}

// Reduces any non-zero value to QVT_TRUE, so that two spellings of true do not look like a change
// to set_slot.
qvt_boolean_t boolean(qvt_boolean_t v)
{
    return v ? QVT_TRUE : QVT_FALSE;
}

// Goes from adapter index to serial to slot. A serial that is not in the store looks up as -1,
// which qvtl_config_ad_slot turns into null.
qvtl_ad_config_t *ad_slot(int ad_idx)
{
    qvtl_adapter_t *ad = qvtl_adapter_get_by_idx(ad_idx);
    if (!ad)
        return nullptr;
    // Room for the 11 characters the store accepts as an adapter id, plus the terminator.
    char serial[12];
    qvtl_adapter_get_serial_num(ad, serial);
    return qvtl_config_ad_slot(qvtl_config_ad_lookup(serial));
}

}  // namespace

void qvtl_config_ad_name(int ad_idx, const char *name)
{
    qvtl_ad_config_t *s = ad_slot(ad_idx);
    if (!s || !name || !qvtl_config_text_is_safe(name))
        return;
    snprintf(s->name, sizeof s->name, "%s", name);
    // An empty name is how a name is removed: the text becomes empty and the bit goes off.
    qvtl_config_flag_set(s->flags, QVTL_CFG_AD_NAME, name[0] != '\0');
}

void qvtl_config_ad_trunk(int ad_idx, qvt_boolean_t mode)
{
    qvtl_ad_config_t *s = ad_slot(ad_idx);
    if (!s)
        return;
    s->ad_trunk = boolean(mode);
    qvtl_config_flag_set(s->flags, QVTL_CFG_AD_TRUNK, mode != QVT_FALSE);
}

// Level 0, written as "None", is the default and clears the bit.
void qvtl_config_log_level(qvtl_t *qvtl, int level)
{
    set_slot(qvtl, QVTL_CFG_LOG_LEVEL, &qvtl_ioc_config_t::log, level, level != 0, true);
}

void qvtl_config_pbind(qvtl_t *qvtl, qvt_boolean_t mode)
{
    set_slot(qvtl, QVTL_CFG_PBIND, &qvtl_ioc_config_t::binding, boolean(mode), mode != QVT_FALSE,
             true);
}

void qvtl_config_qos(qvtl_t *qvtl, qvt_boolean_t mode)
{
    set_slot(qvtl, QVTL_CFG_QOS, &qvtl_ioc_config_t::qos, boolean(mode), mode != QVT_FALSE, true);
}

void qvtl_config_ratelim(qvtl_t *qvtl, qvt_boolean_t mode)
{
    set_slot(qvtl, QVTL_CFG_RATELIM, &qvtl_ioc_config_t::ratelim, boolean(mode), mode != QVT_FALSE,
             true);
}

// Automatic (15) is kept as 0; 1 Gbit/s is the default and not written.
void qvtl_config_defspeed(qvtl_t *qvtl, qvt_port_speed_t speed)
{
    // Only the stored value is mapped; the bit test below looks at the original speed. Automatic
    // is therefore stored as QVT_PORT_SPEED_UNKNOWN with its bit on, and 1 Gbit/s alone clears the
    // bit.
    qvt_port_speed_t v = speed == QVT_PORT_SPEED_AUTO ? QVT_PORT_SPEED_UNKNOWN : speed;
    set_slot(qvtl, QVTL_CFG_RATELIM_DEFSPEED, &qvtl_ioc_config_t::defspeed, v,
             speed != QVT_PORT_SPEED_1GBPS, true);
}

// Updates two keys with separate defaults, FALSE for the mode and 1 for the id. Disabling with id
// 5 clears the mode's bit but leaves the id's bit set, so the id is still recorded.
void qvtl_config_vf_mode(qvtl_t *qvtl, uint16_t vf_id, qvt_boolean_t mode)
{
    set_slot(qvtl, QVTL_CFG_VF_ENABLE, &qvtl_ioc_config_t::vf_enable, boolean(mode),
             mode != QVT_FALSE, true);
    set_slot(qvtl, QVTL_CFG_VF_DEFAULT, &qvtl_ioc_config_t::vf_default_id, vf_id, vf_id != 1, true);
}

// The list holds 16 ids; ids 16-31 (taken mod 32) change no bit of it.
void qvtl_config_vf_list(qvtl_t *qvtl, uint16_t vf_id, qvt_boolean_t mode)
{
    qvtl_ioc_config_t *s = qvtl_config_slot_by_wwn(qvtl);
    if (!s)
        return;
    // Id 3 gives the bit 0x0008; with a list of 0x0002 the result is 0x000A. The modulo keeps the
    // shift below 32, where it is defined, so id 33 lands on bit 1.
    uint32_t bit = 1u << (vf_id % 32);
    bool now = (s->vf_list & bit) != 0;
    // Compares membership before the list is edited: adding an id already listed, or removing one
    // that is not, leaves the global mark alone.
    qvtl_config_mark_clear_if(QVTL_CFG_VF_LIST, now != (mode != QVT_FALSE));
    uint32_t list = s->vf_list;
    list = mode ? (list | bit) : (list & ~bit);
    s->vf_list = (uint16_t)list;
    qvtl_config_flag_set(s->flags, QVTL_CFG_VF_LIST, s->vf_list != 0);
}

void qvtl_config_topology(qvtl_t *qvtl, qvt_port_topology_t topology)
{
    set_slot(qvtl, QVTL_CFG_PORT_TOPOLOGY, &qvtl_ioc_config_t::topology, topology,
             topology != QVT_PORT_TOPOLOGY_NONE, true);
}

// Automatic (15) is kept as 0, which is the default and not written.
void qvtl_config_speed(qvtl_t *qvtl, qvt_port_speed_t speed)
{
    // Here the bit test uses the mapped value, unlike qvtl_config_defspeed, so automatic and
    // unknown both clear the bit.
    qvt_port_speed_t v = speed == QVT_PORT_SPEED_AUTO ? QVT_PORT_SPEED_UNKNOWN : speed;
    set_slot(qvtl, QVTL_CFG_PORT_SPEED, &qvtl_ioc_config_t::speed, v, v != QVT_PORT_SPEED_UNKNOWN,
             true);
}

// No global mark is touched for this key. The address is stored even when mode is FALSE; the bit
// alone tells whether it applies.
void qvtl_config_alpa(qvtl_t *qvtl, uint8_t alpa, qvt_boolean_t mode)
{
    set_slot(qvtl, QVTL_CFG_PORT_HARDALPA, &qvtl_ioc_config_t::alpa, alpa, mode != QVT_FALSE,
             false);
}

// 2112 is the default frame size, so that value clears the bit.
void qvtl_config_maxfrsz(qvtl_t *qvtl, uint16_t size)
{
    set_slot(qvtl, QVTL_CFG_PORT_MAXFRSIZE, &qvtl_ioc_config_t::maxfrsz, size, size != 2112, true);
}

// The polarity is reversed: enabled is the default, so the bit is set when the port is disabled.
// qvtl_config_ipfc_enable works the same way.
void qvtl_config_enable(qvtl_t *qvtl, qvt_boolean_t enable)
{
    set_slot(qvtl, QVTL_CFG_PORT_ENABLE, &qvtl_ioc_config_t::enable, boolean(enable),
             enable == QVT_FALSE, true);
}

void qvtl_config_ipfc_enable(qvtl_t *qvtl, qvt_boolean_t enable)
{
    set_slot(qvtl, QVTL_CFG_IPFC_ENABLE, &qvtl_ioc_config_t::ipfc_enable, boolean(enable),
             enable == QVT_FALSE, true);
}

// The bitmap is stored whatever the mode; turning trunking off only clears the bit.
void qvtl_config_trunk(qvtl_t *qvtl, uint32_t bitmap, qvt_boolean_t mode)
{
    set_slot(qvtl, QVTL_CFG_PORT_TRUNK, &qvtl_ioc_config_t::trunking, bitmap, mode != QVT_FALSE,
             true);
}

void qvtl_config_fcpim(qvtl_t *qvtl, uint16_t pathtov)
{
    set_slot(qvtl, QVTL_CFG_PATHTOV, &qvtl_ioc_config_t::pathtov, pathtov, pathtov != 0, true);
}

void qvtl_config_qdepth(qvtl_t *qvtl, uint16_t qdepth)
{
    set_slot(qvtl, QVTL_CFG_QDEPTH, &qvtl_ioc_config_t::qdepth, qdepth, qdepth != 0, true);
}

void qvtl_config_auth_policy(qvtl_t *qvtl, qvt_boolean_t mode)
{
    set_slot(qvtl, QVTL_CFG_AUTH_POLICY, &qvtl_ioc_config_t::authpolicy, boolean(mode),
             mode != QVT_FALSE, true);
}

void qvtl_config_auth_algo(qvtl_t *qvtl, uint32_t algo)
{
    set_slot(qvtl, QVTL_CFG_AUTH_ALGO, &qvtl_ioc_config_t::authalgo, algo, algo != 0, true);
}

// The default is 1 and not 0, so group 0 counts as a setting and sets the bit.
void qvtl_config_auth_group(qvtl_t *qvtl, uint32_t group)
{
    set_slot(qvtl, QVTL_CFG_AUTH_GROUP, &qvtl_ioc_config_t::authgroup, group, group != 1, true);
}

// Source 1, written as "LOCAL", is the default.
void qvtl_config_auth_secretsource(qvtl_t *qvtl, uint32_t source)
{
    set_slot(qvtl, QVTL_CFG_AUTH_SECRETSOURCE, &qvtl_ioc_config_t::authssource, source, source != 1,
             true);
}

// The codes as decimal numbers joined by ",", at most 511 characters; a code
// that would not fit whole is left out with those after it.
void qvtl_config_auth_secretstring(qvtl_t *qvtl, const uint32_t *codes, int count)
{
    // Builds the complete text first, then compares, then stores. A null array or a count of zero
    // gives empty text, which clears the bit.
    qvtl_ioc_config_t *s = qvtl_config_slot_by_wwn(qvtl);
    if (!s)
        return;
    std::string text;
    for (int i = 0; codes && i < count; i++) {
        // The comma belongs to the piece, so the length test covers it and the text cannot end in
        // a separator. Codes 10 and 200 give "10,200".
        std::string piece = (i ? "," : "") + std::to_string(codes[i]);
        if (text.size() + piece.size() > sizeof s->authsstring - 1)
            break;
        text += piece;
    }
    // Needs the old string, so it has to come before the snprintf that overwrites it.
    qvtl_config_mark_clear_if(QVTL_CFG_AUTH_ENCRYPT, text != s->authsstring);
    qvtl_config_flag_set(s->flags, QVTL_CFG_AUTH_ENCRYPT, !text.empty());
    snprintf(s->authsstring, sizeof s->authsstring, "%s", text.c_str());
}

qvt_status_t qvtl_config_trs_update(qvtl_t *qvtl, uint16_t, wwn_t lpwwn, wwn_t rpwwn,
                                    qvt_boolean_t disable)
{
    qvtl_ioc_config_t *s = qvtl_config_slot_by_wwn(qvtl);
    if (!s)
        return QVT_STATUS_CNFG_FAILED;
    // Limits the stored count to the array size, so the loops and the memmove below stay inside
    // trs_list whatever the slot holds.
    int n = s->trs_count > QVTL_CFG_MAX_TRS ? QVTL_CFG_MAX_TRS : s->trs_count;
    int at = -1;
    for (int i = 0; i < n && at < 0; i++)
        if (s->trs_list[i].lpwwn == lpwwn && s->trs_list[i].rpwwn == rpwwn)
            at = i;
    if (disable) {
        // The pair is already listed: success with nothing changed, so entries are not duplicated.
        // Removing an absent pair succeeds in the same way.
        if (at >= 0)
            return QVT_STATUS_OK;
        if (n >= QVTL_CFG_MAX_TRS)
            return QVT_STATUS_CNFG_FAILED;  // the list is full: the pair cannot be kept
        s->trs_list[n] = {lpwwn, rpwwn};
        s->trs_count = (uint16_t)(n + 1);
    } else {
        if (at < 0)
            return QVT_STATUS_OK;
        // Closes the gap and keeps the order. With n = 4 and at = 1 two entries move down; when
        // the last entry is removed the size is 0 and nothing moves.
        memmove(&s->trs_list[at], &s->trs_list[at + 1],
                (size_t)(n - at - 1) * sizeof s->trs_list[0]);
        // The freed last place is zeroed so that no stale pair remains behind the count.
        s->trs_list[n - 1] = {0, 0};
        s->trs_count = (uint16_t)(n - 1);
    }
    // Reached only when the list really changed; the early returns above leave the bit as it was.
    qvtl_config_flag_set(s->flags, QVTL_CFG_TRS, true);
    return QVT_STATUS_OK;
}

qvt_status_t qvtl_config_trs_clear(qvtl_t *qvtl)
{
    qvtl_ioc_config_t *s = qvtl_config_slot_by_wwn(qvtl);
    if (!s)
        return QVT_STATUS_CNFG_FAILED;
    qvtl_config_flag_set(s->flags, QVTL_CFG_TRS, false);
    return QVT_STATUS_OK;
}

namespace {

// Joins the words of bits 0 to 2 and ignores higher ones: 5 gives "IM + IP", 0 gives empty text.
std::string roles_text(uint32_t roles)
{
    static const char *const words[] = {"IM", "TM", "IP"};
    std::string text;
    for (int bit = 0; bit < 3; bit++)
        if (roles & (1u << bit)) {
            if (!text.empty())
                text += " + ";
            text += words[bit];
        }
    return text;
}

// A comma is refused on top of the usual characters because it separates the fields of a
// virtual-port value; one inside the name would shift the role and VF id.
bool vport_name_is_safe(const char *name)
{
    return qvtl_config_text_is_safe(name) && !strchr(name, ',');
}

}  // namespace

// Writes the port as the text of a configuration line and hands it to qvtl_config_set_vportdata,
// so ports added here and ports read from the file are stored by the same code. A port WWN already
// listed is updated.
void qvtl_config_vport_add(qvtl_t *qvtl, uint16_t vf_id, const qvt_lport_cfg_t *cfg)
{
    int slot = qvtl ? qvtl_config_ioc_lookup(qvtl->pwwn) : -1;
    if (slot < 0 || !cfg)
        return;
    // One byte longer than the source, so the name is terminated even when sym_name fills its
    // whole array.
    char name[sizeof cfg->sym_name + 1];
    memcpy(name, cfg->sym_name, sizeof cfg->sym_name);
    name[sizeof cfg->sym_name] = '\0';
    if (!vport_name_is_safe(name))
        return;
    char pwwn[32], nwwn[32];
    qvtl_wwn_to_text(cfg->pwwn, pwwn);
    qvtl_wwn_to_text(cfg->nwwn, nwwn);
    // The order has to match the piece numbers in qvtl_config_set_vportdata, 0 for the port WWN to
    // 4 for the VF id. The quotes round the name are trimmed off again there.
    std::string value = std::string(pwwn) + "," + nwwn + ",\"" + name + "\"," +
                        roles_text(cfg->roles) + "," + std::to_string(vf_id);
    qvtl_config_set_vportdata(slot, value.c_str());
}

void qvtl_config_vport_del(qvtl_t *qvtl, wwn_t vpwwn)
{
    qvtl_ioc_config_t *s = qvtl_config_slot_by_wwn(qvtl);
    if (!s)
        return;
    char text[32];
    qvtl_wwn_to_text(vpwwn, text);
    std::lock_guard<std::mutex> guard(qvtl_ctx().config.vportmutex);
    // link is the address of the pointer that leads to the current entry, so the head is unlinked
    // like any other. Returning straight after the free keeps the loop from stepping through freed
    // memory.
    for (qvtl_vf_config_t **link = &s->vport; *link; link = &(*link)->next) {
        if (strcmp((*link)->pwwn, text) == 0) {
            qvtl_vf_config_t *gone = *link;
            *link = gone->next;
            free(gone);
            s->vpcount--;
            return;
        }
    }
}

// Checks the name before the transaction starts, because qvtl_config_vport_add returns nothing and
// would drop a bad name silently. A deletion needs only the port WWN and skips the check. A handle
// without a slot changes nothing and does not alter the status returned.
qvt_status_t qvtl_config_vport(qvtl_t *qvtl, uint16_t vf_id, const qvt_lport_cfg_t *cfg,
                               qvt_boolean_t del)
{
    if (!cfg)
        return QVT_STATUS_EINVAL;
    if (!del) {
        char name[sizeof cfg->sym_name + 1];
        memcpy(name, cfg->sym_name, sizeof cfg->sym_name);
        name[sizeof cfg->sym_name] = '\0';
        if (!vport_name_is_safe(name))
            return QVT_STATUS_CNFG_FAILED;
    }
    return qvtl_config_persist([&] {
        if (del)
            qvtl_config_vport_del(qvtl, cfg->pwwn);
        else
            qvtl_config_vport_add(qvtl, vf_id, cfg);
    });
}
