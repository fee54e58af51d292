// FC-SP (DH-CHAP) authentication of an FC port in the data layer: settings
// and state read into a fixed record, changed settings applied in a fixed
// order, a restart, and the authentication counters. The port is named by
// its port WWN text. Results: 0, -1 for a null record, -4 when no port has
// the WWN, else the access library's status.
#ifndef AGENT_LIB_AGTLIBPORTAUTH_H
#define AGENT_LIB_AGTLIBPORTAUTH_H

#include <json/json.h>

// Change flags of portAuthentication_t::valid.
enum {
    PORT_AUTH_VALID_POLICY = 0x01,
    PORT_AUTH_VALID_ALGO = 0x02,
    PORT_AUTH_VALID_SECRET = 0x10,
};

// The longest shared secret taken, in characters.
constexpr int kPortAuthSecretMax = 64;

typedef struct _portAuthentication_s {
    bool status;                          // policy on (read: the state is not "no_auth")
    int algo;                             // qvt_auth_algo_t
    int dh_grp;                           // qvt_auth_group_t (read only)
    int source;                           // always 1 (local) when read
    int secretLen;                        // read: 20 when a secret is set, else 0
    char secret[kPortAuthSecretMax + 1];  // written only, never filled by a read
    char statusStr[32];
    char authErrStr[128];
    char valid[1];
} portAuthentication_t;

extern "C" {

int hba_getPortAuthentication(const char *portWwn, portAuthentication_t *auth);
// Applies the flagged items in the order algorithm, secret, policy and stops
// at the first failure (items before it stay applied). A secret longer than
// 64 characters, or not terminated inside its field, is -1 with nothing
// sent. Nothing flagged: 0 and nothing sent.
int hba_setPortAuthentication(const char *portWwn, portAuthentication_t *auth);
// Turns the policy off and, when that worked, on again.
int hba_resetPortAuthentication(const char *portWwn);
// Appends the fourteen authentication counter rows.
int hba_getPortAuthStatistics(const char *portWwn, Json::Value &rows);
int hba_resetPortAuthStatistics(const char *portWwn);

}  // extern "C"

#endif
