/*
 * Defines the payloads with which authentication is queried and configured on a function. The
 * records share an 8-byte start with the status word and the instance number, and the data follows
 * at offset 8. Each command code carries its payload size, and static asserts tie every record to
 * its code, so neither can be changed alone. Policy, algorithm, group and secret source are set
 * one at a time through records of the same shape, while the secret has a larger record of its
 * own.
 */
#ifndef QVT_AUTH_RECORDS_H
#define QVT_AUTH_RECORDS_H

// Driver records and command codes of FC-SP (DH-CHAP) authentication.

#include <cstddef>
#include <cstdint>

#include "qvt_defs.h"
#include "qvt_ioctl.h"

// The size is in bits 16 to 29 of a code: 0x028 is 40 bytes, the 8-byte start plus the 32-byte
// attributes.
#define QVT_IOCMD_AUTH_GET_ATTR 0xC028BD01u
#define QVT_IOCMD_AUTH_GET_STATS 0xC040BD02u
// The size 0x008 of this code and the next leaves room for the common start alone; these commands
// carry no data of their own.
#define QVT_IOCMD_AUTH_RESET_STATS 0xC008BD03u
#define QVT_IOCMD_AUTH_REINIT 0xC008BD04u
#define QVT_IOCMD_AUTH_SET_POLICY 0xC010BD05u
#define QVT_IOCMD_AUTH_SET_ALGO 0xC010BD06u
#define QVT_IOCMD_AUTH_SET_GROUP 0xC010BD07u
#define QVT_IOCMD_AUTH_SET_SECRETSOURCE 0xC010BD08u
// 0x508 is 1288 bytes: 8 for the start, 256 codes of 4 bytes each and 256 characters.
#define QVT_IOCMD_AUTH_SET_SECRETSTRING 0xC508BD09u

// Room of the secret command: codes and clear-text characters.
#define QVT_AUTH_SECRET_CODES 256
#define QVT_AUTH_SECRET_BYTES 256

enum qvt_auth_secretsource : uint32_t {
    // Starts at 1, so a zeroed record names no valid source.
    QVT_AUTH_SECSRC_LOCAL = 1,
    QVT_AUTH_SECSRC_RADIUS = 2,
    QVT_AUTH_SECSRC_TACACS = 3,
};
typedef enum qvt_auth_secretsource qvt_auth_secretsource_t;

typedef struct qvt_auth_attr_s {
    uint32_t status;    // qvt_auth_status_t
    uint32_t algo;      // configured qvt_auth_algo_t
    // Kept apart from the configured value; show or compare the one that is meant, as the two
    // fields can differ.
    uint32_t neg_algo;  // negotiated qvt_auth_algo_t
    uint32_t rsvd1;
    uint32_t dh_grp;        // qvt_auth_group_t
    uint32_t rjt_code;      // qvt_auth_rej_code_t
    uint32_t rjt_code_exp;  // qvt_auth_rej_code_exp_t
    // The attributes tell only whether a secret exists; no field here returns the secret itself.
    uint8_t secret_set;     // non-zero when a secret is configured
    uint8_t resv[3];
} qvt_auth_attr_t;
static_assert(sizeof(qvt_auth_attr_t) == 32, "");
static_assert(offsetof(qvt_auth_attr_t, dh_grp) == 16, "");
static_assert(offsetof(qvt_auth_attr_t, secret_set) == 28, "");

// Used once for each direction in the statistics, so a counter added here moves the transmit block
// and changes the command's size twice over.
typedef struct auth_proto_stats_s {
    uint32_t auth_rjts;
    uint32_t auth_negs;
    uint32_t auth_dones;
    uint32_t dhchap_challenges;
    uint32_t dhchap_replies;
    uint32_t dhchap_successes;
} auth_proto_stats_t;
static_assert(sizeof(auth_proto_stats_t) == 24, "");

typedef struct qvt_auth_stats_s {
    uint32_t auth_failures;
    uint32_t auth_successes;
    auth_proto_stats_t auth_rx_stats;
    auth_proto_stats_t auth_tx_stats;
} qvt_auth_stats_t;
static_assert(sizeof(qvt_auth_stats_t) == 56, "");
static_assert(offsetof(qvt_auth_stats_t, auth_rx_stats) == 8, "");
static_assert(offsetof(qvt_auth_stats_t, auth_tx_stats) == 32, "");

