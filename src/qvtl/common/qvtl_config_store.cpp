// The configuration store: slots, marks, lookups, maintenance and the text
// forms of its values.
#include "qvtl_config_store.h"

#include <assert.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "qvtl_discovery.h"
#include "qvtl_platform.h"
#include "qvtl_port_ioc.h"
#include "qvtl_context.h"

// Flag words are four: a type code outside 0-127 would reach past them.
bool qvtl_config_flag(const uint32_t *flags, int type)
{
    assert(type >= 0 && type < 128);
    // The type picks the word and the bit: code 37 is bit 5 of word 1.
    return (flags[type / 32] >> (type % 32)) & 1u;
}

void qvtl_config_flag_set(uint32_t *flags, int type, bool on)
{
    assert(type >= 0 && type < 128);
    uint32_t bit = 1u << (type % 32);
    if (on)
        flags[type / 32] |= bit;
    else
        flags[type / 32] &= ~bit;
}

// Only ever clears. A global mark is set when the parser meets a global line; once one slot
// differs, that line can no longer speak for all slots.
void qvtl_config_mark_clear_if(int type, bool differs)
{
    if (differs)
        qvtl_config_flag_set(qvtl_ctx().config.config_all, type, false);
}

// Returns the live array, so writes through it change the store.
uint32_t *qvtl_config_all_marks(void)
{
    return qvtl_ctx().config.config_all;
}

// Accepts the -1 of a failed lookup and returns null, so callers can pass a lookup result straight
// in. qvtl_config_ioc_slot does the same.
qvtl_ad_config_t *qvtl_config_ad_slot(int index)
{
    return (index >= 0 && index < QVTL_CFG_MAX_ADAPTERS) ? &qvtl_ctx().config.ad[index] : nullptr;
}

qvtl_ioc_config_t *qvtl_config_ioc_slot(int index)
{
    return (index >= 0 && index < QVTL_CFG_MAX_IOCS) ? &qvtl_ctx().config.ioc[index] : nullptr;
}

// Takes vportmutex itself, so the caller must not hold it. The slot's VPORT bit is not touched.
void qvtl_config_free_vports(qvtl_ioc_config_t *slot)
{
    std::lock_guard<std::mutex> guard(qvtl_ctx().config.vportmutex);
    qvtl_vf_config_t *v = slot->vport;
    while (v) {
        // The successor has to be read before the entry is freed.
        qvtl_vf_config_t *next = v->next;
        free(v);
        v = next;
    }
    // Leaves an empty list, so a second call on the same slot frees nothing twice.
    slot->vport = nullptr;
    slot->vpcount = 0;
}

void qvtl_config_reset(void)
{
    for (auto &slot : qvtl_ctx().config.ioc) {
        // Must come before the memset, which would wipe the only pointer to the entries and leak
        // them.
        qvtl_config_free_vports(&slot);
        memset(&slot, 0, sizeof slot);
    }
    memset(qvtl_ctx().config.ad, 0, sizeof qvtl_ctx().config.ad);
    memset(qvtl_ctx().config.config_all, 0, sizeof qvtl_ctx().config.config_all);
    qvtl_ctx().config.kept.clear();
}

// Finds the first slot with a port WWN. Without one it returns 0 and not -1, so the result can be
// used as an index, but 0 does not prove that slot 0 is in use.
int qvtl_config_global_source_slot(void)
{
    for (int i = 0; i < QVTL_CFG_MAX_IOCS; i++)
        if (qvtl_config_flag(qvtl_ctx().config.ioc[i].flags, QVTL_CFG_PORT_WWN))
            return i;
    return 0;
}

// ---- Text forms ---------------------------------------------------------------

void qvtl_wwn_to_text(wwn_t wwn, char out[32])
{
    uint8_t b[8];
    // Takes the bytes in memory order and not as a number. qvtl_wwn_convert fills them the same
    // way, so a WWN survives the round trip on hosts of either byte order.
    memcpy(b, &wwn, sizeof b);
    // Eight pairs and seven colons make 23 characters, which fits the 32-byte buffer with its
    // terminator.
    snprintf(out, 32, "%02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x", b[0], b[1], b[2], b[3], b[4], b[5],
             b[6], b[7]);
}

