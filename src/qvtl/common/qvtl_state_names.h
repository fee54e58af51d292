#ifndef QVTL_STATE_NAMES_H
#define QVTL_STATE_NAMES_H

// Display texts of the small integers the drivers report (states, speeds,
// roles, reasons), the port log's module and event names, the SFP media names
// and the one-byte checksum. All texts are static and shared: callers must
// neither change nor free them. Every function is safe on any thread.

#include <cstdint>

#include "qvt_defs.h"

// One row of a name table; a table ends with a row whose code is -1.
struct qvt_state_s {
    int code;
    const char *str;
};
typedef struct qvt_state_s qvt_state_t;

// Each lookup returns the text of the value's row, or "unknown" when the
// table has no row for it (-1, the terminator's code, never matches).
const char *qvtl_flash_status_to_string(uint32_t value);
const char *qvtl_flash_part_type_to_string(uint32_t value);
const char *qvtl_ioc_state_to_string(uint32_t value);
const char *qvtl_faa_source_to_string(uint32_t value);
const char *qvtl_faa_state_to_string(uint32_t value);
const char *qvtl_port_states_to_string(uint32_t value);
const char *qvtl_port_speed_to_string(uint32_t value);
const char *qvtl_port_type_to_string(uint32_t value);
const char *qvtl_port_topology_to_string(uint32_t value);
const char *qvtl_rport_state_to_string(uint32_t value);
const char *qvtl_itnim_state_to_string(uint32_t value);
const char *qvtl_auth_status_to_string(uint32_t value);
const char *qvtl_auth_algo_to_string(uint32_t value);
const char *qvtl_auth_group_to_string(uint32_t value);
const char *qvtl_auth_rej_code_to_string(uint32_t value);
const char *qvtl_auth_rej_code_exp_to_string(uint32_t value);
const char *qvtl_vport_state_to_string(uint32_t value);
const char *qvtl_log_severity_to_string(uint32_t value);
const char *qvtl_qos_state_to_string(uint32_t value);
const char *qvtl_qos_priority_to_string(uint32_t value);
const char *qvtl_port_linkstate_rsn_to_string(uint32_t value);
const char *qvtl_ethport_cee_state_to_string(uint32_t value);
const char *qvtl_trunk_state_to_string(uint32_t value);
const char *qvtl_trunk_link_state_to_string(uint32_t value);
const char *qvtl_trunk_link_fctl_to_string(uint32_t value);
const char *qvtl_cee_status_to_string(uint32_t value);
const char *qvtl_vmq_state_to_string(uint32_t value);
const char *qvtl_mode_to_string(uint32_t value);
const char *qvtl_lport_role_to_string(uint32_t value);
const char *qvtl_bbcr_state_to_string(uint32_t value);
const char *qvtl_bbcr_err_reason_to_string(uint32_t value);
const char *qvtl_fec_state_to_string(uint32_t value);
const char *qvtl_diag_dport_test_status_to_string(uint32_t value);
const char *qvtl_diag_dport_test_opmode_to_string(uint32_t value);

// Port log names: each entry is 8 bytes, NUL-padded.
enum {
    QVT_PLOG_MID_COUNT = 9,
    QVT_PLOG_EID_COUNT = 26,
    QVT_PLOG_NAME_LEN = 8,
};

// Returns the name of a port log module id (0..8) or event id (0..25). An
// index outside the array returns entry 0 ("Invalid") instead of reading
// past it.
const char *qvt_plog_mid_strings(int index);
const char *qvt_plog_eid_strings(int index);

// Returns the short name of an SFP media value; above 5 it is "--", the
// unknown media's name.
const char *qvtl_get_sfp_media(uint32_t media);

// Returns the byte (0..255) that, added to the count bytes of buf, makes
// their sum 0 modulo 256; 0 for an empty buffer.
uint32_t qvtl_checksum_u8(const void *buf, uint32_t count);

#endif  // QVTL_STATE_NAMES_H
