// Reading /etc/qvt.conf lines into the configuration store.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "qvtl_config_keys.h"
#include "qvtl_config_store.h"
#include "qvtl_context.h"

namespace {

// Driver-wide keys accepted on global lines; kept as read.
const char *const kDriverKeys[] = {
    "msix-disable",
    "num-rports",
    "num-ios",
    "num-tms",
    "num-fcxps",
    "num-ufbufs",
    "reqq-size",
    "rspq-size",
    "num-sgpgs",
    "ioc-auto-recover",
    "ipfc-disable",
    "rport-del-timeout",
    "dma-relaxed-ordering",
    "pcie-max-read-reqsz",
};

// Splits a key such as adapter-AB12-name at its first two dashes: d1 is 7, d2 is 12, and the four
// characters between them are the serial. The word after it picks the field. The slot is claimed
// and its id set before that word is looked at, so an unknown word still leaves the adapter
// registered.
void parse_adapter_line(const std::string &key, const std::string &value)
{
    size_t d1 = key.find('-');
    // With no dash at all d1 + 1 wraps to 0 and the search is harmless; the test below then drops
    // the key.
    size_t d2 = key.find('-', d1 + 1);
    if (d1 == std::string::npos || d2 == std::string::npos)
        return;
    std::string serial = qvtl_config_trim(key.substr(d1 + 1, d2 - d1 - 1));
    // A longer serial drops the whole line instead of being cut, because a cut id would not match
    // the adapter's serial in qvtl_config_ad_lookup.
    if (serial.size() > 11)
        return;
    int i = qvtl_config_ad_lookup(serial.c_str());
    if (i < 0) {
        // A serial not seen before takes the first slot whose id bit is clear; with every slot in
        // use the line is dropped.
        for (int k = 0; k < QVTL_CFG_MAX_ADAPTERS && i < 0; k++)
            if (!qvtl_config_flag(qvtl_ctx().config.ad[k].flags, QVTL_CFG_AD_ID))
                i = k;
        if (i < 0)
            return;
    }
    qvtl_ad_config_t &slot = qvtl_ctx().config.ad[i];
    snprintf(slot.id, sizeof slot.id, "%s", serial.c_str());
    qvtl_config_flag_set(slot.flags, QVTL_CFG_AD_ID, true);
    std::string rest = key.substr(d1 + 1);
    if (rest.find("name") != std::string::npos) {
        snprintf(slot.name, sizeof slot.name, "%s", value.c_str());
        qvtl_config_flag_set(slot.flags, QVTL_CFG_AD_NAME, true);
    } else if (rest.find("power") != std::string::npos) {
        // Not stored; the line itself is kept by the caller.
    } else if (rest.find("trunk") != std::string::npos) {
        if (value == "FALSE" || value == "TRUE") {
            slot.ad_trunk = value == "TRUE" ? QVT_TRUE : QVT_FALSE;
            qvtl_config_flag_set(slot.flags, QVTL_CFG_AD_TRUNK, true);
        } else {
            // Any other word counts as not set: the bit goes off while the stored ad_trunk value
            // stays as it was.
            qvtl_config_flag_set(slot.flags, QVTL_CFG_AD_TRUNK, false);
        }
    }
}

}  // namespace

// The adapter keys of qvtl_config_set_data (power stores nothing).
static void set_adapter_data(int type, int index, const char *value)
{
    qvtl_ad_config_t *a = qvtl_config_ad_slot(index);
    if (!a)
        return;
    switch (type) {
    case QVTL_CFG_AD_ID:
        // An unusable id is ignored and the slot keeps its old id and bit, unlike the trunk case,
        // which clears its bit on a bad word.
        if (strlen(value) <= 11 && qvtl_config_text_is_safe(value)) {
            snprintf(a->id, sizeof a->id, "%s", value);
            qvtl_config_flag_set(a->flags, type, true);
        }
        break;
    case QVTL_CFG_AD_NAME:
        snprintf(a->name, sizeof a->name, "%s", value);
        qvtl_config_flag_set(a->flags, type, true);
        break;
    case QVTL_CFG_AD_TRUNK:
        if (!strcmp(value, "TRUE") || !strcmp(value, "FALSE")) {
            a->ad_trunk = !strcmp(value, "TRUE") ? QVT_TRUE : QVT_FALSE;
            qvtl_config_flag_set(a->flags, type, true);
        } else {
            qvtl_config_flag_set(a->flags, type, false);
        }
        break;
    default:
        break;
    }
}

// Stores one value by type code. The meaning of index depends on the code: an adapter slot below
// QVTL_CFG_PORT_WWN, an IOC slot from there on. An index out of range or a null value changes
// nothing.
void qvtl_config_set_data(int type, int index, const char *value)
{
    if (!value)
        return;
    if (type < QVTL_CFG_PORT_WWN) {
        set_adapter_data(type, index, value);
        return;
    }
    // Virtual ports (20) and type 26 have no key of their own: nothing stored.
    const qvtl_config_key *key = qvtl_config_key_by_type(type);
    qvtl_ioc_config_t *slot = qvtl_config_ioc_slot(index);
    if (key && slot)
        key->store(*slot, type, value);
}

