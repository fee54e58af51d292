// Writing the configuration store as the text of /etc/qvt.conf.
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include "qvtl_config_store.h"

namespace {

std::string fmt(const char *f, ...) __attribute__((format(printf, 1, 2)));
std::string fmt(const char *f, ...)
{
    char buf[1200];
    va_list ap;
    va_start(ap, f);
    vsnprintf(buf, sizeof buf, f, ap);
    va_end(ap);
    return buf;
}

const char *bool_word(uint32_t v)
{
    return v ? "TRUE" : "FALSE";
}
const char *onoff_word(uint32_t v)
{
    return v ? "on" : "off";
}

// The value part of one key's line (" = ...;\n"), or "" when the key has no
// written form for this slot (an empty number list).
using ValueFn = std::string (*)(const qvtl_ioc_config_t &);

struct WKey {
    const char *key;
    int type;
    bool global;
    ValueFn value;
};

std::string list_value(uint32_t map)
{
    return map ? " = " + qvtl_cfg_number_list(map) + "\n" : "";
}

const WKey kPortCfg[] = {
    {"port-speed", QVTL_CFG_PORT_SPEED, true,
     [](const qvtl_ioc_config_t &s) { return fmt(" = %d;\n", (int)s.speed); }},
    {"port-topology", QVTL_CFG_PORT_TOPOLOGY, true,
     [](const qvtl_ioc_config_t &s) {
         return fmt(" = \"%s\";\n", qvtl_cfg_topology_word(s.topology));
     }},
    {"port-hardalpa", QVTL_CFG_PORT_HARDALPA, false,
     [](const qvtl_ioc_config_t &s) { return fmt(" = 0x%x;\n", s.alpa); }},
    {"port-maxfrsize", QVTL_CFG_PORT_MAXFRSIZE, true,
     [](const qvtl_ioc_config_t &s) { return fmt(" = %d;\n", (int)s.maxfrsz); }},
};
const WKey kTrunk[] = {
    {"port-trunk", QVTL_CFG_PORT_TRUNK, true,
     [](const qvtl_ioc_config_t &s) { return list_value(s.trunking); }},
};
const WKey kEnable[] = {
    {"port-enable", QVTL_CFG_PORT_ENABLE, true,
     [](const qvtl_ioc_config_t &s) { return fmt(" = \"%s\";\n", bool_word(s.enable)); }},
    {"ipfc-enable", QVTL_CFG_IPFC_ENABLE, true,
     [](const qvtl_ioc_config_t &s) { return fmt(" = \"%s\";\n", bool_word(s.ipfc_enable)); }},
};
const WKey kLog[] = {
    {"log-level", QVTL_CFG_LOG_LEVEL, true,
     [](const qvtl_ioc_config_t &s) { return fmt(" = \"%s\";\n", qvtl_cfg_log_word(s.log)); }},
};
const WKey kVf[] = {
    {"vf-enable", QVTL_CFG_VF_ENABLE, true,
     [](const qvtl_ioc_config_t &s) { return fmt(" = \"%s\"\n", bool_word(s.vf_enable)); }},
    {"vf-default", QVTL_CFG_VF_DEFAULT, true,
     [](const qvtl_ioc_config_t &s) { return fmt(" = %d;\n", (int)s.vf_default_id); }},
    {"vf-list", QVTL_CFG_VF_LIST, true,
     [](const qvtl_ioc_config_t &s) { return list_value(s.vf_list); }},
};
const WKey kAuth[] = {
    {"auth-policy", QVTL_CFG_AUTH_POLICY, true,
     [](const qvtl_ioc_config_t &s) { return fmt(" = \"%s\";\n", onoff_word(s.authpolicy)); }},
    {"auth-algo", QVTL_CFG_AUTH_ALGO, true,
     [](const qvtl_ioc_config_t &s) {
         return fmt(" = \"%s\";\n", qvtl_cfg_algo_word(s.authalgo));
     }},
    {"auth-group", QVTL_CFG_AUTH_GROUP, true,
     [](const qvtl_ioc_config_t &s) { return fmt(" = %d;\n", (int)s.authgroup); }},
    {"auth-secretsource", QVTL_CFG_AUTH_SECRETSOURCE, true,
     [](const qvtl_ioc_config_t &s) {
         return fmt(" = \"%s\";\n", qvtl_cfg_ssource_word(s.authssource));
     }},
    {"auth-encrypt", QVTL_CFG_AUTH_ENCRYPT, true,
     [](const qvtl_ioc_config_t &s) { return fmt(" = \"%s\";\n", s.authsstring); }},
};
const WKey kInitiator[] = {
    {"pathtov", QVTL_CFG_PATHTOV, true,
     [](const qvtl_ioc_config_t &s) { return fmt(" = %d;\n", (int)s.pathtov); }},
    {"qdepth", QVTL_CFG_QDEPTH, true,
     [](const qvtl_ioc_config_t &s) { return fmt(" = %d;\n", (int)s.qdepth); }},
    {"persistent-binding", QVTL_CFG_PBIND, true,
     [](const qvtl_ioc_config_t &s) { return fmt(" = \"%s\";\n", bool_word(s.binding)); }},
};
const WKey kQos[] = {
    {"qos", QVTL_CFG_QOS, true,
     [](const qvtl_ioc_config_t &s) { return fmt(" = \"%s\";\n", bool_word(s.qos)); }},
    {"ratelim", QVTL_CFG_RATELIM, true,
     [](const qvtl_ioc_config_t &s) { return fmt(" = \"%s\";\n", bool_word(s.ratelim)); }},
    {"ratelim-defspeed", QVTL_CFG_RATELIM_DEFSPEED, true,
     [](const qvtl_ioc_config_t &s) { return fmt(" = %d;\n", (int)s.defspeed); }},
};
const WKey kIntr[] = {
    {"coalesce", QVTL_CFG_COALESCE, true,
     [](const qvtl_ioc_config_t &s) { return fmt(" = \"%s\";\n", onoff_word(s.coalesce)); }},
    {"delay", QVTL_CFG_DELAY, true,
     [](const qvtl_ioc_config_t &s) { return fmt(" = %d;\n", (int)s.delay); }},
    {"latency", QVTL_CFG_LATENCY, true,
     [](const qvtl_ioc_config_t &s) { return fmt(" = %d;\n", (int)s.latency); }},
};

bool marked(int type)
{
    return qvtl_config_flag(g_qvtl_cfg.config_all, type);
}

// Global lines first (keys whose mark is set), then each slot's lines.
template <size_t N>
void write_keys(std::string &out, const WKey (&keys)[N])
{
    const qvtl_ioc_config_t &src = g_qvtl_cfg.ioc[qvtl_config_global_source_slot()];
    for (const WKey &k : keys) {
        if (k.global && marked(k.type)) {
            std::string v = k.value(src);
            if (!v.empty())
                out += k.key + v;
        }
    }
    for (int i = 0; i < QVTL_CFG_MAX_IOCS; i++) {
        const qvtl_ioc_config_t &s = g_qvtl_cfg.ioc[i];
        for (const WKey &k : keys) {
            if ((k.global && marked(k.type)) || !qvtl_config_flag(s.flags, k.type))
                continue;
            std::string v = k.value(s);
            if (!v.empty())
                out += fmt("qvt%d-%s", i, k.key) + v;
        }
    }
}

void write_adapters(std::string &out)
{
    out += "# Syntax for global parameter (applied to all HBA instances):\n#   "
           "param_name=param_value \n"
           "#   qvt<instance_number>-param_name=param_value \n# \n";
    out += "\n#\n# Persistent naming of adapter\n# \n";
    for (const auto &a : g_qvtl_cfg.ad)
        if (qvtl_config_flag(a.flags, QVTL_CFG_AD_NAME))
            out += fmt("adapter-%s-name = \"%s\";\n", a.id, a.name);
    out += "\n#\n# Trunking of adapter\n# \n";
    for (const auto &a : g_qvtl_cfg.ad)
        if (qvtl_config_flag(a.flags, QVTL_CFG_AD_TRUNK))
            out += fmt("adapter-%s-trunk = \"%s\";\n", a.id, bool_word(a.ad_trunk));
}

void write_iocs(std::string &out)
{
    const auto &ioc = g_qvtl_cfg.ioc;
    out += "\n#\n# Persistent naming of port\n#\n";
    for (int i = 0; i < QVTL_CFG_MAX_IOCS; i++) {
        if (qvtl_config_flag(ioc[i].flags, QVTL_CFG_PORT_WWN))
            out += fmt("qvt%d-port-wwn = \"%s\";\n", i, ioc[i].pwwn);
        if (qvtl_config_flag(ioc[i].flags, QVTL_CFG_PORT_NAME))
            out += fmt("qvt%d-port-name = \"%s\";\n", i, ioc[i].name);
    }
    for (int i = 0; i < QVTL_CFG_MAX_IOCS; i++) {
        if (qvtl_config_flag(ioc[i].flags, QVTL_CFG_PORT_MAC))
            out += fmt("rzn%d-port-mac = \"%s\";\n", i, ioc[i].mac);
        if (qvtl_config_flag(ioc[i].flags, QVTL_CFG_ETH_NAME))
            out += fmt("rzn%d-port-name = \"%s\";\n", i, ioc[i].ethname);
    }
    out += "\n#\n# Port configuration\n#\n";
    write_keys(out, kPortCfg);
    out += "\n# trunking\n";
    write_keys(out, kTrunk);
    out += "\n# disable a port persistently\n";
    write_keys(out, kEnable);
    out += "\n#\n# Driver log level\n# level: INFO, WARN, ERROR, CRITICAL\n#\n";
    write_keys(out, kLog);
    out += "\n#\n# VF configuration\n#\n";
    write_keys(out, kVf);
    out += "\n#\n# vport configuration\n#\n# vport-<id> = pwwn, nwwn,symname, roles [, vf_id]\n#\n";
    {
        std::lock_guard<std::mutex> guard(g_qvtl_cfg.vportmutex);
        for (int i = 0; i < QVTL_CFG_MAX_IOCS; i++) {
            if (!qvtl_config_flag(ioc[i].flags, QVTL_CFG_VPORT))
                continue;
            int k = 0;
            for (const qvtl_vf_config_t *v = ioc[i].vport; v; v = v->next, k++)
                out += fmt("qvt%d-vport-%d = \"%s,%s,%s,%s,%d\";\n", i, k, v->pwwn, v->nwwn,
                           v->name.symname, v->role, (int)v->vf_id);
        }
    }
    out += "\n#\n# Target reset configuration\n#\n";
    for (int i = 0; i < QVTL_CFG_MAX_IOCS; i++) {
        if (!qvtl_config_flag(ioc[i].flags, QVTL_CFG_TRS))
            continue;
        int count = ioc[i].trs_count > QVTL_CFG_MAX_TRS ? QVTL_CFG_MAX_TRS : ioc[i].trs_count;
        out += fmt("qvt%d-trs-cfg = \"%d;", i, count);
        for (int k = 0; k < count; k++) {
            char l[32], r[32];
            qvtl_wwn_to_text(ioc[i].trs_list[k].lpwwn, l);
            qvtl_wwn_to_text(ioc[i].trs_list[k].rpwwn, r);
            out += fmt("%s,%s;", l, r);
        }
        out += "\";\n";
    }
    out += "\n#\n# Authentication\n#\n";
    write_keys(out, kAuth);
    out += "\n#\n# Initiator mode configuration\n#\n";
    write_keys(out, kInitiator);
    out += "\n#\n# QoS, rate limiting configuration\n#\n";
    write_keys(out, kQos);
    out += "\n#\n# IOC intr configuration\n#\n";
    write_keys(out, kIntr);
}

// Settings the library reads but does not manage: kept so a rewrite loses none.
void write_kept(std::string &out)
{
    std::string body;
    for (const std::string &line : g_qvtl_cfg.kept)
        body += line + "\n";
    for (int i = 0; i < QVTL_CFG_MAX_IOCS; i++)
        if (qvtl_config_flag(g_qvtl_cfg.ioc[i].flags, QVTL_CFG_PORT_MTU))
            body += fmt("rzn%d-port-mtu = %d;\n", i, g_qvtl_cfg.ioc[i].mtu);
    if (!body.empty())
        out += "\n#\n# Driver settings\n#\n" + body;
}

}  // namespace

std::string qvtl_config_render(void)
{
    std::string out;
    write_adapters(out);
    write_iocs(out);
    write_kept(out);
    return out;
}