void qvtl_mac_to_text(mac_t mac, char out[32])
{
    const uint8_t *b = mac.mac;
    snprintf(out, 32, "%02x:%02x:%02x:%02x:%02x:%02x", b[0], b[1], b[2], b[3], b[4], b[5]);
}

// Hexadecimal reading: every character counts as a hex digit (others as 0);
// the low 8 bits are kept.
static uint8_t hex_byte(const char *s, size_t n)
{
    unsigned v = 0;
    for (size_t i = 0; i < n && s[i]; i++) {
        char c = s[i];
        unsigned d = (c >= '0' && c <= '9')   ? (unsigned)(c - '0')
                     : (c >= 'a' && c <= 'f') ? (unsigned)(c - 'a' + 10)
                     : (c >= 'A' && c <= 'F') ? (unsigned)(c - 'A' + 10)
                                              : 0u;
        // "1a" gives 1, then 1 * 16 + 10 = 26. "123" ends as 0x23, because the mask drops the
        // higher digit.
        v = (v * 16 + d) & 0xFFu;
    }
    return (uint8_t)v;
}

uint8_t qvtl_config_hex(const char *text)
{
    return text ? hex_byte(text, strlen(text)) : 0;
}

wwn_t qvtl_wwn_convert(const char *text)
{
    // Groups that the text lacks stay zero: "10:00" gives the bytes 10 00 and then six zeros. Null
    // or empty text gives an all-zero WWN, and text after the eighth group is ignored.
    uint8_t b[8] = {0};
    if (text && *text) {
        const char *p = text;
        for (int i = 0; i < 8; i++) {
            const char *colon = strchr(p, ':');
            size_t n = colon ? (size_t)(colon - p) : strlen(p);
            b[i] = hex_byte(p, n);
            if (!colon)
                break;
            p = colon + 1;
        }
    }
    wwn_t w;
    memcpy(&w, b, sizeof w);
    return w;
}

// Rejects what would end or break a quoted value in the file. Bytes from 0x80 up pass, which lets
// UTF-8 names through, and empty text is accepted.
bool qvtl_config_text_is_safe(const char *text)
{
    if (!text)
        return false;
    for (const unsigned char *p = (const unsigned char *)text; *p; p++)
        if (*p < 0x20 || *p == 0x7F || *p == '"' || *p == ';')
            return false;
    return true;
}

void qvtl_config_filter_space(const char *in, char *out, size_t out_len)
{
    if (!out || out_len == 0)
        return;
    // Stripped from both ends only, so characters inside stay: the text "lab 1"; with its quotes
    // becomes lab 1.
    auto junk = [](char c) { return c == ' ' || c == '\t' || c == '"' || c == ';' || c == '\n'; };
    const char *b = in ? in : "";
    const char *e = b + strlen(b);
    while (b < e && junk(*b))
        b++;
    while (e > b && junk(e[-1]))
        e--;
    if (b == e) {
        // Blank input becomes one space, so the result is not empty when there is room for it.
        // Code that tests a trimmed value for emptiness has to allow for this.
        snprintf(out, out_len, " ");
        return;
    }
    snprintf(out, out_len, "%.*s", (int)(e - b), b);
}

void qvtl_config_get_key(char start, char end, const char *in, char *key, size_t key_len)
{
    if (!key || key_len == 0)
        return;
    key[0] = '\0';
    if (!in)
        return;
    const char *b = in;
    // start is honoured only when it is '-'; with any other character the key begins at the start
    // of the text. For '-' and '=', "qvt0-speed = 4" gives "speed". Without the dash the key stays
    // empty; without the end character the rest of the text is used.
    if (start == '-') {
        const char *s = strchr(in, start);
        if (!s)
            return;
        b = s + 1;
    }
    const char *e = strchr(b, end);
    std::string piece(b, e ? (size_t)(e - b) : strlen(b));
    qvtl_config_filter_space(piece.c_str(), key, key_len);
}

void qvtl_config_get_data(char sep, const char *in, char *out, size_t out_len)
{
    if (!out || out_len == 0)
        return;
    // Tells two cases apart: a missing separator leaves empty text, while a separator with nothing
    // after it gives the single space of qvtl_config_filter_space.
    out[0] = '\0';
    const char *s = in ? strchr(in, sep) : nullptr;
    if (s)
        qvtl_config_filter_space(s + 1, out, out_len);
}

