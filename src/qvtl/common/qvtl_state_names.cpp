/*
 * Turns numeric codes from the driver and hardware into display text, and computes a byte
 * checksum. Most codes go through tables of code and text rows: a generated function binds one
 * table to state_lookup, which scans it up to a row with code -1. The event log names and the SFP
 * media names are instead arrays indexed by the code, with out-of-range values mapped to a
 * fallback entry first. The data is constant and the functions keep no state, so they can be
 * called in any order and from several threads. Returned strings have static storage and must not
 * be freed or changed.
 */
#include "qvtl_state_names.h"

// Pure data, laid out as tables by hand.
// clang-format off

#define QVT_STATE_END {-1, "--"}

// The codes are plain numbers here, 0 to 5; a status of 6 would come out as "unknown".
static const qvt_state_t flash_status_str[] = {
    {0, "good"}, {1, "absent"}, {2, "uninit"}, {3, "bad"}, {4, "empty"}, {5, "badcksum"},
    QVT_STATE_END,
};

// Code 0 has a row of its own, "null", so it can be told from a partition type the table does not
// know, which gives "unknown".
static const qvt_state_t flash_part_type_str[] = {
    {0, "null"},
    {QVT_FLASH_PART_OPTROM, "optrom"},
    {QVT_FLASH_PART_FWIMG, "fw"},
    {QVT_FLASH_PART_FWCFG, "cfg"},
    {QVT_FLASH_PART_DRV, "drv"},
    {QVT_FLASH_PART_BOOT, "boot"},
    {QVT_FLASH_PART_ASIC, "asic"},
    {QVT_FLASH_PART_MFG, "mfg"},
    {QVT_FLASH_PART_OPTROM2, "optrom2"},
    {QVT_FLASH_PART_VPD, "vpd"},
    {QVT_FLASH_PART_PBC, "pbc"},
    {QVT_FLASH_PART_BOOTOVL, "bootovl"},
    {QVT_FLASH_PART_LOG, "log"},
    {QVT_FLASH_PART_PXECFG, "pxecfg"},
    {QVT_FLASH_PART_PXEOVL, "pxeovl"},
    {QVT_FLASH_PART_PORTCFG, "portcfg"},
    {QVT_FLASH_PART_ASICBK, "asicbk"},
    QVT_STATE_END,
};

// Uninitialised (1) and enabling (12) have no row.
static const qvt_state_t ioc_state_str[] = {
    {QVT_IOC_RESET, "reset"},
    {QVT_IOC_SEMWAIT, "semwait"},
    {QVT_IOC_HWINIT, "hwinit"},
    {QVT_IOC_FWMISMATCH, "firmware mismatch"},
    {QVT_IOC_GETATTR, "getattr"},
    {QVT_IOC_OPERATIONAL, "operational"},
    {QVT_IOC_INITFAIL, "init fail"},
    {QVT_IOC_HWFAIL, "hwfail"},
    {QVT_IOC_FAIL, "fail"},
    {QVT_IOC_DISABLING, "disabling"},
    {QVT_IOC_DISABLED, "disabled"},
    {QVT_IOC_ACQ_ADDR, "acq addr"},
    QVT_STATE_END,
};

static const qvt_state_t faa_source_str[] = {
    {QVT_FAA_FACTORY, "Factory"},
    {QVT_FAA_BLADE_SYSTEM, "Blade System"},
    {QVT_FAA_FABRIC, "Fabric"},
    QVT_STATE_END,
};

static const qvt_state_t faa_state_str[] = {
    {QVT_FAA_ENABLED, "Enabled"},
    {QVT_FAA_DISABLED, "Disabled"},
    QVT_STATE_END,
};

