#ifndef QVTL_CONFIG_STORE_H
#define QVTL_CONFIG_STORE_H

// The process-wide configuration store, shared by the configuration units.

#include <mutex>
#include <string>
#include <vector>

#include "qvtl_config.h"

struct qvtl_config_store {
    qvtl_ad_config_t ad[QVTL_CFG_MAX_ADAPTERS];
    qvtl_ioc_config_t ioc[QVTL_CFG_MAX_IOCS];
    uint32_t config_all[4];
    // Lines the parser accepts but the writer does not regenerate (driver-wide
    // keys, power lines), kept as read so that a rewrite loses none.
    std::vector<std::string> kept;
    std::mutex vportmutex;  // guards the virtual-port lists of all slots
};

// Whether the bit of type code `type` (0-127) is set in the four flag words.
bool qvtl_config_flag(const uint32_t *flags, int type);
// The slot a global line's value is written from: the first slot holding a
// port WWN, else slot 0.
int qvtl_config_global_source_slot(void);
// Releases the virtual-port list of a slot.
void qvtl_config_free_vports(qvtl_ioc_config_t *slot);

// Word tables.
const char *qvtl_cfg_topology_word(uint32_t v);
const char *qvtl_cfg_log_word(int v);
const char *qvtl_cfg_algo_word(uint32_t v);
const char *qvtl_cfg_ssource_word(uint32_t v);
std::string qvtl_cfg_number_list(uint32_t map);

// Text helpers of the parser and the writer.
std::string qvtl_config_fmt(const char *format, ...) __attribute__((format(printf, 1, 2)));
// The text without blanks, tabs, '"', ';' and line ends at either end (" "
// when nothing is left).
std::string qvtl_config_trim(const std::string &text);
// The pieces of `text` between any of the characters of `seps` (at least one).
std::vector<std::string> qvtl_config_split(const std::string &text, const char *seps);

#endif
