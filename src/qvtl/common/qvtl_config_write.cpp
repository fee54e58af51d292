// Writing the configuration store as the text of /etc/qvt.conf.
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "qvtl_config_keys.h"
#include "qvtl_config_store.h"
#include "qvtl_context.h"

namespace {

// Builds the text of the configuration file in memory from the store, appending each part to one
// string. Adapter lines come first, then the port sections in table order, then the kept lines and
// driver keys. For sections driven by the key list, a key is written either once as a global line,
// when its mark in config_all is set, or once for each slot whose flags carry it.
bool marked(int type)
{
    return qvtl_config_flag(qvtl_ctx().config.config_all, type);
}

// The lines of one section's keys: global lines first (keys whose mark is
// set, valued from the global source slot), then each slot's lines.
void write_section(std::string &out, qvtl_config_section section)
{
    const qvtl_config_store &cfg = qvtl_ctx().config;
    std::vector<const qvtl_config_key *> keys;  // the section's keys, in writing order
    qvtl_config_for_each_key(section, [&](const qvtl_config_key &k) { keys.push_back(&k); });
    // A global line has room for one value, so a single slot has to speak for the rest.
    const qvtl_ioc_config_t &src = cfg.ioc[qvtl_config_global_source_slot()];
    for (const qvtl_config_key *k : keys) {
        if (k->global && marked(k->type)) {
            std::string v = k->text(src);
            // An empty text drops the whole line, name included, so no key is left without a
            // value.
            if (!v.empty())
                out += k->name + v;
        }
    }
    for (int i = 0; i < QVTL_CFG_MAX_IOCS; i++) {
        const qvtl_ioc_config_t &s = cfg.ioc[i];
        for (const qvtl_config_key *k : keys) {
            // A key already written globally is skipped here even if the slot's flag is set, so it
            // does not appear twice. A global key whose mark is clear falls through to slot lines:
            // flagged in slot 2, an Ethernet key starts with "rzn2-", any other with "qvt2-".
            if ((k->global && marked(k->type)) || !qvtl_config_flag(s.flags, k->type))
                continue;
            std::string v = k->text(s);
            if (!v.empty())
                out += qvtl_config_fmt("%s%d-%s", k->eth ? "rzn" : "qvt", i, k->name) + v;
        }
    }
}

void write_adapters(std::string &out)
{
    out += "# Syntax for global parameter (applied to all HBA instances):\n#   "
           "param_name=param_value \n"
           "#   qvt<instance_number>-param_name=param_value \n# \n";
    out += "\n#\n# Persistent naming of adapter\n# \n";
    for (const auto &a : qvtl_ctx().config.ad)
        if (qvtl_config_flag(a.flags, QVTL_CFG_AD_NAME))
            out += qvtl_config_fmt("adapter-%s-name = \"%s\";\n", a.id, a.name);
    out += "\n#\n# Trunking of adapter\n# \n";
    for (const auto &a : qvtl_ctx().config.ad)
        if (qvtl_config_flag(a.flags, QVTL_CFG_AD_TRUNK))
            out += qvtl_config_fmt("adapter-%s-trunk = \"%s\";\n", a.id,
                                   a.ad_trunk ? "TRUE" : "FALSE");
}

void write_vports(std::string &out)
{
    // Held for the whole walk, so the lists cannot change under a holder of the same mutex.
    std::lock_guard<std::mutex> guard(qvtl_ctx().config.vportmutex);
    for (int i = 0; i < QVTL_CFG_MAX_IOCS; i++) {
        const qvtl_ioc_config_t &s = qvtl_ctx().config.ioc[i];
        if (!qvtl_config_flag(s.flags, QVTL_CFG_VPORT))
            continue;
        // The number is the entry's position in the list, restarting at 0 in each slot: two
        // entries in slot 1 become qvt1-vport-0 and qvt1-vport-1. Dropping the first entry
        // therefore renumbers the second.
        int k = 0;
        for (const qvtl_vf_config_t *v = s.vport; v; v = v->next, k++)
            out += qvtl_config_fmt("qvt%d-vport-%d = \"%s,%s,%s,%s,%d\";\n", i, k, v->pwwn, v->nwwn,
                                   v->name.symname, v->role, (int)v->vf_id);
    }
}

// The IOC part: each section under its heading, in file order.
const struct {
    const char *heading;
    qvtl_config_section section;
} kIocSections[] = {
    {"\n#\n# Persistent naming of port\n#\n", QVTL_SECTION_FC_NAMING},
    {"", QVTL_SECTION_ETH_NAMING},
    {"\n#\n# Port configuration\n#\n", QVTL_SECTION_PORT},
    {"\n# trunking\n", QVTL_SECTION_TRUNK},
    {"\n# disable a port persistently\n", QVTL_SECTION_ENABLE},
    {"\n#\n# Driver log level\n# level: INFO, WARN, ERROR, CRITICAL\n#\n", QVTL_SECTION_LOG},
    {"\n#\n# VF configuration\n#\n", QVTL_SECTION_VF},
    {"\n#\n# vport configuration\n#\n# vport-<id> = pwwn, nwwn,symname, roles [, vf_id]\n#\n",
     QVTL_SECTION_VPORT},
    {"\n#\n# Target reset configuration\n#\n", QVTL_SECTION_TRS},
    {"\n#\n# Authentication\n#\n", QVTL_SECTION_AUTH},
    {"\n#\n# Initiator mode configuration\n#\n", QVTL_SECTION_INITIATOR},
    {"\n#\n# QoS, rate limiting configuration\n#\n", QVTL_SECTION_QOS},
    {"\n#\n# IOC intr configuration\n#\n", QVTL_SECTION_INTR},
};

void write_iocs(std::string &out)
{
    // A heading is written even when its section yields no lines. Virtual ports bypass the key
    // list because one slot can need several lines.
    for (const auto &sec : kIocSections) {
        out += sec.heading;
        if (sec.section == QVTL_SECTION_VPORT)
            write_vports(out);
        else
            write_section(out, sec.section);
    }
}

// Settings the library reads but does not manage: kept so a rewrite loses none.
void write_kept(std::string &out)
{
    // Collected apart from the output, so that the heading appears only when there is something
    // under it.
    std::string body;
    for (const std::string &line : qvtl_ctx().config.kept)
        body += line + "\n";
    write_section(body, QVTL_SECTION_DRIVER);
    if (!body.empty())
        out += "\n#\n# Driver settings\n#\n" + body;
}

}  // namespace

// Only returns the text; no file is touched here. The caller must not hold vportmutex, which
// write_vports locks and which is not recursive.
std::string qvtl_config_render(void)
{
    std::string out;
    write_adapters(out);
    write_iocs(out);
    write_kept(out);
    return out;
}