// Texts are not unique: both D-port states read "Disabled" like the plain disabled state, while
// the preboot one is marked with a trailing '#'. Do not map a text back to a code or compare texts
// to test a state. The "Unknown" of code 0 also differs in case from the lookup's fallback.
static const qvt_state_t port_states_str[] = {
    {0, "Unknown"},
    {QVT_PORT_ST_UNINIT, "Uninit"},
    {QVT_PORT_ST_ENABLING_QWAIT, "Enabling (qwait)"},
    {QVT_PORT_ST_ENABLING, "Enabling"},
    {QVT_PORT_ST_LINKDOWN, "Linkdown"},
    {QVT_PORT_ST_LINKUP, "Linkup"},
    {QVT_PORT_ST_DISABLING_QWAIT, "Disabling (qwait)"},
    {QVT_PORT_ST_DISABLING, "Disabling"},
    {QVT_PORT_ST_DISABLED, "Disabled"},
    {QVT_PORT_ST_STOPPED, "Stopped"},
    {QVT_PORT_ST_IOCDOWN, "IOC down"},
    {QVT_PORT_ST_IOCDIS, "IOC disabled"},
    {QVT_PORT_ST_FWMISMATCH, "FW mismatch"},
    {QVT_PORT_ST_PREBOOT_DISABLED, "Disabled#"},
    {QVT_PORT_ST_TOGGLING_QWAIT, "Link toggling (qwait)"},
    {QVT_PORT_ST_FAA_MISCONFIG, "FAA cfg error"},
    {QVT_PORT_ST_DPORT, "Disabled"},
    {QVT_PORT_ST_DDPORT, "Disabled"},
    {18, "Invalid"},
    QVT_STATE_END,
};

// The one-digit speeds carry a trailing space so that they are as wide as "10G" and "---";
// trimming it would shift columns that rely on three characters. "Auto" is one character wider.
static const qvt_state_t port_speed_str[] = {
    {QVT_PORT_SPEED_UNKNOWN, "---"},
    {QVT_PORT_SPEED_1GBPS, "1G "},
    {QVT_PORT_SPEED_2GBPS, "2G "},
    {QVT_PORT_SPEED_4GBPS, "4G "},
    {QVT_PORT_SPEED_8GBPS, "8G "},
    {QVT_PORT_SPEED_10GBPS, "10G"},
    {QVT_PORT_SPEED_16GBPS, "16G"},
    {QVT_PORT_SPEED_32GBPS, "32G"},
    {QVT_PORT_SPEED_AUTO, "Auto"},
    QVT_STATE_END,
};

static const qvt_state_t port_type_str[] = {
    {QVT_PORT_TYPE_UNKNOWN, "UN"},
    {QVT_PORT_TYPE_NPORT, "N"},
    {QVT_PORT_TYPE_NLPORT, "NL"},
    {QVT_PORT_TYPE_LPORT, "LP"},
    {QVT_PORT_TYPE_P2P, "P2P"},
    {QVT_PORT_TYPE_VPORT, "VP"},
    QVT_STATE_END,
};

// No topology is shown as "Unknown" with a capital, whereas a value without a row gives the
// lower-case "unknown".
static const qvt_state_t port_topology_str[] = {
    {QVT_PORT_TOPOLOGY_NONE, "Unknown"},
    {QVT_PORT_TOPOLOGY_P2P, "P2P"},
    {QVT_PORT_TOPOLOGY_LOOP, "Loop"},
    {QVT_PORT_TOPOLOGY_AUTO, "Auto"},
    QVT_STATE_END,
};

// The retry state is shown as plain "retry", without naming the login step it belongs to.
static const qvt_state_t rport_state_str[] = {
    {QVT_RPORT_UNINIT, "uninit"},
    {QVT_RPORT_OFFLINE, "offline"},
    {QVT_RPORT_PLOGI, "plogi"},
    {QVT_RPORT_ONLINE, "online"},
    {QVT_RPORT_PLOGI_RETRY, "retry"},
    {QVT_RPORT_NSQUERY, "nsquery"},
    {QVT_RPORT_ADISC, "adisc"},
    {QVT_RPORT_LOGO, "logo"},
    {QVT_RPORT_LOGORCV, "logorecv"},
    {QVT_RPORT_NSDISC, "nsdisc"},
    QVT_STATE_END,
};

// The two HCB states are shown as callbacks, so "online callback" is a different state from
// "online".
static const qvt_state_t itnim_state_str[] = {
    {QVT_ITNIM_OFFLINE, "offline"},
    {QVT_ITNIM_PRLI_SEND, "prli send"},
    {QVT_ITNIM_PRLI_SENT, "prli sent"},
    {QVT_ITNIM_PRLI_RETRY, "prli retry"},
    {QVT_ITNIM_HCB_ONLINE, "online callback"},
    {QVT_ITNIM_ONLINE, "online"},
    {QVT_ITNIM_HCB_OFFLINE, "offline callback"},
    {QVT_ITNIM_INITIATIOR, "initiator"},
    QVT_STATE_END,
};