// Reads the number that ends the text: "qvt12" gives 12, "12x" gives 0 because its digits are not
// last, and null gives -1.
int qvtl_config_get_num(const char *text)
{
    if (!text)
        return -1;
    size_t n = strlen(text);
    // One line end is skipped, so that it does not hide the digits before it.
    if (n && text[n - 1] == '\n')
        n--;
    size_t start = n;
    while (start > 0 && text[start - 1] >= '0' && text[start - 1] <= '9')
        start--;
    if (start == n)
        return 0;
    long v = 0;
    for (size_t i = start; i < n; i++) {
        v = v * 10 + (text[i] - '0');
        if (v > 0x7FFFFFFF)
            v = 0x7FFFFFFF;  // no wrap on absurd digit runs
    }
    return (int)v;
}

// Lists the set bits in rising order: 0xA stores 1 and 3 and returns 2. With a null list it only
// counts and max does not limit the result; otherwise neither the entries written nor the result
// go past max.
int qvtl_bmptolist(uint32_t map, int *list, int max)
{
    int n = 0;
    for (int bit = 0; bit < 32; bit++)
        if ((map >> bit) & 1u) {
            if (list && n < max)
                list[n] = bit;
            n++;
        }
    return n < max || !list ? n : max;
}

std::string qvtl_cfg_number_list(uint32_t map)
{
    std::string s;
    for (int bit = 0; bit < 32; bit++) {
        if (!((map >> bit) & 1u))
            continue;
        // Nothing is left above this bit when the shifted map equals 1. That entry gets the
        // closing ';', so 0xA reads "1, 3;". A map of 0 gives empty text without a ';'.
        bool last = (map >> bit) == 1u;
        s += std::to_string(bit) + (last ? ";" : ", ");
    }
    return s;
}

std::string qvtl_config_fmt(const char *format, ...)
{
    // Longer results are cut to 1199 characters.
    char buf[1200];
    va_list ap;
    va_start(ap, format);
    vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    return buf;
}

std::string qvtl_config_trim(const std::string &text)
{
    // Text beyond 2047 characters is cut off.
    char buf[2048];
    qvtl_config_filter_space(text.c_str(), buf, sizeof buf);
    return buf;
}

