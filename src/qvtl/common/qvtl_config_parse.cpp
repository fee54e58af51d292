// Reading /etc/qvt.conf lines into the configuration store.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "qvtl_config_store.h"

namespace {

struct KeyDef {
    const char *key;
    int type;
    bool global;
};

// Keys of FC instance lines (and, where marked, of global lines).
const KeyDef kFcKeys[] = {
    {"port-wwn", QVTL_CFG_PORT_WWN, false},
    {"port-name", QVTL_CFG_PORT_NAME, false},
    {"port-speed", QVTL_CFG_PORT_SPEED, true},
    {"port-topology", QVTL_CFG_PORT_TOPOLOGY, true},
    {"port-hardalpa", QVTL_CFG_PORT_HARDALPA, false},
    {"port-maxfrsize", QVTL_CFG_PORT_MAXFRSIZE, true},
    {"port-trunk", QVTL_CFG_PORT_TRUNK, true},
    {"port-enable", QVTL_CFG_PORT_ENABLE, true},
    {"ipfc-enable", QVTL_CFG_IPFC_ENABLE, true},
    {"log-level", QVTL_CFG_LOG_LEVEL, true},
    {"vf-enable", QVTL_CFG_VF_ENABLE, true},
    {"vf-default", QVTL_CFG_VF_DEFAULT, true},
    {"vf-list", QVTL_CFG_VF_LIST, true},
    {"trs-cfg", QVTL_CFG_TRS, false},
    {"auth-policy", QVTL_CFG_AUTH_POLICY, true},
    {"auth-algo", QVTL_CFG_AUTH_ALGO, true},
    {"auth-group", QVTL_CFG_AUTH_GROUP, true},
    {"auth-secretsource", QVTL_CFG_AUTH_SECRETSOURCE, true},
    {"auth-encrypt", QVTL_CFG_AUTH_ENCRYPT, true},
    {"pathtov", QVTL_CFG_PATHTOV, true},
    {"qdepth", QVTL_CFG_QDEPTH, true},
    {"persistent-binding", QVTL_CFG_PBIND, true},
    {"qos", QVTL_CFG_QOS, true},
    {"ratelim", QVTL_CFG_RATELIM, true},
    {"ratelim-defspeed", QVTL_CFG_RATELIM_DEFSPEED, true},
    {"coalesce", QVTL_CFG_COALESCE, true},
    {"delay", QVTL_CFG_DELAY, true},
    {"latency", QVTL_CFG_LATENCY, true},
};

const KeyDef kEthKeys[] = {
    {"port-mac", QVTL_CFG_PORT_MAC, false},
    {"port-name", QVTL_CFG_ETH_NAME, false},
    {"port-mtu", QVTL_CFG_PORT_MTU, false},
};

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

std::string trim(const std::string &s)
{
    char buf[2048];
    qvtl_config_filter_space(s.c_str(), buf, sizeof buf);
    return buf;
}

template <size_t N>
const KeyDef *find_key(const KeyDef (&defs)[N], const std::string &key)
{
    for (const KeyDef &d : defs)
        if (key == d.key)
            return &d;
    return nullptr;
}

std::vector<std::string> split(const std::string &s, const char *seps)
{
    std::vector<std::string> out;
    std::string cur;
    for (char c : s) {
        if (strchr(seps, c)) {
            out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    out.push_back(cur);
    return out;
}

uint32_t number_list(const std::string &value)
{
    uint32_t map = 0;
    for (const std::string &piece : split(value, ","))
        map |= 1u << ((unsigned)qvtl_config_get_num(trim(piece).c_str()) % 32);
    return map;
}

// A word of `words` (read values in `values`), or -1.
int word_value(const char *value, const char *const *words, const int *values, int n)
{
    for (int i = 0; i < n; i++)
        if (strcmp(value, words[i]) == 0)
            return values[i];
    return -1;
}

// Stores a boolean word: `t`/`f` the true and false words; any other word
// clears the bit.
void set_bool(qvtl_ioc_config_t &s, int type, qvt_boolean_t &field, const char *value,
              const char *t, const char *f)
{
    if (strcmp(value, t) == 0 || strcmp(value, f) == 0) {
        field = strcmp(value, t) == 0 ? QVT_TRUE : QVT_FALSE;
        qvtl_config_flag_set(s.flags, type, true);
    } else {
        qvtl_config_flag_set(s.flags, type, false);
    }
}

void set_trs(qvtl_ioc_config_t &s, const char *value)
{
    std::vector<std::string> pieces = split(value, "\",;");
    int count = qvtl_config_get_num(trim(pieces[0]).c_str());
    if (count > QVTL_CFG_MAX_TRS)
        count = QVTL_CFG_MAX_TRS;
    int pairs = (int)(pieces.size() - 1) / 2;
    if (count > pairs)
        count = pairs;  // a short list keeps only the pairs it has
    memset(s.trs_list, 0, sizeof s.trs_list);
    for (int i = 0; i < count; i++) {
        s.trs_list[i].lpwwn = qvtl_wwn_convert(trim(pieces[1 + 2 * i]).c_str());
        s.trs_list[i].rpwwn = qvtl_wwn_convert(trim(pieces[2 + 2 * i]).c_str());
    }
    s.trs_count = (uint16_t)count;
    qvtl_config_flag_set(s.flags, QVTL_CFG_TRS, true);
}

void parse_adapter_line(const std::string &key, const std::string &value)
{
    size_t d1 = key.find('-');
    size_t d2 = key.find('-', d1 + 1);
    if (d1 == std::string::npos || d2 == std::string::npos)
        return;
    std::string serial = trim(key.substr(d1 + 1, d2 - d1 - 1));
    if (serial.size() > 11)
        return;
    int i = qvtl_config_ad_lookup(serial.c_str());
    if (i < 0) {
        for (int k = 0; k < QVTL_CFG_MAX_ADAPTERS && i < 0; k++)
            if (!qvtl_config_flag(g_qvtl_cfg.ad[k].flags, QVTL_CFG_AD_ID))
                i = k;
        if (i < 0)
            return;
    }
    qvtl_ad_config_t &slot = g_qvtl_cfg.ad[i];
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

void qvtl_config_set_data(int type, int index, const char *value)
{
    if (!value)
        return;
    if (type < QVTL_CFG_PORT_WWN) {
        set_adapter_data(type, index, value);
        return;
    }
    qvtl_ioc_config_t *sp = qvtl_config_ioc_slot(index);
    if (!sp)
        return;
    qvtl_ioc_config_t &s = *sp;
    auto set = [&](bool on = true) { qvtl_config_flag_set(s.flags, type, on); };
    switch (type) {
    case QVTL_CFG_PORT_WWN:
        snprintf(s.pwwn, sizeof s.pwwn, "%.31s", value);
        set();
        break;
    case QVTL_CFG_PORT_MAC:
        snprintf(s.mac, sizeof s.mac, "%.31s", value);
        set();
        break;
    case QVTL_CFG_PORT_NAME:
        snprintf(s.name, sizeof s.name, "%s", value);
        set();
        break;
    case QVTL_CFG_ETH_NAME:
        snprintf(s.ethname, sizeof s.ethname, "%s", value);
        set();
        break;
    case QVTL_CFG_PORT_MTU:
        s.mtu = qvtl_config_get_num(value);
        set();
        break;
    case QVTL_CFG_PORT_SPEED:
        s.speed = (qvt_port_speed_t)qvtl_config_get_num(value);
        set();
        break;
    case QVTL_CFG_PORT_TOPOLOGY: {
        static const char *const words[] = {"none", "p2p", "loop", "auto"};
        static const int values[] = {0, 5, 2, 4};
        int v = word_value(value, words, values, 4);
        if (v >= 0)
            s.topology = (qvt_port_topology_t)v;
        set(v >= 0);
        break;
    }
    case QVTL_CFG_PORT_HARDALPA:
        s.alpa = qvtl_config_hex(value);
        set();
        break;
    case QVTL_CFG_PORT_MAXFRSIZE:
        s.maxfrsz = (uint16_t)qvtl_config_get_num(value);
        set();
        break;
    case QVTL_CFG_PORT_TRUNK:
        s.trunking = number_list(value);
        set();
        break;
    case QVTL_CFG_PORT_ENABLE:
        set_bool(s, type, s.enable, value, "TRUE", "FALSE");
        break;
    case QVTL_CFG_IPFC_ENABLE:
        set_bool(s, type, s.ipfc_enable, value, "TRUE", "FALSE");
        break;
    case QVTL_CFG_LOG_LEVEL: {
        static const char *const words[] = {"Critical", "Error", "Warning", "Info"};
        static const int values[] = {1, 2, 3, 4};
        int v = word_value(value, words, values, 4);
        if (v >= 0)
            s.log = v;
        set();
        break;
    }
    case QVTL_CFG_VF_ENABLE:
        set_bool(s, type, s.vf_enable, value, "TRUE", "FALSE");
        break;
    case QVTL_CFG_VF_DEFAULT:
        s.vf_default_id = (uint16_t)qvtl_config_get_num(value);
        set();
        break;
    case QVTL_CFG_VF_LIST:
        s.vf_list = (uint16_t)number_list(value);
        set();
        break;
    case QVTL_CFG_AUTH_POLICY:
        set_bool(s, type, s.authpolicy, value, "on", "off");
        break;
    case QVTL_CFG_AUTH_ALGO: {
        static const char *const words[] = {"md5", "sha1", "ms", "sm"};
        static const int values[] = {1, 2, 3, 4};
        int v = word_value(value, words, values, 4);
        if (v >= 0)
            s.authalgo = (uint32_t)v;
        set(v >= 0);
        break;
    }
    case QVTL_CFG_AUTH_GROUP:
        s.authgroup = (uint32_t)qvtl_config_get_num(value);
        set();
        break;
    case QVTL_CFG_AUTH_SECRETSOURCE: {
        static const char *const words[] = {"LOCAL", "RADIUS", "TACACS"};
        static const int values[] = {1, 2, 3};
        int v = word_value(value, words, values, 3);
        if (v >= 0)
            s.authssource = (uint32_t)v;
        set(v >= 0);
        break;
    }
    case QVTL_CFG_AUTH_ENCRYPT:
        snprintf(s.authsstring, sizeof s.authsstring, "%s", value);
        set();
        break;
    case QVTL_CFG_PATHTOV:
        s.pathtov = (uint16_t)qvtl_config_get_num(value);
        set();
        break;
    case QVTL_CFG_QDEPTH:
        s.qdepth = (uint16_t)qvtl_config_get_num(value);
        set();
        break;
    case QVTL_CFG_PBIND:
        set_bool(s, type, s.binding, value, "TRUE", "FALSE");
        break;
    case QVTL_CFG_QOS:
        set_bool(s, type, s.qos, value, "TRUE", "FALSE");
        break;
    case QVTL_CFG_RATELIM:
        set_bool(s, type, s.ratelim, value, "TRUE", "FALSE");
        break;
    case QVTL_CFG_RATELIM_DEFSPEED:
        s.defspeed = (qvt_port_speed_t)qvtl_config_get_num(value);
        set();
        break;
    case QVTL_CFG_COALESCE:
        set_bool(s, type, s.coalesce, value, "on", "off");
        break;
    case QVTL_CFG_DELAY:
        s.delay = (uint16_t)qvtl_config_get_num(value);
        set();
        break;
    case QVTL_CFG_LATENCY:
        s.latency = (uint16_t)qvtl_config_get_num(value);
        set();
        break;
    case QVTL_CFG_TRS:
        set_trs(s, value);
        break;
    default:
        break;  // 20 (virtual ports) and 26 store nothing here
    }
}

void qvtl_config_set_vportdata(int index, const char *value)
{
    qvtl_ioc_config_t *s = qvtl_config_ioc_slot(index);
    if (!s || !value)
        return;
    std::vector<std::string> pieces = split(value, ",");
    std::lock_guard<std::mutex> guard(g_qvtl_cfg.vportmutex);
    // Entries keep at most 31 characters of their port WWN text; match on that.
    std::string pwwn = pieces[0].substr(0, sizeof(s->vport->pwwn) - 1);
    qvtl_vf_config_t *v = s->vport;
    while (v && pwwn != v->pwwn)
        v = v->next;
    if (!v) {
        v = static_cast<qvtl_vf_config_t *>(calloc(1, sizeof *v));
        if (!v)
            return;
        snprintf(v->pwwn, sizeof v->pwwn, "%s", pieces[0].c_str());
        qvtl_vf_config_t **tail = &s->vport;
        while (*tail)
            tail = &(*tail)->next;
        *tail = v;
        s->vpcount++;
    }
    if (pieces.size() > 1)
        snprintf(v->nwwn, sizeof v->nwwn, "%s", pieces[1].c_str());
    if (pieces.size() > 2)
        snprintf(v->name.symname, sizeof v->name.symname, "%s", trim(pieces[2]).c_str());
    if (pieces.size() > 3)
        snprintf(v->role, sizeof v->role, "%s", pieces[3].c_str());
    if (pieces.size() > 4)
        v->vf_id = (uint16_t)qvtl_config_get_num(pieces[4].c_str());
    qvtl_config_flag_set(s->flags, QVTL_CFG_VPORT, true);
}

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
    std::string key = trim(std::string(line, eq));
    std::string value = trim(eq + 1);

    if (key.find("adapter") != std::string::npos && key.find('-') != std::string::npos) {
        parse_adapter_line(key, value);
        // Power lines (the key word test picks "name" first) are kept as read.
        std::string rest = key.substr(key.find('-') + 1);
        if (rest.find("name") == std::string::npos && rest.find("power") != std::string::npos)
            g_qvtl_cfg.kept.push_back(raw);
        return;
    }
    bool fc = key.find("qvt") != std::string::npos && key.find('-') != std::string::npos;
    bool eth = !fc && key.find("rzn") != std::string::npos && key.find('-') != std::string::npos;
    if (fc || eth) {
        size_t dash = key.find('-');
        int n = qvtl_config_get_num(key.substr(0, dash).c_str());
        if (n < 0 || n >= QVTL_CFG_MAX_IOCS)
            return;
        std::string sub = trim(key.substr(dash + 1));
        if (fc && sub.find("vport") != std::string::npos) {
            qvtl_config_set_vportdata(n, value.c_str());
            return;
        }
        const KeyDef *d = fc ? find_key(kFcKeys, sub) : find_key(kEthKeys, sub);
        if (d)
            qvtl_config_set_data(d->type, n, value.c_str());
        return;
    }

    // Global line.
    if (key == "power") {
        qvtl_config_flag_set(g_qvtl_cfg.config_all, QVTL_CFG_AD_POWER, true);
        g_qvtl_cfg.kept.push_back(raw);
        return;
    }
    for (const char *k : kDriverKeys) {
        if (key == k) {
            g_qvtl_cfg.kept.push_back(raw);
            return;
        }
    }
    const KeyDef *d = find_key(kFcKeys, key);
    if (!d || !d->global)
        return;
    qvtl_config_flag_set(g_qvtl_cfg.config_all, d->type, true);
    // The value applies to every slot that holds an FC function.
    for (int i = 0; i < QVTL_CFG_MAX_IOCS; i++)
        if (qvtl_config_flag(g_qvtl_cfg.ioc[i].flags, QVTL_CFG_PORT_WWN))
            qvtl_config_set_data(d->type, i, value.c_str());
}