// The status for unknown has the same text as the lookup's fallback, so the output does not tell
// that code from one missing in the table. No authentication is a separate row, "no_auth".
static const qvt_state_t auth_status_str[] = {
    {QVT_AUTH_STATUS_NONE, "no_auth"},
    {QVT_AUTH_UNINIT, "uninit"},
    {QVT_AUTH_NEG_SEND, "neg_send"},
    {QVT_AUTH_CHAL_WAIT, "chal_wait"},
    {QVT_AUTH_NEG_RETRY, "neg_retry"},
    {QVT_AUTH_REPLY_SEND, "reply_send"},
    {QVT_AUTH_STATUS_WAIT, "status_wait"},
    {QVT_AUTH_SUCCESS, "success"},
    {QVT_AUTH_FAILED, "failed"},
    {QVT_AUTH_STATUS_UNKNOWN, "unknown"},
    QVT_STATE_END,
};

// The last two rows name the same pair of hashes and differ only in order: MS lists MD5 first, SM
// lists SHA1 first.
static const qvt_state_t auth_algo_str[] = {
    {QVT_AUTH_ALGO_MD5, "MD5"},
    {QVT_AUTH_ALGO_SHA1, "SHA1"},
    {QVT_AUTH_ALGO_MS, "MD5,SHA1"},
    {QVT_AUTH_ALGO_SM, "SHA1,MD5"},
    QVT_STATE_END,
};

static const qvt_state_t auth_group_str[] = {
    {QVT_AUTH_GROUP_DHNULL, "DH-NULL"},
    {QVT_AUTH_GROUP_DH768, "DH-768"},
    {QVT_AUTH_GROUP_DH1024, "DH-1024"},
    {QVT_AUTH_GROUP_DH1280, "DH-1280"},
    {QVT_AUTH_GROUP_DH1536, "DH-1536"},
    {QVT_AUTH_GROUP_ALL, "DH-ALL(1,2,3,4)"},
    QVT_STATE_END,
};

// Besides the named reject codes there are two literal ones: 255 shares its text with the logical
// error, and 254 reports a missing password.
static const qvt_state_t auth_rej_code_str[] = {
    {QVT_AUTH_RJT_CODE_AUTH_FAILURE, "Auth fail"},
    {QVT_AUTH_RJT_CODE_LOGICAL_ERR, "Logical err"},
    {255, "Logical err"},
    {254, "no password"},
    QVT_STATE_END,
};

// Explanations that go with the reject codes above. 254 and 255 appear in that table too; here
// they have nothing to add and show a dash instead of "unknown".
static const qvt_state_t auth_rej_code_exp_str[] = {
    {QVT_AUTH_MECH_NOT_USABLE, "Auth Mech"},
    {QVT_AUTH_DH_GROUP_NOT_USABLE, "DH Group"},
    {QVT_AUTH_HASH_FUNC_NOT_USABLE, "Hash Func"},
    {QVT_AUTH_AUTH_XACT_STARTED, "Auth XACT"},
    {QVT_AUTH_AUTH_FAILED, "Auth fail"},
    {QVT_AUTH_INCORRECT_PLD, "Payload"},
    {QVT_AUTH_INCORRECT_PROTO_MSG, "Proto msg"},
    {QVT_AUTH_RESTART_AUTH_PROTO, "Restart Auth"},
    {QVT_AUTH_AUTH_CONCAT_NOT_SUPP, "Auth Concat"},
    {QVT_AUTH_PROTO_VER_NOT_SUPP, "Proto Ver."},
    {255, "-"},
    {254, "-"},
    QVT_STATE_END,
};

// Cleanup (8) has no row.
static const qvt_state_t vport_state_str[] = {
    {QVT_FCS_VPORT_UNINIT, "uninit"},
    {QVT_FCS_VPORT_OFFLINE, "offline"},
    {QVT_FCS_VPORT_FDISC_SEND, "fdisc*"},
    {QVT_FCS_VPORT_FDISC, "fdisc"},
    {QVT_FCS_VPORT_FDISC_RETRY, "fdisc-retry"},
    {QVT_FCS_VPORT_FDISC_RSP_WAIT, "fdisc*"},
    {QVT_FCS_VPORT_ONLINE, "online"},
    {QVT_FCS_VPORT_DELETING, "deleting"},
    {QVT_FCS_VPORT_LOGO_SEND, "logo*"},
    {QVT_FCS_VPORT_LOGO, "logo"},
    {QVT_FCS_VPORT_ERROR, "Error"},
    QVT_STATE_END,
};

