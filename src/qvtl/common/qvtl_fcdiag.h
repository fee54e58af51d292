#ifndef QVTL_FCDIAG_H
#define QVTL_FCDIAG_H

// Fabric diagnostics: real FC frames sent from a host port through the FC
// pass-through (the switch port's link beacon, FC ping and trace route
// through the fabric configuration server, ELS ECHO to a remote port), the
// reading of trace-route replies, and the texts of the reject codes that
// ELS, CT and trace-route replies carry.

#include <cstdint>

#include "qvt_defs.h"
#include "qvt_status.h"
#include "qvtl_types.h"

// Size of the caller's buffer each text function writes into: the message is
// cut to QVTL_FCDIAG_TEXT_SIZE - 1 characters and always terminated.
#define QVTL_FCDIAG_TEXT_SIZE 64

// Each writes the message of `code` into `buf` (at least
// QVTL_FCDIAG_TEXT_SIZE bytes); a null `buf` is left alone.
void qvtl_ls_rjt_reason(uint8_t code, char *buf);              // LS_RJT reason
void qvtl_ls_rjt_reason_expl(uint8_t code, char *buf);         // LS_RJT explanation
void qvtl_ftrc_strc_rjt_reason_expl(uint8_t code, char *buf);  // trace-route reject
void qvtl_fcct_rjt_reason(uint8_t code, char *buf);            // CT reject reason
void qvtl_fcct_rjt_reason_expl(uint8_t code, char *buf);       // CT explanation

// Beacon parameters of the switch port, host order (sent big-endian).
typedef struct link_e2e_beacon_param_s {
    uint8_t beacon_type;
    uint8_t beacon_frequency;
    uint16_t beacon_duration;
} link_e2e_beacon_param_t;
static_assert(sizeof(link_e2e_beacon_param_t) == 4, "");

// Layout of a trace-route reply: the 16-byte CT header, 32 fixed payload
// bytes, then path entries of 36 bytes; a caller's 1024-byte buffer holds
// at most 27 of them.
#define QVTL_FTRACE_RSP_REJ_REASON_OFFSET 40
#define QVTL_FTRACE_RSP_NUM_ENTRIES_OFFSET 44
#define QVTL_FTRACE_RSP_PATH_OFFSET 48
#define QVTL_FTRACE_PATH_ENTRY_SIZE 36
#define QVTL_FTRACE_MAX_PATH_ENTRIES 27

// One switch on a trace-route path, host order.
typedef struct fcgs_ftrace_path_info_s {
    wwn_t switch_name;
    uint32_t domain_id;
    wwn_t ingress_port_name;
    uint32_t ingress_phys_port_num;
    wwn_t egress_port_name;
    uint32_t egress_phys_port_num;
} fcgs_ftrace_path_info_t;

// Switches the link end-to-end beacon of the attached switch port on
// (`beacon` 1, with `param`) or off by an ELS to the fabric controller.
// Refused unsent: `*rspsz` under 12 (QVT_STATUS_EINVAL), the port without an
// address (QVT_STATUS_PORT_OFFLINE), on while already on
// (QVT_STATUS_LBEACON_ON) or while the port beacon is on
// (QVT_STATUS_BEACON_ON), off while off (QVT_STATUS_LBEACON_OFF). An accept
// records the new state in the driver and gives that command's result; an
// empty reply QVT_STATUS_FAILED; a reject QVT_STATUS_SINGLE_BEACON_ALLOWED,
// QVT_STATUS_BEACON_NOT_SUPP_BY_SWITCH or QVT_STATUS_FCPT_LS_RJT; anything
// else QVT_STATUS_EPROTOCOL.
qvt_status_t qvtl_fcdiag_beacon_swport(qvtl_t *qvtl, qvt_boolean_t beacon,
                                       link_e2e_beacon_param_t param, void *rsp, uint32_t *rspsz);

// FC ping of the remote port `rpwwn` from the logical port `lpwwn` through
// the fabric configuration server. The reply is left in `rsp` (`*rspsz` in:
// its size, out: the length received). Returns the attribute read's or the
// pass-through's failure, QVT_STATUS_PORT_OFFLINE for a logical port
// without an address, QVT_STATUS_FABRIC_RJT for a CT reject, and
// QVT_STATUS_EPROTOCOL for a reply without a whole CT header or, when
// accepted, without the ping token in its first payload word.
qvt_status_t qvtl_fcdiag_fcping(qvtl_t *qvtl, uint16_t vf_id, wwn_t lpwwn, wwn_t rpwwn, void *rsp,
                                uint32_t *rspsz);
// FC trace route from `lpwwn` to `rpwwn`, judged as the ping (the token is
// the second payload word). Read the path with qvtl_fcdiag_ftrace_path_count
// and qvtl_fcdiag_ftrace_path_entry.
qvt_status_t qvtl_fcdiag_fctraceroute(qvtl_t *qvtl, uint16_t vf_id, wwn_t lpwwn, wwn_t rpwwn,
                                      void *rsp, uint32_t *rspsz);
// ELS ECHO of `*rspsz` bytes (4 to 128, else QVT_STATUS_EINVAL unsent) to
// the remote port `rpwwn`. Returns the attribute reads' or the
// pass-through's failure, QVT_STATUS_PORT_OFFLINE or
// QVT_STATUS_RPORT_OFFLINE for a port without an address,
// QVT_STATUS_FCPT_LS_RJT for an LS_RJT, QVT_STATUS_FAILED for an empty
// reply (no answer is no echo), else QVT_STATUS_OK (the echoed bytes are
// not compared). A remote port that never answers times out in the driver
// (QVT_STATUS_ETIMER).
qvt_status_t qvtl_fcdiag_fcecho(qvtl_t *qvtl, uint16_t vf_id, wwn_t lpwwn, wwn_t rpwwn, void *rsp,
                                uint32_t *rspsz);

// The number of whole path entries a trace-route reply of `rspsz` bytes
// holds: the count it claims, bounded by the bytes that arrived and by
// QVTL_FTRACE_MAX_PATH_ENTRIES; 0 for a reply shorter than its fixed part.
uint32_t qvtl_fcdiag_ftrace_path_count(const void *rsp, uint32_t rspsz);
// Decodes path entry `index` (below the count above) into `out`; false,
// leaving `out` untouched, for an entry the reply does not hold.
bool qvtl_fcdiag_ftrace_path_entry(const void *rsp, uint32_t rspsz, uint32_t index,
                                   fcgs_ftrace_path_info_t *out);

#endif  // QVTL_FCDIAG_H