// Empty pieces are kept, so positions stay meaningful: "a,,b" gives "a", "" and "b". Text without
// a separator gives one piece.
std::vector<std::string> qvtl_config_split(const std::string &text, const char *seps)
{
    std::vector<std::string> out;
    std::string cur;
    for (char c : text) {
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

const char *qvtl_cfg_topology_word(uint32_t v)
{
    // Different codes share a word, 3 with 4 and 1 with 5, so the word does not always lead back
    // to the same code. Values out of range read "none".
    static const char *const words[] = {"none", "p2p", "loop", "auto", "auto", "p2p"};
    return v < 6 ? words[v] : words[0];
}

const char *qvtl_cfg_log_word(int v)
{
    static const char *const words[] = {"None", "Critical", "Error", "Warning", "Info", "Info"};
    return (v >= 0 && v < 6) ? words[v] : words[0];
}

const char *qvtl_cfg_algo_word(uint32_t v)
{
    // Code 0 and codes out of range both give a single space instead of a word.
    static const char *const words[] = {" ", "md5", "sha1", "ms", "sm"};
    return v < 5 ? words[v] : words[0];
}

const char *qvtl_cfg_ssource_word(uint32_t v)
{
    static const char *const words[] = {" ", "LOCAL", "RADIUS", "TACACS"};
    return v < 4 ? words[v] : words[0];
}

void qvtl_get_hostname(char *out)
{
    if (!out)
        return;
    // The zeroed buffer is offered one byte short, so the name stays terminated even when it fills
    // the space. The caller's buffer must hold 65 bytes; a failed call gives an empty name.
    char buf[65] = {0};
    if (qvtl_pf_gethostname(buf, sizeof buf - 1) != 0)
        buf[0] = '\0';
    snprintf(out, 65, "%s", buf);
}

// ---- Lookups and maintenance ---------------------------------------------------

int qvtl_config_ad_lookup(const char *serial)
{
    if (!serial)
        return -1;
    // The id bit is tested first, since the text of an unused slot means nothing. The comparison
    // is exact, including case.
    for (int i = 0; i < QVTL_CFG_MAX_ADAPTERS; i++)
        if (qvtl_config_flag(qvtl_ctx().config.ad[i].flags, QVTL_CFG_AD_ID) &&
            strcmp(qvtl_ctx().config.ad[i].id, serial) == 0)
            return i;
    return -1;
}

void qvtl_config_ad_add(const char *serial)
{
    // A serial with quotes or control characters would break the file.
    if (!serial || !qvtl_config_text_is_safe(serial) || strlen(serial) > 11)
        return;
    // Takes the first free slot without looking for the serial among those in use, so callers have
    // to rule out a duplicate first. With no free slot nothing is added.
    for (auto &slot : qvtl_ctx().config.ad) {
        if (!qvtl_config_flag(slot.flags, QVTL_CFG_AD_ID)) {
            snprintf(slot.id, sizeof slot.id, "%s", serial);
            qvtl_config_flag_set(slot.flags, QVTL_CFG_AD_ID, true);
            return;
        }
    }
}

int qvtl_config_ad_get_num(void)
{
    int n = 0;
    for (auto &slot : qvtl_ctx().config.ad)
        n += qvtl_config_flag(slot.flags, QVTL_CFG_AD_ID);
    return n;
}

int qvtl_config_ioc_lookup(wwn_t pwwn)
{
    // Compares converted WWNs and not their text, so upper-case digits in the file still match.
    for (int i = 0; i < QVTL_CFG_MAX_IOCS; i++)
        if (qvtl_config_flag(qvtl_ctx().config.ioc[i].flags, QVTL_CFG_PORT_WWN) &&
            qvtl_wwn_convert(qvtl_ctx().config.ioc[i].pwwn) == pwwn)
            return i;
    return -1;
}

int qvtl_config_ethioc_lookup(mac_t mac)
{
    char text[32];
    qvtl_mac_to_text(mac, text);
    for (int i = 0; i < QVTL_CFG_MAX_IOCS; i++)
        if (qvtl_config_flag(qvtl_ctx().config.ioc[i].flags, QVTL_CFG_PORT_MAC) &&
            strncmp(qvtl_ctx().config.ioc[i].mac, text, 17) == 0)
            return i;
    return -1;
}

// Sets the identity only; the slot's other settings and bits stay and now belong to this WWN.
void qvtl_config_ioc_pwwn(uint16_t slot, wwn_t pwwn)
{
    if (slot >= QVTL_CFG_MAX_IOCS)
        return;
    qvtl_wwn_to_text(pwwn, qvtl_ctx().config.ioc[slot].pwwn);
    qvtl_config_flag_set(qvtl_ctx().config.ioc[slot].flags, QVTL_CFG_PORT_WWN, true);
}

void qvtl_config_ethioc_mac(uint16_t slot, mac_t mac)
{
    if (slot >= QVTL_CFG_MAX_IOCS)
        return;
    qvtl_mac_to_text(mac, qvtl_ctx().config.ioc[slot].mac);
    qvtl_config_flag_set(qvtl_ctx().config.ioc[slot].flags, QVTL_CFG_PORT_MAC, true);
}

void qvtl_config_ioc_add(wwn_t pwwn)
{
    // Only the port WWN bit decides whether a slot is free, so it may already hold an Ethernet
    // MAC. FC and Ethernet identities can share a slot.
    for (int i = 0; i < QVTL_CFG_MAX_IOCS; i++)
        if (!qvtl_config_flag(qvtl_ctx().config.ioc[i].flags, QVTL_CFG_PORT_WWN)) {
            qvtl_config_ioc_pwwn((uint16_t)i, pwwn);
            return;
        }
}

void qvtl_config_ethioc_add(mac_t mac)
{
    for (int i = 0; i < QVTL_CFG_MAX_IOCS; i++)
        if (!qvtl_config_flag(qvtl_ctx().config.ioc[i].flags, QVTL_CFG_PORT_MAC)) {
            qvtl_config_ethioc_mac((uint16_t)i, mac);
            return;
        }
}

int qvtl_config_ioc_get_num(void)
{
    int n = 0;
    for (auto &slot : qvtl_ctx().config.ioc)
        n += qvtl_config_flag(slot.flags, QVTL_CFG_PORT_WWN);
    return n;
}

int qvtl_conf_ad_cleanup(qvtl_adapter_t *adapter)
{
    if (!adapter)
        return 0;
    int i = qvtl_config_ad_lookup(adapter->serial_num);
    // Zeroing clears the id bit as well, which makes the slot free again. Other adapters keep
    // their slot numbers.
    if (i >= 0)
        memset(&qvtl_ctx().config.ad[i], 0, sizeof qvtl_ctx().config.ad[i]);
    return 0;
}

// Ignores the -1 of a failed lookup, so functions absent from the store are skipped. The virtual
// ports are freed before the memset loses their pointer.
static void clear_ioc_slot(int i)
{
    if (i < 0)
        return;
    qvtl_config_free_vports(&qvtl_ctx().config.ioc[i]);
    memset(&qvtl_ctx().config.ioc[i], 0, sizeof qvtl_ctx().config.ioc[i]);
}

int qvtl_conf_port_cleanup(qvtl_port_t *port)
{
    if (!port || port->ioc_count == 0)
        return QVT_STATUS_NO_PORT_INSTANCE;
    for (qvtl_t *h = port->fcioc_list; h; h = h->next)
        clear_ioc_slot(qvtl_config_ioc_lookup(h->pwwn));
    // When an Ethernet function shared its slot with an FC one, that slot is already empty by now;
    // the lookup then gives -1 and nothing more happens.
    for (qvtl_t *h = port->ethioc_list; h; h = h->next)
        clear_ioc_slot(qvtl_config_ethioc_lookup(h->mac));
    return 0;
}

// Returns a pointer into the store and not a copy, so setters change the slot directly. It is null
// for a null handle or a WWN that is not stored.
qvtl_ioc_config_t *qvtl_config_slot_by_wwn(const qvtl_t *qvtl)
{
    return qvtl ? qvtl_config_ioc_slot(qvtl_config_ioc_lookup(qvtl->pwwn)) : nullptr;
}

qvtl_ioc_config_t *qvtl_config_slot_by_mac(const qvtl_t *qvtl)
{
    return qvtl ? qvtl_config_ioc_slot(qvtl_config_ethioc_lookup(qvtl->mac)) : nullptr;
}

qvt_boolean_t qvtl_config_get_ad_name_exists(int ad_idx, const char *name, const char *serial)
{
    qvtl_adapter_t *a = qvtl_adapter_get_by_idx(ad_idx);
    if (!a || !name || !*name)
        return QVT_FALSE;
    int i = qvtl_config_ad_lookup(a->serial_num);
    if (i < 0 || !qvtl_config_flag(qvtl_ctx().config.ad[i].flags, QVTL_CFG_AD_NAME))
        return QVT_FALSE;
    bool same_name = strcmp(qvtl_ctx().config.ad[i].name, name) == 0;
    // A null serial counts as a different adapter, so an equal name is then reported as taken.
    // Passing the adapter's own serial lets it keep its present name.
    bool same_serial = serial && strcmp(a->serial_num, serial) == 0;
    return (same_name && !same_serial) ? QVT_TRUE : QVT_FALSE;
}

qvt_boolean_t qvtl_config_get_port_name_exists(int ad_idx, const char *name, int port_idx)
{
    qvtl_port_t *p = qvtl_adapter_get_port(qvtl_adapter_get_by_idx(ad_idx), port_idx);
    if (!p || !name)
        return QVT_FALSE;
    bool fc = p->ioc_type == QVT_IOC_TYPE_FC || p->ioc_type == QVT_IOC_TYPE_FCoE;
    // The name comes from the port's first function of its own kind, that is from the live handle
    // and not from the configuration store.
    qvtl_t *h = fc ? qvtl_port_get_first_fcioc(p) : qvtl_port_get_first_ethioc(p);
    return (h && strncmp(h->port_name, name, 128) == 0) ? QVT_TRUE : QVT_FALSE;
}
