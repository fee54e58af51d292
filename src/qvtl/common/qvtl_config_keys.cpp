// The table of /etc/qvt.conf instance keys: how each value is read into a
// slot and written back.
#include "qvtl_config_keys.h"

#include <string.h>

#include <vector>

#include "qvtl_config_store.h"

namespace {

using Slot = qvtl_ioc_config_t;

// Pairs a word of the file with the number a slot field holds for it. These tables serve reading
// only; the words written back come from separate helpers, so a new word has to be added on both
// sides to survive a load and a sync.
struct Word {
    const char *word;
    int value;
};

// The numbers go into the field as they are and need not follow the list order: "loop" is stored
// as 2 and "p2p" as 5. None may be negative, because word_value uses -1 for an unknown word.
const Word kTopologyWords[] = {{"none", 0}, {"p2p", 5}, {"loop", 2}, {"auto", 4}};
const Word kLogWords[] = {{"Critical", 1}, {"Error", 2}, {"Warning", 3}, {"Info", 4}};
const Word kAlgoWords[] = {{"md5", 1}, {"sha1", 2}, {"ms", 3}, {"sm", 4}};
const Word kSourceWords[] = {{"LOCAL", 1}, {"RADIUS", 2}, {"TACACS", 3}};
const Word kBoolWords[] = {{"FALSE", QVT_FALSE}, {"TRUE", QVT_TRUE}};
const Word kOnOffWords[] = {{"off", QVT_FALSE}, {"on", QVT_TRUE}};

// Type codes from 32 up lie in the second flag word: QVTL_CFG_DELAY is 33, which is bit 1 of word
// 1.
void set_flag(Slot &s, int type, bool on = true)
{
    qvtl_config_flag_set(s.flags, type, on);
}

// The value of a word of `words`, or -1.
template <size_t N>
int word_value(const Word (&words)[N], const char *value)
{
    // The match is exact and case-sensitive, with no trimming here: "TRUE" is found in kBoolWords,
    // "true" is not.
    for (const Word &w : words)
        if (strcmp(value, w.word) == 0)
            return w.value;
    return -1;
}

// Stores a word's value; an unknown word leaves the field and clears the flag.
template <class Field, size_t N>
void store_word(Slot &s, int type, Field &field, const Word (&words)[N], const char *value)
{
    int v = word_value(words, value);
    if (v >= 0)
        field = (Field)v;
    set_flag(s, type, v >= 0);
}

// The cast to the field's own type lets one template fill enum, int and 16-bit fields. Unlike
// store_word, it sets the flag whatever the number is.
template <class Field>
void store_num(Slot &s, int type, Field &field, const char *value)
{
    field = (Field)qvtl_config_get_num(value);
    set_flag(s, type);
}

// N comes from the array itself, so the field must be a real array and not a pointer. Longer text
// is cut to N - 1 characters and still terminated: a 32-byte pwwn keeps at most 31.
template <size_t N>
void store_text(Slot &s, int type, char (&field)[N], const char *value)
{
    snprintf(field, N, "%s", value);
    set_flag(s, type);
}

// Turns a comma-separated list into a bit map, one bit per number: "0,3" gives 1 + 8 = 9. Order
// and duplicates are lost.
uint32_t number_list(const char *value)
{
    uint32_t map = 0;
    // The unsigned remainder keeps the shift within 0 to 31, where shifting a 32-bit value is
    // defined; 35 therefore lands on bit 3.
    for (const std::string &piece : qvtl_config_split(value, ","))
        map |= 1u << ((unsigned)qvtl_config_get_num(qvtl_config_trim(piece).c_str()) % 32);
    return map;
}

// Reads the form trs_text writes: a count, then pairs of WWNs. With "2;A,B;C,D;" the pieces start
// 2, A, B, C, D, so pair i sits at pieces 1 + 2i and 2 + 2i.
void store_trs(Slot &s, int type, const char *value)
{
    std::vector<std::string> pieces = qvtl_config_split(value, "\",;");
    // Needs at least one piece from the split, as the first one is taken as the count.
    int count = qvtl_config_get_num(qvtl_config_trim(pieces[0]).c_str());
    if (count > QVTL_CFG_MAX_TRS)
        count = QVTL_CFG_MAX_TRS;
    // Leaves out the count piece and rounds down, so a last WWN without a partner, or an empty
    // piece after the final separator, makes no pair: 6 pieces give 5 / 2 = 2.
    int pairs = (int)(pieces.size() - 1) / 2;
    if (count > pairs)
        count = pairs;  // a short list keeps only the pairs it has
    // Clears the whole array first, so a list shorter than the previous one leaves no old pairs
    // behind the new count.
    memset(s.trs_list, 0, sizeof s.trs_list);
    for (int i = 0; i < count; i++) {
        s.trs_list[i].lpwwn = qvtl_wwn_convert(qvtl_config_trim(pieces[1 + 2 * i]).c_str());
        s.trs_list[i].rpwwn = qvtl_wwn_convert(qvtl_config_trim(pieces[2 + 2 * i]).c_str());
    }
    s.trs_count = (uint16_t)count;
    set_flag(s, type);
}

// One pair L, R becomes = "1;L,R;"; with the count in front, which store_trs needs to read it
// back.
std::string trs_text(const Slot &s)
{
    // The slot can also be changed directly between load and sync, so the count is bounded again
    // before it indexes trs_list.
    int count = s.trs_count > QVTL_CFG_MAX_TRS ? QVTL_CFG_MAX_TRS : s.trs_count;
    std::string out = qvtl_config_fmt(" = \"%d;", count);
    for (int k = 0; k < count; k++) {
        char l[32], r[32];
        qvtl_wwn_to_text(s.trs_list[k].lpwwn, l);
        qvtl_wwn_to_text(s.trs_list[k].rpwwn, r);
        out += qvtl_config_fmt("%s,%s;", l, r);
    }
    return out + "\";\n";
}

// Gives the part of the line after the key. Nothing is escaped, so the text must hold no quote or
// semicolon of its own; qvtl_config_text_is_safe tests names for that.
std::string quoted(const char *text)
{
    return qvtl_config_fmt(" = \"%s\";\n", text);
}
std::string number(int v)
{
    return qvtl_config_fmt(" = %d;\n", v);
}
// Any nonzero value counts as true. The spelling must stay that of kBoolWords, or the next load
// would not know the word and would clear the key's flag.
const char *bool_word(uint32_t v)
{
    return v ? "TRUE" : "FALSE";
}
// Has to match kOnOffWords in the same way.
const char *onoff_word(uint32_t v)
{
    return v ? "on" : "off";
}
// A number list has no written form when its map is empty.
std::string list_text(uint32_t map)
{
    return map ? " = " + qvtl_cfg_number_list(map) + "\n" : "";
}

}  // namespace