// The severities are matched as whole values, so a mask of several severities finds no row unless
// it happens to equal one.
static const qvt_state_t log_severity_str[] = {
    {QVT_LOG_INVALID, "invalid"},
    {QVT_LOG_CRITICAL, "Critical"},
    {QVT_LOG_ERROR, "Error"},
    {QVT_LOG_WARNING, "Warning"},
    {QVT_LOG_INFO, "Info"},
    QVT_STATE_END,
};

// Same texts as the BBCR state table further down, but keyed by different constants, so the two
// are kept apart.
static const qvt_state_t qos_state_str[] = {
    {QVT_QOS_DISABLED, "Disabled"},
    {QVT_QOS_ONLINE, "Online"},
    {QVT_QOS_OFFLINE, "Offline"},
    QVT_STATE_END,
};

// The unknown priority has its own row and reads "Unknown"; a value without a row gives "unknown".
static const qvt_state_t qos_priority_str[] = {
    {QVT_QOS_UNKNOWN, "Unknown"},
    {QVT_QOS_HIGH, "High"},
    {QVT_QOS_MED, "Medium"},
    {QVT_QOS_LOW, "Low"},
    QVT_STATE_END,
};

// The texts are kept exactly as the console has always shown them, including
// the words that run together.
static const qvt_state_t port_linkstate_rsn_str[] = {
    {CEE_LLDP_INFO_AGED_OUT, "Timeout waiting to receive from peer"},
    {CEE_LLDP_SHUTDOWN_TLV_RCVD, "Received LLDP shutdown TLV from peer"},
    {CEE_PEER_NOT_ADVERTISE_DCBX, "Peer not advertising DCBX"},
    {CEE_PEER_NOT_ADVERTISE_PG, "Peer not advertising PG TLV"},
    {CEE_PEER_NOT_ADVERTISE_PFC, "Peer not advertising PFC TLV"},
    {CEE_PEER_NOT_ADVERTISE_FCOE, "Peer not advertising FCOE TLV"},
    {CEE_PG_NOT_COMPATIBLE, "Protocol Error - PG values not compatible"},
    {CEE_PFC_NOT_COMPATIBLE, "Protocol Error - PFC values not compatible"},
    {CEE_FCOE_NOT_COMPATIBLE, "Protocol Error - FCOE values notcompatible"},
    {CEE_BAD_PG_RCVD, "Invalid PGID values received [Valid values 0-7]"},
    {CEE_BAD_BW_RCVD, "Invalid BW values received [Sum of all BW shouldequal to 100]"},
    {CEE_BAD_PFC_RCVD, "Invalid PFC values received [PFCs should beconsistent within a priority group]"},
    {CEE_BAD_APP_PRI_RCVD, "Invalid App values received [At least oneApp priority(s) must be set]"},
    {CEE_FCOE_PRI_PFC_OFF, "PFC disabled for FCoE priority(s)"},
    {CEE_DUP_CONTROL_TLV_RCVD, "Protocol Error - Duplicate Control TLVsreceived"},
    {CEE_DUP_FEAT_TLV_RCVD, "Protocol Error - Duplicate Feature TLVsreceived"},
    {CEE_APPLY_NEW_CFG, "Applying new configuration in progress.Please retry"},
    {CEE_PROTOCOL_INIT, "Protocol Initialization in progress Or Waitingto receive from Peer"},
    {CEE_PHY_LINK_DOWN, "Physical link down"},
    {CEE_ISCSI_NOT_COMPATIBLE, "Protocol Error - ISCSI values notcompatible"},
    {CEE_ISCSI_PRI_PFC_OFF, "PFC disabled for iSCSI priority(s)"},
    {CEE_ISCSI_PRI_OVERLAP_FCOE_PRI, "iSCSI priority(s) overlap FCoE priority(s)"},
    {-1, "Unknown Error."},
};

static const qvt_state_t ethport_cee_state_str[] = {
    {QVT_ETHPORT_CEE_LINKDOWN, "Linkdown"},
    {QVT_ETHPORT_CEE_LINKUP, "Linkup"},
    QVT_STATE_END,
};

