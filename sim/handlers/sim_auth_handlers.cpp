// FC-SP authentication commands of FC and FCoE functions: the settings, the
// attributes that follow them, and counters that advance with each read.
// The secret is kept only as its codes; the clear text the secret command
// carries is checked against them and never stored or journalled.
#include <string.h>

#include "qvt_auth_records.h"
#include "qvt_ids.h"
#include "../sim_commands.h"

namespace qvtsim {

namespace {

// The driver's own scramble of one secret character (the same constants as
// the library's): the byte, signed and widened, raised to the exponent
// modulo the modulus with 32-bit products.
uint32_t scramble(uint8_t ch)
{
    uint32_t x = (uint32_t)(int32_t)(int8_t)ch, r = 1;
    for (uint32_t e = QVT_AUTH_SCRAMBLE_EXPONENT; e; e >>= 1) {
        if (e & 1)
            r = (r * x) % QVT_AUTH_SCRAMBLE_MODULUS;
        x = (x * x) % QVT_AUTH_SCRAMBLE_MODULUS;
    }
    return r;
}

// Whether `code` is the code of some byte (codes sent without clear text).
bool is_code(uint32_t code)
{
    for (unsigned b = 0; b < 256; b++)
        if (scramble((uint8_t)b) == code)
            return true;
    return false;
}

// The negotiated algorithm: the first of a preference pair.
uint32_t negotiated(uint32_t algo)
{
    switch (algo) {
    case QVT_AUTH_ALGO_MS:
        return QVT_AUTH_ALGO_MD5;
    case QVT_AUTH_ALGO_SM:
        return QVT_AUTH_ALGO_SHA1;
    default:
        return algo;
    }
}

// The state follows the settings: off without a policy, failed (reject
// reason 1, explanation 5) with a policy and no secret, else a success. A
// topology may describe another outcome in "auth" ("status", "rjt_code",
// "rjt_code_exp", "secret_set"); the first setter that changes "auth"
// replaces it with the settings alone.
uint32_t get_attr(const Command &c, qvt_ioctl_auth_attr_t &r)
{
    AuthSettings a = c.fn().auth();
    const Json::Value &given = c.fn()["auth"];
    qvt_auth_attr_t &at = r.attr;
    memset(&at, 0, sizeof at);
    at.algo = a.algo;
    at.dh_grp = a.group;
    at.secret_set = (uint8_t)uint_of(member(given, "secret_set"), a.codes.empty() ? 0 : 1);
    if (given.isMember("status")) {
        at.status = uint_of(given["status"], 0);
        at.rjt_code = uint_of(member(given, "rjt_code"), 0);
        at.rjt_code_exp = uint_of(member(given, "rjt_code_exp"), 0);
        at.neg_algo = negotiated(a.algo);
    } else if (!a.policy) {
        at.status = QVT_AUTH_STATUS_NONE;
    } else if (a.codes.empty()) {
        at.status = QVT_AUTH_FAILED;
        at.rjt_code = QVT_AUTH_RJT_CODE_AUTH_FAILURE;
        at.rjt_code_exp = QVT_AUTH_AUTH_FAILED;
    } else {
        at.status = QVT_AUTH_SUCCESS;
        at.neg_algo = negotiated(a.algo);
    }
    return QVT_STATUS_OK;
}

void fill_proto(auth_proto_stats_t &p, uint32_t base)
{
    p.auth_rjts = base;
    p.auth_negs = base + 1;
    p.auth_dones = base + 2;
    p.dhchap_challenges = base + 3;
    p.dhchap_replies = base + 4;
    p.dhchap_successes = base + 5;
}

uint32_t get_stats(const Command &c, qvt_ioctl_auth_stats_t &r)
{
    uint32_t base = (uint32_t)c.next_read(Counter::auth_stats);
    r.stats.auth_failures = base;
    r.stats.auth_successes = base + 1;
    fill_proto(r.stats.auth_rx_stats, base + 2);
    fill_proto(r.stats.auth_tx_stats, base + 8);
    return QVT_STATUS_OK;
}

uint32_t reset_stats(Command &c, qvt_ioctl_gen_t &)
{
    c.reset_counter(Counter::auth_stats, 0);
    return QVT_STATUS_OK;
}

uint32_t reinit(const Command &, qvt_ioctl_gen_t &)
{
    return QVT_STATUS_OK;
}

uint32_t set_policy(Command &c, qvt_ioctl_auth_policy_t &r)
{
    if (r.mode > 1)
        return QVT_STATUS_EINVAL;
    AuthSettings a = c.fn().auth();
    a.policy = r.mode != 0;
    c.edit_fn().set_auth(a);
    return QVT_STATUS_OK;
}

uint32_t set_algo(Command &c, qvt_ioctl_auth_algo_t &r)
{
    if (r.algo < QVT_AUTH_ALGO_MD5 || r.algo > QVT_AUTH_ALGO_SM)
        return QVT_STATUS_EINVAL;
    AuthSettings a = c.fn().auth();
    a.algo = r.algo;
    c.edit_fn().set_auth(a);
    return QVT_STATUS_OK;
}

uint32_t set_group(Command &c, qvt_ioctl_auth_group_t &r)
{
    switch (r.group) {
    case QVT_AUTH_GROUP_DHNULL:
    case QVT_AUTH_GROUP_DH768:
    case QVT_AUTH_GROUP_DH1024:
    case QVT_AUTH_GROUP_DH1280:
    case QVT_AUTH_GROUP_DH1536:
    case QVT_AUTH_GROUP_ALL:
        break;
    default:
        return QVT_STATUS_EINVAL;
    }
    AuthSettings a = c.fn().auth();
    a.group = r.group;
    c.edit_fn().set_auth(a);
    return QVT_STATUS_OK;
}

uint32_t set_secretsource(Command &c, qvt_ioctl_auth_secretsource_t &r)
{
    if (r.source < QVT_AUTH_SECSRC_LOCAL || r.source > QVT_AUTH_SECSRC_TACACS)
        return QVT_STATUS_EINVAL;
    AuthSettings a = c.fn().auth();
    a.source = r.source;
    c.edit_fn().set_auth(a);
    return QVT_STATUS_OK;
}

// The codes, with the clear text beside them or (codes recorded earlier)
// alone. Codes that do not match the clear text, or that no byte gives, are
// refused; only the codes are kept.
uint32_t set_secretstring(Command &c, qvt_ioctl_auth_secretstring_t &r)
{
    if (r.len > QVT_AUTH_SECRET_CODES)
        return QVT_STATUS_EINVAL;
    size_t text_len = strnlen(r.secret, sizeof r.secret);
    if (text_len != 0 && text_len != r.len)
        return QVT_STATUS_EINVAL;
    for (size_t i = 0; i < r.len; i++) {
        bool ok = text_len ? r.encrypt[i] == scramble((uint8_t)r.secret[i]) : is_code(r.encrypt[i]);
        if (!ok)
            return QVT_STATUS_EINVAL;
    }
    AuthSettings a = c.fn().auth();
    a.codes.assign(r.encrypt, r.encrypt + r.len);
    a.text_checked = text_len != 0;
    c.edit_fn().set_auth(a);
    return QVT_STATUS_OK;
}

// The journal keeps the secret command's length, codes and a clear-text
// field of zeros.
void scrub_secret(uint8_t *payload, size_t len)
{
    const size_t off = offsetof(qvt_ioctl_auth_secretstring_t, secret);
    if (len > off)
        memset(payload + off, 0,
               len - off < QVT_AUTH_SECRET_BYTES ? len - off : QVT_AUTH_SECRET_BYTES);
}

const CommandRow kRows[] = {
    row<qvt_ioctl_auth_attr_t, get_attr>(QVT_IOCMD_AUTH_GET_ATTR, kFcSide),
    row<qvt_ioctl_auth_stats_t, get_stats>(QVT_IOCMD_AUTH_GET_STATS, kFcSide),
    row<qvt_ioctl_gen_t, reset_stats>(QVT_IOCMD_AUTH_RESET_STATS, kFcSide),
    row<qvt_ioctl_gen_t, reinit>(QVT_IOCMD_AUTH_REINIT, kFcSide),
    row<qvt_ioctl_auth_policy_t, set_policy>(QVT_IOCMD_AUTH_SET_POLICY, kFcSide | kForcible),
    row<qvt_ioctl_auth_algo_t, set_algo>(QVT_IOCMD_AUTH_SET_ALGO, kFcSide | kForcible),
    row<qvt_ioctl_auth_group_t, set_group>(QVT_IOCMD_AUTH_SET_GROUP, kFcSide | kForcible),
    row<qvt_ioctl_auth_secretsource_t, set_secretsource>(QVT_IOCMD_AUTH_SET_SECRETSOURCE,
                                                         kFcSide | kForcible),
    journal_scrubbed(row<qvt_ioctl_auth_secretstring_t, set_secretstring>(
                         QVT_IOCMD_AUTH_SET_SECRETSTRING, kFcSide | kForcible),
                     scrub_secret),
};

}  // namespace

extern const AreaRows auth_area = {kRows, sizeof kRows / sizeof kRows[0]};

}  // namespace qvtsim
