#ifndef QVTL_CONFIG_KEYS_H
#define QVTL_CONFIG_KEYS_H

// The keys of /etc/qvt.conf instance lines: one table that tells the parser
// how a value is stored and the writer how it is written back.

#include <string>

#include "qvtl_config.h"

// Where the writer puts a key's lines; the sections are written in this
// order, each under its own heading.
enum qvtl_config_section {
    QVTL_SECTION_FC_NAMING,   // FC port WWN and name
    QVTL_SECTION_ETH_NAMING,  // Ethernet MAC and name, after every FC slot
    QVTL_SECTION_PORT,
    QVTL_SECTION_TRUNK,
    QVTL_SECTION_ENABLE,
    QVTL_SECTION_LOG,
    QVTL_SECTION_VF,
    QVTL_SECTION_VPORT,  // virtual-port lines, several a slot: no key of the table
    QVTL_SECTION_TRS,
    QVTL_SECTION_AUTH,
    QVTL_SECTION_INITIATOR,
    QVTL_SECTION_QOS,
    QVTL_SECTION_INTR,
    QVTL_SECTION_DRIVER,  // read but not managed: written after the kept lines
};

struct qvtl_config_key {
    const char *name;  // key text after the instance prefix
    int type;          // flag bit (type code)
    bool eth;          // rzn<n>- prefix; otherwise qvt<n>-
    bool global;       // also accepted, and written, without a prefix
    qvtl_config_section section;
    // Stores the trimmed value text into the slot and sets or clears the flag.
    void (*store)(qvtl_ioc_config_t &slot, int type, const char *value);
    // The value part of the key's line (" = ...;\n"), "" when it has none.
    std::string (*text)(const qvtl_ioc_config_t &slot);
};

// The key of an instance line (`eth`: rzn prefix) or a global line, or NULL.
const qvtl_config_key *qvtl_config_key_by_name(const std::string &name, bool eth);
// The key of a type code, or NULL (adapter keys, 20 and 26 have none).
const qvtl_config_key *qvtl_config_key_by_type(int type);
// Runs `fn` on every key of `section`, in writing order.
template <class Fn>
void qvtl_config_for_each_key(qvtl_config_section section, Fn fn);

extern const qvtl_config_key qvtl_config_keys[];
extern const size_t qvtl_config_key_count;

template <class Fn>
void qvtl_config_for_each_key(qvtl_config_section section, Fn fn)
{
    for (size_t i = 0; i < qvtl_config_key_count; i++)
        if (qvtl_config_keys[i].section == section)
            fn(qvtl_config_keys[i]);
}

#endif