// Online and offline are worded as link states here, matching the texts of the per-link table
// below.
static const qvt_state_t trunk_state_str[] = {
    {QVT_TRUNK_DISABLED, "Disabled"},
    {QVT_TRUNK_ONLINE, "Linkup"},
    {QVT_TRUNK_OFFLINE, "Linkdown"},
    QVT_STATE_END,
};

// Only the first row is a working link. The others are all down states, and the three "Mis" texts
// give a mismatch as the cause.
static const qvt_state_t trunk_link_state_str[] = {
    {QVT_TRUNK_LINK_STATE_UP, "Linkup"},
    {QVT_TRUNK_LINK_STATE_DN_LINKDN, "Linkdown"},
    {QVT_TRUNK_LINK_STATE_DN_GRP_MIS, "MisGrp"},
    {QVT_TRUNK_LINK_STATE_DN_SPD_MIS, "MisSpd"},
    {QVT_TRUNK_LINK_STATE_DN_MODE_MIS, "MisMode"},
    QVT_STATE_END,
};

static const qvt_state_t trunk_link_fctl_str[] = {
    {QVT_TRUNK_LINK_FCTL_NORMAL, "Normal"},
    {QVT_TRUNK_LINK_FCTL_VC, "VC"},
    {QVT_TRUNK_LINK_FCTL_VC_QOS, "QoS VC"},
    QVT_STATE_END,
};

// "DCB Linkup" and "Linkup" are different states: the second says only that the physical link is
// up.
static const qvt_state_t cee_status_str[] = {
    {CEE_UP, "DCB Linkup"},
    {CEE_PHY_UP, "Linkup"},
    {CEE_PHY_DOWN, "Linkdown"},
    {CEE_LOOPBACK, "Loopback"},
    QVT_STATE_END,
};

static const qvt_state_t vmq_state_str[] = {
    {RZN_VMQ_STATE_UNDEFINED, "Undefined"},
    {RZN_VMQ_STATE_ALLOCATED, "Allocated"},
    {RZN_VMQ_STATE_SET_FILTER, "SetFilter"},
    {RZN_VMQ_STATE_PAUSED, "Paused"},
    {RZN_VMQ_STATE_RUNNING, "Running"},
    {RZN_VMQ_STATE_STOP_DMA, "StopDma"},
    {RZN_VMQ_STATE_FREEING, "Freeing"},
    QVT_STATE_END,
};

// The HBA mode is shown as "FC", not under its constant's name.
static const qvt_state_t mode_str[] = {
    {QVT_MODE_HBA, "FC"},
    {QVT_MODE_CNA, "CNA"},
    {QVT_MODE_NIC, "NIC"},
    QVT_STATE_END,
};

// Roles are flags that may be combined, but the lookup compares the whole value. A combination
// therefore needs its own row, as initiator with IPFC has; one without a row gives "unknown"
// rather than a list of its parts.
static const qvt_state_t lport_role_str[] = {
    {QVT_LPORT_ROLE_FCP_IM, "IM"},
    {QVT_LPORT_ROLE_FCP_TM, "TM"},
    {QVT_LPORT_ROLE_FCP_IPFC, "IP"},
    {QVT_LPORT_ROLE_FCP_IM | QVT_LPORT_ROLE_FCP_IPFC, "IM IP"},
    QVT_STATE_END,
};

static const qvt_state_t bbcr_state_str[] = {
    {QVT_BBCR_DISABLED, "Disabled"},
    {QVT_BBCR_ONLINE, "Online"},
    {QVT_BBCR_OFFLINE, "Offline"},
    QVT_STATE_END,
};

// "None" is a real row for the no-error code, so it can be told from an unlisted reason, which
// gives "unknown".
static const qvt_state_t bbcr_err_reason_str[] = {
    {QVT_BBCR_ERR_REASON_NONE, "None"},
    {QVT_BBCR_ERR_REASON_SPEED_UNSUP, "Not supported at current port speed"},
    {QVT_BBCR_ERR_REASON_PEER_UNSUP, "No support on peer port"},
    {QVT_BBCR_ERR_REASON_NON_ZQMT_SW, "Connected to non ZQMT switch"},
    {QVT_BBCR_ERR_REASON_FLOGI_RJT, "Login reject by peer port"},
    QVT_STATE_END,
};

// Being offline because of the link speed is a state of its own, with the reason in the text.
static const qvt_state_t fec_state_str[] = {
    {QVT_FEC_ONLINE, "Online"},
    {QVT_FEC_OFFLINE, "Offline"},
    {QVT_FEC_OFFLINE_NOT_16G, "Offline (link speed is not 16 Gig)"},
    QVT_STATE_END,
};