// Takes "port WWN,node WWN,name,role,VF id". An entry with the same port WWN is updated in place,
// otherwise one is appended; fields missing from the end of the value keep what the entry held.
// Both the parser and qvtl_config_vport_add come through here.
void qvtl_config_set_vportdata(int index, const char *value)
{
    qvtl_ioc_config_t *s = qvtl_config_ioc_slot(index);
    if (!s || !value)
        return;
    // The split yields at least one piece even for empty text, so pieces[0] can be read without a
    // check.
    std::vector<std::string> pieces = qvtl_config_split(value, ",");
    // Held until return, so the search, the append and the field writes are one step for the other
    // list users. The mutex is not recursive: do not call qvtl_config_free_vports or
    // qvtl_config_vport_del from here.
    std::lock_guard<std::mutex> guard(qvtl_ctx().config.vportmutex);
    // Entries keep at most 31 characters of their port WWN text; match on that.
    std::string pwwn = pieces[0].substr(0, sizeof(s->vport->pwwn) - 1);
    qvtl_vf_config_t *v = s->vport;
    while (v && pwwn != v->pwwn)
        v = v->next;
    if (!v) {
        // Zeroed memory gives a null next, which makes the entry a valid list tail, and empty text
        // for fields the value does not supply.
        v = static_cast<qvtl_vf_config_t *>(calloc(1, sizeof *v));
        if (!v)
            return;
        snprintf(v->pwwn, sizeof v->pwwn, "%s", pieces[0].c_str());
        // Walking the links rather than the entries lets an empty list and a filled one share the
        // same append.
        qvtl_vf_config_t **tail = &s->vport;
        while (*tail)
            tail = &(*tail)->next;
        *tail = v;
        s->vpcount++;
    }
    if (pieces.size() > 1)
        snprintf(v->nwwn, sizeof v->nwwn, "%s", pieces[1].c_str());
    if (pieces.size() > 2)
        snprintf(v->name.symname, sizeof v->name.symname, "%s",
                 qvtl_config_trim(pieces[2]).c_str());
    if (pieces.size() > 3)
        snprintf(v->role, sizeof v->role, "%s", pieces[3].c_str());
    if (pieces.size() > 4)
        v->vf_id = (uint16_t)qvtl_config_get_num(pieces[4].c_str());
    qvtl_config_flag_set(s->flags, QVTL_CFG_VPORT, true);
}

// Sorts a line into one of three kinds, tested in this order: adapter, instance (qvt or rzn with a
// dash), global. Once a line matches a kind it is not tried as a later one, even if its content is
// then rejected. Lines without '=' are ignored.
void qvtl_config_parse(const char *line)
{
    if (!line)
        return;
    const char *eq = strchr(line, '=');
    if (!eq)
        return;
    // A kept line goes back as it was read, without its line end.
    std::string raw(line);
    while (!raw.empty() && raw.back() == '\n')
        raw.pop_back();
    // Trimming also takes off quotes and the closing ';', so adapter-AB12-name = "lab"; gives the
    // value lab. An empty side comes back as one space, not as empty text.
    std::string key = qvtl_config_trim(std::string(line, eq));
    std::string value = qvtl_config_trim(eq + 1);

    if (key.find("adapter") != std::string::npos && key.find('-') != std::string::npos) {
        parse_adapter_line(key, value);
        // Power lines (the key word test picks "name" first) are kept as read.
        std::string rest = key.substr(key.find('-') + 1);
        if (rest.find("name") == std::string::npos && rest.find("power") != std::string::npos)
            qvtl_ctx().config.kept.push_back(raw);
        return;
    }
    bool fc = key.find("qvt") != std::string::npos && key.find('-') != std::string::npos;
    bool eth = !fc && key.find("rzn") != std::string::npos && key.find('-') != std::string::npos;
    if (fc || eth) {
        size_t dash = key.find('-');
        // The slot number is the digit run that ends the prefix: qvt12 gives 12, and a prefix
        // without final digits gives 0.
        int n = qvtl_config_get_num(key.substr(0, dash).c_str());
        if (n < 0 || n >= QVTL_CFG_MAX_IOCS)
            return;
        std::string sub = qvtl_config_trim(key.substr(dash + 1));
        // Tested before the key table because virtual-port lines have no entry there and may
        // repeat for one slot.
        if (fc && sub.find("vport") != std::string::npos) {
            qvtl_config_set_vportdata(n, value.c_str());
            return;
        }
        const qvtl_config_key *d = qvtl_config_key_by_name(sub, eth);
        if (d)
            qvtl_config_set_data(d->type, n, value.c_str());
        return;
    }

    // Global line.
    if (key == "power") {
        // The mark records that the setting was given globally, and the raw line is kept because
        // no slot field holds the value.
        qvtl_config_flag_set(qvtl_ctx().config.config_all, QVTL_CFG_AD_POWER, true);
        qvtl_ctx().config.kept.push_back(raw);
        return;
    }
    for (const char *k : kDriverKeys) {
        if (key == k) {
            qvtl_ctx().config.kept.push_back(raw);
            return;
        }
    }
    const qvtl_config_key *d = qvtl_config_key_by_name(key, false);
    if (!d || !d->global)
        return;
    // The mark goes on before the values are spread. Only slots that hold a port WWN at this
    // moment get the value; a slot filled by a later line is not revisited here.
    qvtl_config_flag_set(qvtl_ctx().config.config_all, d->type, true);
    // The value applies to every slot that holds an FC function.
    for (int i = 0; i < QVTL_CFG_MAX_IOCS; i++)
        if (qvtl_config_flag(qvtl_ctx().config.ioc[i].flags, QVTL_CFG_PORT_WWN))
            qvtl_config_set_data(d->type, i, value.c_str());
}