typedef struct qvt_ioctl_auth_attr_s {
    uint32_t status;
    uint16_t qvtd_num;
    uint16_t rsvd;
    qvt_auth_attr_t attr;
} qvt_ioctl_auth_attr_t;
static_assert(sizeof(qvt_ioctl_auth_attr_t) == 40, "");
static_assert(sizeof(qvt_ioctl_auth_attr_t) == QVT_IOCMD_SIZE(QVT_IOCMD_AUTH_GET_ATTR), "");
static_assert(offsetof(qvt_ioctl_auth_attr_t, attr) == 8, "");

typedef struct qvt_ioctl_auth_stats_s {
    uint32_t status;
    uint16_t qvtd_num;
    uint16_t rsvd;
    qvt_auth_stats_t stats;
} qvt_ioctl_auth_stats_t;
static_assert(sizeof(qvt_ioctl_auth_stats_t) == 64, "");
static_assert(sizeof(qvt_ioctl_auth_stats_t) == QVT_IOCMD_SIZE(QVT_IOCMD_AUTH_GET_STATS), "");
static_assert(offsetof(qvt_ioctl_auth_stats_t, stats) == 8, "");

// One 32-bit setting (policy, algorithm, group or secret source).
#define QVT_AUTH_SETTING_RECORD(name, field)                                                       \
    typedef struct name##_s {                                                                      \
        uint32_t status;                                                                           \
        uint16_t qvtd_num;                                                                         \
        uint16_t rsvd;                                                                             \
        uint32_t field;                                                                            \
        uint32_t rsvd1;                                                                            \
    } name##_t;                                                                                    \
    static_assert(sizeof(name##_t) == 16, "");                                                     \
    static_assert(offsetof(name##_t, field) == 8, "");

// The macro supplies the closing semicolon, so none follows here. All four records are 16 bytes
// with the value at offset 8; a record sent under another setting's code would still pass the size
// checks, so the code alone tells which setting changes.
QVT_AUTH_SETTING_RECORD(qvt_ioctl_auth_policy, mode)  // qvt_boolean_t
QVT_AUTH_SETTING_RECORD(qvt_ioctl_auth_algo, algo)
QVT_AUTH_SETTING_RECORD(qvt_ioctl_auth_group, group)
QVT_AUTH_SETTING_RECORD(qvt_ioctl_auth_secretsource, source)
#undef QVT_AUTH_SETTING_RECORD

static_assert(sizeof(qvt_ioctl_auth_policy_t) == QVT_IOCMD_SIZE(QVT_IOCMD_AUTH_SET_POLICY), "");
static_assert(sizeof(qvt_ioctl_auth_algo_t) == QVT_IOCMD_SIZE(QVT_IOCMD_AUTH_SET_ALGO), "");
static_assert(sizeof(qvt_ioctl_auth_group_t) == QVT_IOCMD_SIZE(QVT_IOCMD_AUTH_SET_GROUP), "");
static_assert(sizeof(qvt_ioctl_auth_secretsource_t) ==
                  QVT_IOCMD_SIZE(QVT_IOCMD_AUTH_SET_SECRETSOURCE),
              "");

// The shared secret: its scrambled codes and its clear text side by side.
typedef struct qvt_ioctl_auth_secretstring_s {
    uint32_t status;
    uint16_t qvtd_num;
    // Takes the place of the reserved word in the other records. Use it for the length instead of
    // searching for a terminator: a secret of 256 characters fills the text field and leaves no
    // zero byte.
    uint16_t len;  // characters of the secret
    // 256 codes of 4 bytes take 1024 bytes, which puts the clear text at offset 1032.
    uint32_t encrypt[QVT_AUTH_SECRET_CODES];
    char secret[QVT_AUTH_SECRET_BYTES];  // zero-filled after the text
} qvt_ioctl_auth_secretstring_t;
static_assert(sizeof(qvt_ioctl_auth_secretstring_t) == 1288, "");
static_assert(sizeof(qvt_ioctl_auth_secretstring_t) ==
                  QVT_IOCMD_SIZE(QVT_IOCMD_AUTH_SET_SECRETSTRING),
              "");
static_assert(offsetof(qvt_ioctl_auth_secretstring_t, len) == 6, "");
static_assert(offsetof(qvt_ioctl_auth_secretstring_t, encrypt) == 8, "");
static_assert(offsetof(qvt_ioctl_auth_secretstring_t, secret) == 1032, "");

#endif  // QVT_AUTH_RECORDS_H