// The final state reads "Passed"; failure is a separate code. For the responder state the text
// sends the reader to the switch for the result.
static const qvt_state_t diag_dport_test_status_str[] = {
    {DPORT_TEST_ST_IDLE, "Not started"},
    {DPORT_TEST_ST_FINAL, "Passed"},
    {DPORT_TEST_ST_SKIP, "Skipped"},
    {DPORT_TEST_ST_FAIL, "Failed"},
    {DPORT_TEST_ST_INPRG, "In progress"},
    {DPORT_TEST_ST_RESPONDER, "Check switch result"},
    {DPORT_TEST_ST_STOPPED, "Stopped"},
    QVT_STATE_END,
};

static const qvt_state_t diag_dport_test_opmode_str[] = {
    {QVT_DPORT_OPMODE_AUTO, "Auto"},
    {QVT_DPORT_OPMODE_MANU, "Manual"},
    QVT_STATE_END,
};

// Returns the text of the first row whose code has the value's bit pattern,
// or "unknown" when the terminator is reached first.
static const char *state_lookup(const qvt_state_t *table, uint32_t value)
{
    // The loop has no length to go by, so a table without a -1 row would be read past its end. The
    // terminator is tested before the comparison, which means its own text is not returned, not
    // even for 0xFFFFFFFF.
    for (const qvt_state_t *row = table; row->code != -1; ++row) {
        // The cast makes both sides unsigned, so the match is on the bit pattern. If a code
        // appears twice, the earlier row wins.
        if (static_cast<uint32_t>(row->code) == value)
            return row->str;
    }
    return "unknown";
}

// Expands to a complete function definition, hence no semicolon after the uses below. The tables
// are private to this source, so these functions are the way other code reaches them.
#define QVT_STATE_LOOKUP(fn, table) \
    const char *fn(uint32_t value) { return state_lookup(table, value); }

// One line for each table. Both arguments have to match by hand: the tables share one type, so the
// compiler would accept the wrong one.
QVT_STATE_LOOKUP(qvtl_flash_status_to_string, flash_status_str)
QVT_STATE_LOOKUP(qvtl_flash_part_type_to_string, flash_part_type_str)
QVT_STATE_LOOKUP(qvtl_ioc_state_to_string, ioc_state_str)
QVT_STATE_LOOKUP(qvtl_faa_source_to_string, faa_source_str)
QVT_STATE_LOOKUP(qvtl_faa_state_to_string, faa_state_str)
QVT_STATE_LOOKUP(qvtl_port_states_to_string, port_states_str)
QVT_STATE_LOOKUP(qvtl_port_speed_to_string, port_speed_str)
QVT_STATE_LOOKUP(qvtl_port_type_to_string, port_type_str)
QVT_STATE_LOOKUP(qvtl_port_topology_to_string, port_topology_str)
QVT_STATE_LOOKUP(qvtl_rport_state_to_string, rport_state_str)
QVT_STATE_LOOKUP(qvtl_itnim_state_to_string, itnim_state_str)
QVT_STATE_LOOKUP(qvtl_auth_status_to_string, auth_status_str)
QVT_STATE_LOOKUP(qvtl_auth_algo_to_string, auth_algo_str)
QVT_STATE_LOOKUP(qvtl_auth_group_to_string, auth_group_str)
QVT_STATE_LOOKUP(qvtl_auth_rej_code_to_string, auth_rej_code_str)
QVT_STATE_LOOKUP(qvtl_auth_rej_code_exp_to_string, auth_rej_code_exp_str)
QVT_STATE_LOOKUP(qvtl_vport_state_to_string, vport_state_str)
QVT_STATE_LOOKUP(qvtl_log_severity_to_string, log_severity_str)
QVT_STATE_LOOKUP(qvtl_qos_state_to_string, qos_state_str)
QVT_STATE_LOOKUP(qvtl_qos_priority_to_string, qos_priority_str)
QVT_STATE_LOOKUP(qvtl_port_linkstate_rsn_to_string, port_linkstate_rsn_str)
QVT_STATE_LOOKUP(qvtl_ethport_cee_state_to_string, ethport_cee_state_str)
QVT_STATE_LOOKUP(qvtl_trunk_state_to_string, trunk_state_str)
QVT_STATE_LOOKUP(qvtl_trunk_link_state_to_string, trunk_link_state_str)
QVT_STATE_LOOKUP(qvtl_trunk_link_fctl_to_string, trunk_link_fctl_str)
QVT_STATE_LOOKUP(qvtl_cee_status_to_string, cee_status_str)
QVT_STATE_LOOKUP(qvtl_vmq_state_to_string, vmq_state_str)
QVT_STATE_LOOKUP(qvtl_mode_to_string, mode_str)
QVT_STATE_LOOKUP(qvtl_lport_role_to_string, lport_role_str)
QVT_STATE_LOOKUP(qvtl_bbcr_state_to_string, bbcr_state_str)
QVT_STATE_LOOKUP(qvtl_bbcr_err_reason_to_string, bbcr_err_reason_str)
QVT_STATE_LOOKUP(qvtl_fec_state_to_string, fec_state_str)
QVT_STATE_LOOKUP(qvtl_diag_dport_test_status_to_string, diag_dport_test_status_str)
QVT_STATE_LOOKUP(qvtl_diag_dport_test_opmode_to_string, diag_dport_test_opmode_str)

