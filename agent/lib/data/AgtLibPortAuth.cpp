/*
 * Reads, changes and restarts the authentication settings of an FC port and reports its
 * authentication counters. Each call looks the port up by WWN, holds the reference while it talks
 * to the driver, and returns the first failing status unchanged. Settings travel in one record
 * used in both directions: a read overwrites it completely, while a write looks only at the items
 * flagged in `valid`. The secret goes one way, since a read tells only whether one is set.
 */
#include "AgtLibPortAuth.h"

#include <cstring>
#include <string>

#include "AgtLibCommon.h"
#include "AgtLibInventory.h"
#include "AgtLibLookup.h"
#include "AgtLibPortRef.h"
#include "AgtLibResult.h"
#include "AgtLibStats.h"
#include "FixedText.h"
#include "qvt_auth_records.h"
#include "qvtl_auth.h"
#include "qvtl_state_names.h"

namespace {

// What a read reports as the secret's length when one is set: the real
// length is never told.
constexpr int kReportedSecretLen = 20;

// The state text, and for a rejected authentication the reject reason and
// its explanation: "failed(Auth fail-Auth fail)".
std::string authErrorText(const qvt_auth_attr_t &a)
{
    // A reject code counts only when the state is nonzero and the code lies in 1 to 254. With code
    // 0 or 255, or in state 0, the plain state text is returned without brackets.
    std::string text = qvtl_auth_status_to_string(a.status);
    if (a.status != 0 && a.rjt_code >= 1 && a.rjt_code <= 254)
        text = text + "(" + qvtl_auth_rej_code_to_string(a.rjt_code) + "-" +
               qvtl_auth_rej_code_exp_to_string(a.rjt_code_exp) + ")";
    return text;
}

// The receive and transmit sets share the row ids 4201 to 4206, so only the prefix tells them
// apart: "auth_rx_stats - auth_rjts" against "auth_tx_stats - auth_rjts". Code that looks up a row
// by id alone would mix the two directions.
void appendProtoRows(Json::Value &rows, const char *prefix, const auth_proto_stats_t &p)
{
    const std::string pre = std::string(prefix) + " - ";
    agtAppendStatsRow(rows, {4201, pre + "auth_rjts", uint32_to_str(p.auth_rjts)});
    agtAppendStatsRow(rows, {4202, pre + "auth_negs", uint32_to_str(p.auth_negs)});
    agtAppendStatsRow(rows, {4203, pre + "auth_dones", uint32_to_str(p.auth_dones)});
    agtAppendStatsRow(rows, {4204, pre + "dhchap_challenges", uint32_to_str(p.dhchap_challenges)});
    agtAppendStatsRow(rows, {4205, pre + "dhchap_replies", uint32_to_str(p.dhchap_replies)});
    agtAppendStatsRow(rows, {4206, pre + "dhchap_successes", uint32_to_str(p.dhchap_successes)});
}

}  // namespace

int hba_getPortAuthentication(const char *portWwn, portAuthentication_t *auth)
{
    if (auth == nullptr)
        return AGT_LIB_INVALID_INPUT_ERROR;
    AgtPortRef port(AgtPortBy::Wwn, portWwn);
    qvtl_t *h = port.handle();
    if (h == nullptr)
        return AGT_LIB_PORT_NOT_FOUND;
    qvt_auth_attr_t attr{};
    const qvt_status_t st = qvtl_auth_get_attr(h, &attr);
    if (st != QVT_STATUS_OK)
        return st;
    *auth = portAuthentication_t{};
    // The whole record was reset just before this, including `secret` and `valid`, and only after
    // the read had succeeded. On an error the caller's record is unchanged.
    auth->status = attr.status != 0;
    auth->algo = static_cast<int>(attr.algo);
    auth->dh_grp = static_cast<int>(attr.dh_grp);
    auth->source = QVT_AUTH_SECSRC_LOCAL;
    auth->secretLen = attr.secret_set ? kReportedSecretLen : 0;
    agtCopyText(auth->statusStr, std::string(qvtl_auth_status_to_string(attr.status)));
    agtCopyText(auth->authErrStr, authErrorText(attr));
    return AGT_LIB_OK;
}

