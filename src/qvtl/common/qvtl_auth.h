#ifndef QVTL_AUTH_H
#define QVTL_AUTH_H

// FC-SP (DH-CHAP) authentication of an FC port: attributes and counters,
// restart, and the settings (policy, hash algorithm, DH group, secret source,
// shared secret), each accepted by the driver and then recorded in the
// configuration file.
//
// The shared secret reaches the driver as clear text beside a code per
// character, and the file keeps only the codes. The scramble that makes the
// codes only obscures: its constants are fixed and public (qvt_ids.h), and
// the codes open the port as well as the secret does. What protects them is
// the file's mode (0600), not the scramble. Neither the secret nor its codes
// are ever logged.

#include <cstdint>

#include "qvt_auth_records.h"
#include "qvt_defs.h"
#include "qvt_status.h"
#include "qvtl_stats_nvpair.h"
#include "qvtl_types.h"

// The longest secret taken: 85 codes of up to 5 digits joined by "," fill
// at most 509 of the 511 characters the file keeps for them.
#define QVTL_AUTH_SECRET_MAX 85

// The code of one secret character: the byte, taken as signed and widened
// to 32 bits, raised to the scramble exponent modulo the scramble modulus.
uint32_t qvtl_auth_scramble(uint8_t ch);

// Reads the port's authentication attributes. The reply's record is copied
// out whenever the command reached the driver, also when it refused.
// Returns the transport's status, else the driver's.
qvt_status_t qvtl_auth_get_attr(qvtl_t *qvtl, qvt_auth_attr_t *attr);
// Reads the counters. When the command reached the driver the counters are
// copied out and *stats_desc points at their descriptor table; otherwise
// neither is touched. Returns the transport's status, else the driver's.
qvt_status_t qvtl_auth_get_stats(qvtl_t *qvtl, const qvtl_stats_t **stats_desc,
                                 qvt_auth_stats_t *stats);
// Clears the counters; restarts authentication. The driver's status.
qvt_status_t qvtl_auth_reset_stats(qvtl_t *qvtl);
qvt_status_t qvtl_auth_reinit(qvtl_t *qvtl);

// The settings: sent to the driver, and once it accepted them recorded in
// the configuration file. Returns the transport's or the driver's refusal
// (nothing recorded), else the file's load status or QVT_STATUS_CNFG_FAILED
// when its rewrite failed (the driver keeps the new setting).
qvt_status_t qvtl_auth_set_policy(qvtl_t *qvtl, qvt_boolean_t mode);
qvt_status_t qvtl_auth_set_algo(qvtl_t *qvtl, qvt_auth_algo_t algo);
qvt_status_t qvtl_auth_set_group(qvtl_t *qvtl, qvt_auth_group_t group);
qvt_status_t qvtl_auth_set_secretsource(qvtl_t *qvtl, qvt_auth_secretsource_t source);
// The shared secret (null or "" clears it). A secret longer than
// QVTL_AUTH_SECRET_MAX characters is QVT_STATUS_EINVAL: nothing is sent or
// recorded. The clear text is wiped from the command buffer afterwards.
qvt_status_t qvtl_auth_set_secretstring(qvtl_t *qvtl, const char *secret);
// Sends `count` codes as recorded in the file, without clear text; records
// nothing. A count above 256, or codes missing for a non-zero count, is
// QVT_STATUS_EINVAL with nothing sent. The driver's status.
qvt_status_t qvtl_auth_set_encryptstring(qvtl_t *qvtl, const uint32_t *codes, uint16_t count);

#endif  // QVTL_AUTH_H