static const char pl_mid_strs[QVT_PLOG_MID_COUNT][QVT_PLOG_NAME_LEN] = {
    "Invalid", "Debug", "Driver", "HAL", "FCXP", "UF", "FCS", "LPS", "Max",
};

// A name's position is its event code: "Tx" is entry 6 and "Rx" entry 10. Insert or reorder only
// together with the codes. Each text must fit QVT_PLOG_NAME_LEN including its NUL, and entries
// without an initialiser would be empty strings. The module names above follow the same scheme.
static const char pl_eid_strs[QVT_PLOG_EID_COUNT][QVT_PLOG_NAME_LEN] = {
    "Invalid", "iocstop", "iocstrt", "pstop",  "pstart",  "pstchg", "Tx",
    "Tx_Ack1", "Tx_Rjt",  "Tx_Bsy",  "Rx",     "Rx_Ack1", "Rx_Rjt", "Rx_Bsy",
    "ct_in",   "ct_out",  "drvstrt", "rscn",   "debug",   "misc",   "fcfdisc",
    "fcfcvl",  "login",   "logout",  "trkscn", "",
};

// Yields the name of a log module. The index is signed, so negative values are checked as well;
// anything outside the table falls back to entry 0, "Invalid", and the result is never null.
const char *qvt_plog_mid_strings(int index)
{
    if (index < 0 || index >= QVT_PLOG_MID_COUNT)
        index = 0;
    return pl_mid_strs[index];
}

// The same for event codes, with entry 0, "Invalid", as the fallback. An in-range code can still
// give an empty string, since the last listed name is empty.
const char *qvt_plog_eid_strings(int index)
{
    if (index < 0 || index >= QVT_PLOG_EID_COUNT)
        index = 0;
    return pl_eid_strs[index];
}

const char *qvtl_get_sfp_media(uint32_t media)
{
    static const char *const media_names[] = {"--", "cu", "lw", "sw", "el", "us"};
    // The bound is the constant and not the array's size, so `media_names` needs an entry for each
    // value up to QVT_SFP_MEDIA_UNSUPPORT. The value is unsigned and needs no lower check.
    if (media > QVT_SFP_MEDIA_UNSUPPORT)
        media = QVT_SFP_MEDIA_UNKNOWN;
    return media_names[media];
}

// Returns the byte that brings the sum of the buffer to 0 modulo 256. For the bytes 0xF0 and 0x20
// the sum 0x110 is kept as 0x10 and the result is 0xF0; all three add up to 0x200, whose low byte
// is 0. A buffer that already includes its checksum byte therefore gives 0. With `count` 0 the
// buffer is not read and the result is 0.
uint32_t qvtl_checksum_u8(const void *buf, uint32_t count)
{
    const uint8_t *bytes = static_cast<const uint8_t *>(buf);
    // Eight bits are enough: the carries dropped at each step do not affect the sum modulo 256.
    uint8_t sum = 0;
    for (uint32_t i = 0; i < count; ++i)
        sum = static_cast<uint8_t>(sum + bytes[i]);
    // Subtracting from an unsigned zero wraps in a defined way, and the cast keeps the low byte,
    // so the returned value is between 0 and 255.
    return static_cast<uint8_t>(0u - sum);
}
// clang-format on