// The secret is checked before the port is looked up, so an oversized secret is reported even for
// an unknown WWN. For a field without a terminator strnlen answers the field size, 65, which
// exceeds 64 and is refused as well.
int hba_setPortAuthentication(const char *portWwn, portAuthentication_t *auth)
{
    if (auth == nullptr)
        return AGT_LIB_INVALID_INPUT_ERROR;
    // `char` may be signed, so the byte goes through unsigned char first. A byte of 0x80 then
    // gives 128 and not a value with all the upper bits set.
    const unsigned flags = static_cast<unsigned char>(auth->valid[0]);
    // A secret that does not fit the field is refused before anything is sent.
    if ((flags & PORT_AUTH_VALID_SECRET) &&
        strnlen(auth->secret, sizeof auth->secret) > static_cast<size_t>(kPortAuthSecretMax))
        return AGT_LIB_INVALID_INPUT_ERROR;
    AgtPortRef port(AgtPortBy::Wwn, portWwn);
    qvtl_t *h = port.handle();
    if (h == nullptr)
        return AGT_LIB_PORT_NOT_FOUND;
    // This is also the answer when no known flag is set.
    qvt_status_t st = QVT_STATUS_OK;
    if (flags & PORT_AUTH_VALID_ALGO) {
        st = qvtl_auth_set_algo(h, static_cast<qvt_auth_algo_t>(auth->algo));
        if (st != QVT_STATUS_OK)
            return st;
    }
    if (flags & PORT_AUTH_VALID_SECRET) {
        st = qvtl_auth_set_secretstring(h, auth->secret);
        if (st != QVT_STATUS_OK)
            return st;
    }
    // The policy comes last, so it is touched only once a flagged algorithm and secret have been
    // accepted.
    if (flags & PORT_AUTH_VALID_POLICY)
        st = qvtl_auth_set_policy(h, auth->status ? QVT_TRUE : QVT_FALSE);
    return st;
}

// The sequence always ends by asking for the policy to be on, without reading what it was before.
// If the second call fails, its status is returned and the policy may be left off.
int hba_resetPortAuthentication(const char *portWwn)
{
    AgtPortRef port(AgtPortBy::Wwn, portWwn);
    qvtl_t *h = port.handle();
    if (h == nullptr)
        return AGT_LIB_PORT_NOT_FOUND;
    const qvt_status_t st = qvtl_auth_set_policy(h, QVT_FALSE);
    if (st != QVT_STATUS_OK)
        return st;
    return qvtl_auth_set_policy(h, QVT_TRUE);
}

int hba_getPortAuthStatistics(const char *portWwn, Json::Value &rows)
{
    AgtPortRef port(AgtPortBy::Wwn, portWwn);
    qvtl_t *h = port.handle();
    if (h == nullptr)
        return AGT_LIB_PORT_NOT_FOUND;
    qvt_auth_stats_t stats{};
    const qvtl_stats_t *table = nullptr;
    const qvt_status_t st = qvtl_auth_get_stats(h, &table, &stats);
    if (st != QVT_STATUS_OK)
        return st;
    // The rows are built by hand with fixed ids, so the descriptor table returned by the query is
    // not used. Two totals plus six rows per direction give fourteen, in the order written here
    // and not sorted by id.
    agtAppendStatsRow(rows, {4402, "successes", uint32_to_str(stats.auth_successes)});
    agtAppendStatsRow(rows, {4401, "failures", uint32_to_str(stats.auth_failures)});
    appendProtoRows(rows, "auth_rx_stats", stats.auth_rx_stats);
    appendProtoRows(rows, "auth_tx_stats", stats.auth_tx_stats);
    return AGT_LIB_OK;
}

int hba_resetPortAuthStatistics(const char *portWwn)
{
    AgtPortRef port(AgtPortBy::Wwn, portWwn);
    qvtl_t *h = port.handle();
    if (h == nullptr)
        return AGT_LIB_PORT_NOT_FOUND;
    return qvtl_auth_reset_stats(h);
}