// The lambdas capture nothing, so an entry works only on the slot s, type code t and value v it is
// handed. The flag set is that of t, so the caller must pass the entry's own type.
#define STORE(...) [](Slot &s, int t, const char *v) { __VA_ARGS__; }
// Takes the slot as const, so rendering cannot change the store. The spelled-out return type gives
// each entry the same signature.
#define TEXT(...) [](const Slot &s) -> std::string { return __VA_ARGS__; }

// In writing order within each section.
const qvtl_config_key qvtl_config_keys[] = {
    {"port-wwn", QVTL_CFG_PORT_WWN, false, false, QVTL_SECTION_FC_NAMING,
     STORE(store_text(s, t, s.pwwn, v)), TEXT(quoted(s.pwwn))},
    {"port-name", QVTL_CFG_PORT_NAME, false, false, QVTL_SECTION_FC_NAMING,
     STORE(store_text(s, t, s.name, v)), TEXT(quoted(s.name))},
    {"port-mac", QVTL_CFG_PORT_MAC, true, false, QVTL_SECTION_ETH_NAMING,
     STORE(store_text(s, t, s.mac, v)), TEXT(quoted(s.mac))},
    {"port-name", QVTL_CFG_ETH_NAME, true, false, QVTL_SECTION_ETH_NAMING,
     STORE(store_text(s, t, s.ethname, v)), TEXT(quoted(s.ethname))},
    {"port-speed", QVTL_CFG_PORT_SPEED, false, true, QVTL_SECTION_PORT,
     STORE(store_num(s, t, s.speed, v)), TEXT(number((int)s.speed))},
    {"port-topology", QVTL_CFG_PORT_TOPOLOGY, false, true, QVTL_SECTION_PORT,
     STORE(store_word(s, t, s.topology, kTopologyWords, v)),
     TEXT(quoted(qvtl_cfg_topology_word(s.topology)))},
    {"port-hardalpa", QVTL_CFG_PORT_HARDALPA, false, false, QVTL_SECTION_PORT,
     STORE(s.alpa = qvtl_config_hex(v); set_flag(s, t)),
     TEXT(qvtl_config_fmt(" = 0x%x;\n", s.alpa))},
    {"port-maxfrsize", QVTL_CFG_PORT_MAXFRSIZE, false, true, QVTL_SECTION_PORT,
     STORE(store_num(s, t, s.maxfrsz, v)), TEXT(number((int)s.maxfrsz))},
    {"port-trunk", QVTL_CFG_PORT_TRUNK, false, true, QVTL_SECTION_TRUNK,
     STORE(s.trunking = number_list(v); set_flag(s, t)), TEXT(list_text(s.trunking))},
    {"port-enable", QVTL_CFG_PORT_ENABLE, false, true, QVTL_SECTION_ENABLE,
     STORE(store_word(s, t, s.enable, kBoolWords, v)), TEXT(quoted(bool_word(s.enable)))},
    {"ipfc-enable", QVTL_CFG_IPFC_ENABLE, false, true, QVTL_SECTION_ENABLE,
     STORE(store_word(s, t, s.ipfc_enable, kBoolWords, v)), TEXT(quoted(bool_word(s.ipfc_enable)))},
    // Any value sets the flag; an unknown word leaves the level as it was.
    {"log-level", QVTL_CFG_LOG_LEVEL, false, true, QVTL_SECTION_LOG,
     STORE(store_word(s, t, s.log, kLogWords, v); set_flag(s, t)),
     TEXT(quoted(qvtl_cfg_log_word(s.log)))},
    // Written without a semicolon, as the drivers' own files have it.
    {"vf-enable", QVTL_CFG_VF_ENABLE, false, true, QVTL_SECTION_VF,
     STORE(store_word(s, t, s.vf_enable, kBoolWords, v)),
     TEXT(qvtl_config_fmt(" = \"%s\"\n", bool_word(s.vf_enable)))},
    {"vf-default", QVTL_CFG_VF_DEFAULT, false, true, QVTL_SECTION_VF,
     STORE(store_num(s, t, s.vf_default_id, v)), TEXT(number((int)s.vf_default_id))},
    {"vf-list", QVTL_CFG_VF_LIST, false, true, QVTL_SECTION_VF,
     STORE(s.vf_list = (uint16_t)number_list(v); set_flag(s, t)), TEXT(list_text(s.vf_list))},
    {"trs-cfg", QVTL_CFG_TRS, false, false, QVTL_SECTION_TRS, STORE(store_trs(s, t, v)),
     TEXT(trs_text(s))},
    {"auth-policy", QVTL_CFG_AUTH_POLICY, false, true, QVTL_SECTION_AUTH,
     STORE(store_word(s, t, s.authpolicy, kOnOffWords, v)), TEXT(quoted(onoff_word(s.authpolicy)))},
    {"auth-algo", QVTL_CFG_AUTH_ALGO, false, true, QVTL_SECTION_AUTH,
     STORE(store_word(s, t, s.authalgo, kAlgoWords, v)),
     TEXT(quoted(qvtl_cfg_algo_word(s.authalgo)))},
    {"auth-group", QVTL_CFG_AUTH_GROUP, false, true, QVTL_SECTION_AUTH,
     STORE(store_num(s, t, s.authgroup, v)), TEXT(number((int)s.authgroup))},
    {"auth-secretsource", QVTL_CFG_AUTH_SECRETSOURCE, false, true, QVTL_SECTION_AUTH,
     STORE(store_word(s, t, s.authssource, kSourceWords, v)),
     TEXT(quoted(qvtl_cfg_ssource_word(s.authssource)))},
    {"auth-encrypt", QVTL_CFG_AUTH_ENCRYPT, false, true, QVTL_SECTION_AUTH,
     STORE(store_text(s, t, s.authsstring, v)), TEXT(quoted(s.authsstring))},
    {"pathtov", QVTL_CFG_PATHTOV, false, true, QVTL_SECTION_INITIATOR,
     STORE(store_num(s, t, s.pathtov, v)), TEXT(number((int)s.pathtov))},
    {"qdepth", QVTL_CFG_QDEPTH, false, true, QVTL_SECTION_INITIATOR,
     STORE(store_num(s, t, s.qdepth, v)), TEXT(number((int)s.qdepth))},
    {"persistent-binding", QVTL_CFG_PBIND, false, true, QVTL_SECTION_INITIATOR,
     STORE(store_word(s, t, s.binding, kBoolWords, v)), TEXT(quoted(bool_word(s.binding)))},
    {"qos", QVTL_CFG_QOS, false, true, QVTL_SECTION_QOS,
     STORE(store_word(s, t, s.qos, kBoolWords, v)), TEXT(quoted(bool_word(s.qos)))},
    {"ratelim", QVTL_CFG_RATELIM, false, true, QVTL_SECTION_QOS,
     STORE(store_word(s, t, s.ratelim, kBoolWords, v)), TEXT(quoted(bool_word(s.ratelim)))},
    {"ratelim-defspeed", QVTL_CFG_RATELIM_DEFSPEED, false, true, QVTL_SECTION_QOS,
     STORE(store_num(s, t, s.defspeed, v)), TEXT(number((int)s.defspeed))},
    {"coalesce", QVTL_CFG_COALESCE, false, true, QVTL_SECTION_INTR,
     STORE(store_word(s, t, s.coalesce, kOnOffWords, v)), TEXT(quoted(onoff_word(s.coalesce)))},
    {"delay", QVTL_CFG_DELAY, false, true, QVTL_SECTION_INTR, STORE(store_num(s, t, s.delay, v)),
     TEXT(number((int)s.delay))},
    {"latency", QVTL_CFG_LATENCY, false, true, QVTL_SECTION_INTR,
     STORE(store_num(s, t, s.latency, v)), TEXT(number((int)s.latency))},
    {"port-mtu", QVTL_CFG_PORT_MTU, true, false, QVTL_SECTION_DRIVER,
     STORE(store_num(s, t, s.mtu, v)), TEXT(number(s.mtu))},
};

#undef STORE
#undef TEXT

// Follows the table, so adding a key needs no change here.
const size_t qvtl_config_key_count = sizeof qvtl_config_keys / sizeof qvtl_config_keys[0];

// The name alone is not enough: "port-name" stands in the table twice, as QVTL_CFG_PORT_NAME for
// eth false and QVTL_CFG_ETH_NAME for eth true.
const qvtl_config_key *qvtl_config_key_by_name(const std::string &name, bool eth)
{
    for (const qvtl_config_key &k : qvtl_config_keys)
        if (k.eth == eth && name == k.name)
            return &k;
    // Also reached by a known name asked for with the wrong eth, such as "port-mac" with false.
    return nullptr;
}

// Each type code appears once in the table, so the first match is the only one.
const qvtl_config_key *qvtl_config_key_by_type(int type)
{
    for (const qvtl_config_key &k : qvtl_config_keys)
        if (k.type == type)
            return &k;
    // Adapter codes 0 to 3 and QVTL_CFG_VPORT have no entry and end here, so callers must expect
    // null.
    return nullptr;
}
