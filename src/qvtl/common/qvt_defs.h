/*
 * Gives the driver's numeric codes names and fixed-width types, so that records can be filled and
 * decoded without bare numbers. The types hold values and have no behaviour of their own; the
 * record headers that include them embed the structures directly and often store an enumeration as
 * a plain integer field. Numbering differs from one enumeration to the next: some start at 0,
 * others at 1, and some have gaps or special values. Code should therefore compare by name, and
 * not by range or as true or false, unless the enumeration allows it.
 */
#ifndef QVT_DEFS_H
#define QVT_DEFS_H

// Basic driver types shared by the adapter access library, its users and the
// simulator. The enumerations are driver interface values: they appear as
// 32-bit words in driver records (some records narrow them to a byte), so
// each has a fixed 32-bit unsigned underlying type and any word the driver
// writes is a valid value of it.

#include <cstdint>

// World Wide Name: 64 bits whose eight bytes in memory are the name's bytes
// in transmission order.
typedef uint64_t wwn_t;

// MAC address: six bytes in transmission order.
struct mac_s {
    uint8_t mac[6];
};
typedef struct mac_s mac_t;

// A WWN is a byte string held in an integer. On a little-endian host the first byte of the name is
// the lowest byte of the number, so printing or ordering by numeric value gives the bytes
// reversed; go through memory byte by byte instead.
static_assert(sizeof(wwn_t) == 8, "WWN is 8 bytes");
// Alignment 1 lets the address sit at any offset in a record without the compiler adding padding
// around it.
static_assert(sizeof(mac_t) == 6 && alignof(mac_t) == 1, "MAC is 6 packed bytes");

// Four bytes wide, unlike the one-byte C++ bool on common platforms, so the two can't be swapped
// in a record. A driver word such as 2 equals neither name.
enum qvt_boolean : uint32_t {
    QVT_FALSE = 0,
    QVT_TRUE = 1,
};
typedef enum qvt_boolean qvt_boolean_t;

// Kind of PCI function (IOC).
enum qvt_ioc_type_e : uint32_t {
    // Numbering starts at 1, so a zero-filled record names no function type.
    QVT_IOC_TYPE_FC = 1,
    QVT_IOC_TYPE_FCoE = 2,
    QVT_IOC_TYPE_LL = 3,  // Ethernet (link layer)
};
typedef enum qvt_ioc_type_e qvt_ioc_type_t;

// Adapter or port personality.
enum qvt_mode_s : uint32_t {
    QVT_MODE_HBA = 1,
    QVT_MODE_CNA = 2,
    QVT_MODE_NIC = 3,
};
typedef enum qvt_mode_s qvt_mode_t;

enum qvt_flash_part_type : uint32_t {
    // The numbers run from 1 to 16 without a gap, and 0 names no partition. An array indexed by
    // this value needs 17 entries, or an index reduced by one.
    QVT_FLASH_PART_OPTROM = 1,
    QVT_FLASH_PART_FWIMG = 2,
    QVT_FLASH_PART_FWCFG = 3,
    QVT_FLASH_PART_DRV = 4,
    QVT_FLASH_PART_BOOT = 5,
    QVT_FLASH_PART_ASIC = 6,
    QVT_FLASH_PART_MFG = 7,
    QVT_FLASH_PART_OPTROM2 = 8,
    QVT_FLASH_PART_VPD = 9,
    QVT_FLASH_PART_PBC = 10,
    QVT_FLASH_PART_BOOTOVL = 11,
    QVT_FLASH_PART_LOG = 12,
    QVT_FLASH_PART_PXECFG = 13,
    QVT_FLASH_PART_PXEOVL = 14,
    QVT_FLASH_PART_PORTCFG = 15,
    QVT_FLASH_PART_ASICBK = 16,
};
typedef enum qvt_flash_part_type qvt_flash_part_type_t;

enum qvt_ioc_state : uint32_t {
    // The order is not a scale of health: OPERATIONAL is 6, with both start-up and failure states
    // on either side of it (ENABLING is 12). Test for the exact state. These numbers also differ
    // from the port states below, where the firmware mismatch is 12 and not 11.
    QVT_IOC_UNINIT = 1,
    QVT_IOC_RESET = 2,
    QVT_IOC_SEMWAIT = 3,
    QVT_IOC_HWINIT = 4,
    QVT_IOC_GETATTR = 5,
    QVT_IOC_OPERATIONAL = 6,
    QVT_IOC_INITFAIL = 7,
    QVT_IOC_FAIL = 8,
    QVT_IOC_DISABLING = 9,
    QVT_IOC_DISABLED = 10,
    QVT_IOC_FWMISMATCH = 11,
    QVT_IOC_ENABLING = 12,
    QVT_IOC_HWFAIL = 13,
    QVT_IOC_ACQ_ADDR = 14,
};
typedef enum qvt_ioc_state qvt_ioc_state_t;

// Fabric-assigned address: where the port WWN came from, and its state.
enum qvt_faa_source : uint32_t {
    // Source and state both start at 1, so 0 in either field means that no listed value was
    // reported, not that the feature is disabled.
    QVT_FAA_FACTORY = 1,
    QVT_FAA_BLADE_SYSTEM = 2,
    QVT_FAA_FABRIC = 3,
};
typedef enum qvt_faa_source qvt_faa_source_t;

enum qvt_faa_state : uint32_t {
    QVT_FAA_ENABLED = 1,
    QVT_FAA_DISABLED = 2,
};
typedef enum qvt_faa_state qvt_faa_state_t;

enum qvt_port_states : uint32_t {
    // Several separate values describe a port that is not in use: DISABLED is 8, STOPPED is 9,
    // IOCDIS is 11 and PREBOOT_DISABLED is 13. A check for DISABLED alone misses the others, and a
    // "greater than LINKUP" check also takes in the D-port states 16 and 17.
    QVT_PORT_ST_UNINIT = 1,
    QVT_PORT_ST_ENABLING_QWAIT = 2,
    QVT_PORT_ST_ENABLING = 3,
    QVT_PORT_ST_LINKDOWN = 4,
    QVT_PORT_ST_LINKUP = 5,
    QVT_PORT_ST_DISABLING_QWAIT = 6,
    QVT_PORT_ST_DISABLING = 7,
    QVT_PORT_ST_DISABLED = 8,
    QVT_PORT_ST_STOPPED = 9,
    QVT_PORT_ST_IOCDOWN = 10,
    QVT_PORT_ST_IOCDIS = 11,
    QVT_PORT_ST_FWMISMATCH = 12,
    QVT_PORT_ST_PREBOOT_DISABLED = 13,
    QVT_PORT_ST_TOGGLING_QWAIT = 14,
    QVT_PORT_ST_FAA_MISCONFIG = 15,
    QVT_PORT_ST_DPORT = 16,
    QVT_PORT_ST_DDPORT = 17,
};
typedef enum qvt_port_states qvt_port_states_t;

enum qvt_port_speed : uint32_t {
    // The values equal the rate in Gbps except for 0 and 15. Since 15 means automatic, a numeric
    // test such as "at least 10" would accept it as if it were a rate; handle UNKNOWN and AUTO
    // before comparing or printing.
    QVT_PORT_SPEED_UNKNOWN = 0,
    QVT_PORT_SPEED_1GBPS = 1,
    QVT_PORT_SPEED_2GBPS = 2,
    QVT_PORT_SPEED_4GBPS = 4,
    QVT_PORT_SPEED_8GBPS = 8,
    QVT_PORT_SPEED_10GBPS = 10,
    QVT_PORT_SPEED_AUTO = 15,
    QVT_PORT_SPEED_16GBPS = 16,
    QVT_PORT_SPEED_32GBPS = 32,
};
typedef enum qvt_port_speed qvt_port_speed_t;

enum qvt_port_type : uint32_t {
    // The values are sparse (1, 5, 6, then 20 to 22), so they can't index a table directly.
    QVT_PORT_TYPE_UNKNOWN = 1,
    QVT_PORT_TYPE_NPORT = 5,
    QVT_PORT_TYPE_NLPORT = 6,
    QVT_PORT_TYPE_LPORT = 20,
    QVT_PORT_TYPE_P2P = 21,
    QVT_PORT_TYPE_VPORT = 22,
};
typedef enum qvt_port_type qvt_port_type_t;

enum qvt_port_topology : uint32_t {
    // Point-to-point and automatic each have two codes: 1 and 5 for the first, 3 and 4 for the
    // second. Code that decodes a driver value has to accept both members of a pair to give the
    // same answer for either numbering.
    QVT_PORT_TOPOLOGY_NONE = 0,
    QVT_PORT_TOPOLOGY_P2P_OLD_VER = 1,
    QVT_PORT_TOPOLOGY_LOOP = 2,
    QVT_PORT_TOPOLOGY_AUTO_OLD_VER = 3,
    QVT_PORT_TOPOLOGY_AUTO = 4,
    QVT_PORT_TOPOLOGY_P2P = 5,
};
typedef enum qvt_port_topology qvt_port_topology_t;

enum qvt_lport_state : uint32_t {
    // OFFLINE is the highest value here, so "at least ONLINE" would also match a port that is
    // offline.
    QVT_LPORT_UNINIT = 0,
    QVT_LPORT_FDISC = 1,
    QVT_LPORT_ONLINE = 2,
    QVT_LPORT_OFFLINE = 3,
};
typedef enum qvt_lport_state qvt_lport_state_t;

// Roles of a logical port; a bit mask (5 is initiator and IP over FC).
enum qvt_lport_role : uint32_t {
    // Test single roles with a mask. MAX is 1 | 4 = 5, so it does not include the target bit 2 and
    // is not an upper bound for every combination: all three bits together give 7.
    QVT_LPORT_ROLE_FCP_IM = 1,
    QVT_LPORT_ROLE_FCP_TM = 2,
    QVT_LPORT_ROLE_FCP_IPFC = 4,
    QVT_LPORT_ROLE_FCP_MAX = 5,
};
typedef enum qvt_lport_role qvt_lport_role_t;

enum qvt_rport_state : uint32_t {
    // ONLINE is 3, but the values above it cover retries, logouts and deletion, so only equality
    // with ONLINE shows that the remote port is online.
    QVT_RPORT_UNINIT = 0,
    QVT_RPORT_OFFLINE = 1,
    QVT_RPORT_PLOGI = 2,
    QVT_RPORT_ONLINE = 3,
    QVT_RPORT_PLOGI_RETRY = 4,
    QVT_RPORT_NSQUERY = 5,
    QVT_RPORT_ADISC = 6,
    QVT_RPORT_LOGO = 7,
    QVT_RPORT_LOGORCV = 8,
    QVT_RPORT_NSDISC = 9,
    QVT_RPORT_FC4_OFF_PLOGI = 10,
    QVT_RPORT_PLOGI_PENDING = 11,
    QVT_RPORT_FC4_OFF_DELETE = 12,
    QVT_RPORT_DELETE_PENDING = 13,
};
typedef enum qvt_rport_state qvt_rport_state_t;

// Initiator-target nexus states.
enum qvt_itnim_state : uint32_t {
    // HCB_ONLINE (4) and HCB_OFFLINE (6) are states of their own on either side of ONLINE (5);
    // neither equals the online or offline state.
    QVT_ITNIM_OFFLINE = 0,
    QVT_ITNIM_PRLI_SEND = 1,
    QVT_ITNIM_PRLI_SENT = 2,
    QVT_ITNIM_PRLI_RETRY = 3,
    QVT_ITNIM_HCB_ONLINE = 4,
    QVT_ITNIM_ONLINE = 5,
    QVT_ITNIM_HCB_OFFLINE = 6,
    QVT_ITNIM_INITIATIOR = 7,
};
typedef enum qvt_itnim_state qvt_itnim_state_t;

// FC-SP authentication.
enum qvt_auth_status : uint32_t {
    // SUCCESS (7) is followed by FAILED (8) and STATUS_UNKNOWN (9), so a "7 or more" test would
    // count failures as success.
    QVT_AUTH_STATUS_NONE = 0,
    QVT_AUTH_UNINIT = 1,
    QVT_AUTH_NEG_SEND = 2,
    QVT_AUTH_CHAL_WAIT = 3,
    QVT_AUTH_NEG_RETRY = 4,
    QVT_AUTH_REPLY_SEND = 5,
    QVT_AUTH_STATUS_WAIT = 6,
    QVT_AUTH_SUCCESS = 7,
    QVT_AUTH_FAILED = 8,
    QVT_AUTH_STATUS_UNKNOWN = 9,
};
typedef enum qvt_auth_status qvt_auth_status_t;

enum qvt_auth_algo : uint32_t {
    // The last two values carry an order of preference, not just a set: 3 and 4 name the same two
    // hashes the opposite way round.
    QVT_AUTH_ALGO_MD5 = 1,
    QVT_AUTH_ALGO_SHA1 = 2,
    QVT_AUTH_ALGO_MS = 3,  // MD5, then SHA1
    QVT_AUTH_ALGO_SM = 4,  // SHA1, then MD5
};
typedef enum qvt_auth_algo qvt_auth_algo_t;

enum qvt_auth_group : uint32_t {
    // DHNULL is 0 and can't be found with a mask. ALL is a single separate bit, not the union of
    // the groups: 256 & 8 is 0, whereas the four group bits together make 15. Check for ALL
    // explicitly before testing a group bit.
    QVT_AUTH_GROUP_DHNULL = 0,
    QVT_AUTH_GROUP_DH768 = 1,
    QVT_AUTH_GROUP_DH1024 = 2,
    QVT_AUTH_GROUP_DH1280 = 4,
    QVT_AUTH_GROUP_DH1536 = 8,
    QVT_AUTH_GROUP_ALL = 256,
};
typedef enum qvt_auth_group qvt_auth_group_t;

enum qvt_auth_rej_code : uint32_t {
    // The reason and the explanation below are numbered independently, so 1 means something
    // different in each and the two must be decoded with their own tables.
    QVT_AUTH_RJT_CODE_AUTH_FAILURE = 1,
    QVT_AUTH_RJT_CODE_LOGICAL_ERR = 2,
};
typedef enum qvt_auth_rej_code qvt_auth_rej_code_t;

enum qvt_auth_rej_code_exp : uint32_t {
    QVT_AUTH_MECH_NOT_USABLE = 1,
    QVT_AUTH_DH_GROUP_NOT_USABLE = 2,
    QVT_AUTH_HASH_FUNC_NOT_USABLE = 3,
    QVT_AUTH_AUTH_XACT_STARTED = 4,
    QVT_AUTH_AUTH_FAILED = 5,
    QVT_AUTH_INCORRECT_PLD = 6,
    QVT_AUTH_INCORRECT_PROTO_MSG = 7,
    QVT_AUTH_RESTART_AUTH_PROTO = 8,
    QVT_AUTH_AUTH_CONCAT_NOT_SUPP = 9,
    QVT_AUTH_PROTO_VER_NOT_SUPP = 10,
};
typedef enum qvt_auth_rej_code_exp qvt_auth_rej_code_exp_t;

// NPIV virtual port states; "created" and "offline" share one value.
enum qvt_vport_state : uint32_t {
    // Because two names share 1, a switch that lists both as case labels does not compile; use one
    // label for both. A printed name for 1 can't tell the two apart.
    QVT_FCS_VPORT_UNINIT = 0,
    QVT_FCS_VPORT_CREATED = 1,
    QVT_FCS_VPORT_OFFLINE = 1,
    QVT_FCS_VPORT_FDISC_SEND = 2,
    QVT_FCS_VPORT_FDISC = 3,
    QVT_FCS_VPORT_FDISC_RETRY = 4,
    QVT_FCS_VPORT_FDISC_RSP_WAIT = 5,
    QVT_FCS_VPORT_ONLINE = 6,
    QVT_FCS_VPORT_DELETING = 7,
    QVT_FCS_VPORT_CLEANUP = 8,
    QVT_FCS_VPORT_LOGO_SEND = 9,
    QVT_FCS_VPORT_LOGO = 10,
    QVT_FCS_VPORT_ERROR = 11,
};
typedef enum qvt_vport_state qvt_vport_state_t;

enum qvt_log_severity : uint32_t {
    // A smaller number is more severe, so a filter that keeps messages up to a level compares with
    // "less than or equal": at WARNING (3) it keeps 1 to 3. INVALID (0) would pass such a test and
    // has to be excluded separately. NONE and LEVEL_MAX share 5.
    QVT_LOG_INVALID = 0,
    QVT_LOG_CRITICAL = 1,
    QVT_LOG_ERROR = 2,
    QVT_LOG_WARNING = 3,
    QVT_LOG_INFO = 4,
    QVT_LOG_NONE = 5,
    QVT_LOG_LEVEL_MAX = 5,
};
typedef enum qvt_log_severity qvt_log_severity_t;

enum qvt_qos_state : uint32_t {
    // Non-zero does not mean active: OFFLINE is 2. The trunk and BB-credit states below use the
    // same three-way numbering.
    QVT_QOS_DISABLED = 0,
    QVT_QOS_ONLINE = 1,
    QVT_QOS_OFFLINE = 2,
};
typedef enum qvt_qos_state qvt_qos_state_t;

enum qvt_qos_priority : uint32_t {
    // Ascending order puts UNKNOWN first, then runs from high to low priority.
    QVT_QOS_UNKNOWN = 0,
    QVT_QOS_HIGH = 1,
    QVT_QOS_MED = 2,
    QVT_QOS_LOW = 3,
};
typedef enum qvt_qos_priority qvt_qos_priority_t;

// Why the CEE (DCB) side of a converged port is not up.
enum qvt_port_linkstate_rsn : uint32_t {
    // Values start at 20 and skip 39 and 40, so a lookup table needs an explicit mapping or a
    // range check. The CEE_ names are visible without qualification, next to those of the CEE
    // status below: CEE_PHY_LINK_DOWN here is 38, while CEE_PHY_DOWN there is 3.
    CEE_LLDP_INFO_AGED_OUT = 20,
    CEE_LLDP_SHUTDOWN_TLV_RCVD = 21,
    CEE_PEER_NOT_ADVERTISE_DCBX = 22,
    CEE_PEER_NOT_ADVERTISE_PG = 23,
    CEE_PEER_NOT_ADVERTISE_PFC = 24,
    CEE_PEER_NOT_ADVERTISE_FCOE = 25,
    CEE_PG_NOT_COMPATIBLE = 26,
    CEE_PFC_NOT_COMPATIBLE = 27,
    CEE_FCOE_NOT_COMPATIBLE = 28,
    CEE_BAD_PG_RCVD = 29,
    CEE_BAD_BW_RCVD = 30,
    CEE_BAD_PFC_RCVD = 31,
    CEE_BAD_APP_PRI_RCVD = 32,
    CEE_FCOE_PRI_PFC_OFF = 33,
    CEE_DUP_CONTROL_TLV_RCVD = 34,
    CEE_DUP_FEAT_TLV_RCVD = 35,
    CEE_APPLY_NEW_CFG = 36,
    CEE_PROTOCOL_INIT = 37,
    CEE_PHY_LINK_DOWN = 38,
    CEE_ISCSI_NOT_COMPATIBLE = 41,
    CEE_ISCSI_PRI_PFC_OFF = 42,
    CEE_ISCSI_PRI_OVERLAP_FCOE_PRI = 43,
};
typedef enum qvt_port_linkstate_rsn qvt_port_linkstate_rsn_t;

enum qvt_ethport_cee_state : uint32_t {
    // Down is 1 and up is 2, so the value can't be used as a truth test: both are non-zero.
    QVT_ETHPORT_CEE_LINKDOWN = 1,
    QVT_ETHPORT_CEE_LINKUP = 2,
};
typedef enum qvt_ethport_cee_state qvt_ethport_cee_state_t;

enum qvt_trunk_state : uint32_t {
    QVT_TRUNK_DISABLED = 0,
    QVT_TRUNK_ONLINE = 1,
    QVT_TRUNK_OFFLINE = 2,
};
typedef enum qvt_trunk_state qvt_trunk_state_t;

enum qvt_trunk_link_state : uint32_t {
    // Only 1 means up; each higher value is down with its own cause.
    QVT_TRUNK_LINK_STATE_UP = 1,
    QVT_TRUNK_LINK_STATE_DN_LINKDN = 2,
    QVT_TRUNK_LINK_STATE_DN_GRP_MIS = 3,
    QVT_TRUNK_LINK_STATE_DN_SPD_MIS = 4,
    QVT_TRUNK_LINK_STATE_DN_MODE_MIS = 5,
};
typedef enum qvt_trunk_link_state qvt_trunk_link_state_t;

enum qvt_trunk_link_fctl : uint32_t {
    QVT_TRUNK_LINK_FCTL_NORMAL = 0,
    QVT_TRUNK_LINK_FCTL_VC = 1,
    QVT_TRUNK_LINK_FCTL_VC_QOS = 2,
};
typedef enum qvt_trunk_link_fctl qvt_trunk_link_fctl_t;

enum qvt_cee_status_e : uint32_t {
    // Zero is the up state here, the reverse of a usual truth test.
    CEE_UP = 0,
    CEE_PHY_UP = 1,
    CEE_LOOPBACK = 2,
    CEE_PHY_DOWN = 3,
};
typedef enum qvt_cee_status_e qvt_cee_status_t;

// State of an Ethernet virtual machine queue.
enum qvt_vmq_state : uint32_t {
    RZN_VMQ_STATE_UNDEFINED = 1,
    RZN_VMQ_STATE_ALLOCATED = 2,
    RZN_VMQ_STATE_SET_FILTER = 3,
    RZN_VMQ_STATE_PAUSED = 4,
    RZN_VMQ_STATE_RUNNING = 5,
    RZN_VMQ_STATE_STOP_DMA = 6,
    RZN_VMQ_STATE_FREEING = 7,
};
typedef enum qvt_vmq_state qvt_vmq_state_t;

// BB-credit recovery.
enum qvt_bbcr_state : uint32_t {
    QVT_BBCR_DISABLED = 0,
    QVT_BBCR_ONLINE = 1,
    QVT_BBCR_OFFLINE = 2,
};
typedef enum qvt_bbcr_state qvt_bbcr_state_t;

enum qvt_bbcr_err_reason : uint32_t {
    QVT_BBCR_ERR_REASON_NONE = 0,
    QVT_BBCR_ERR_REASON_SPEED_UNSUP = 1,
    QVT_BBCR_ERR_REASON_PEER_UNSUP = 2,
    QVT_BBCR_ERR_REASON_NON_ZQMT_SW = 3,
    QVT_BBCR_ERR_REASON_FLOGI_RJT = 4,
};
typedef enum qvt_bbcr_err_reason qvt_bbcr_err_reason_t;

// Forward error correction.
enum qvt_fec_state_s : uint32_t {
    // Both 2 and 3 are offline states, and 3 adds the reason. Zero is not a listed state.
    QVT_FEC_ONLINE = 1,
    QVT_FEC_OFFLINE = 2,
    QVT_FEC_OFFLINE_NOT_16G = 3,
};
typedef enum qvt_fec_state_s qvt_fec_state_t;

// D-port (diagnostic port) test status and operating mode.
enum qvt_diag_dport_test_status : uint32_t {
    // IDLE is 0, so a zero-filled result reads as a test that has not run. INPRG (4) lies above
    // the FAIL value, so the numbers do not follow the course of a test. The diagnostics records
    // store this value in one byte.
    DPORT_TEST_ST_IDLE = 0,
    DPORT_TEST_ST_FINAL = 1,
    DPORT_TEST_ST_SKIP = 2,
    DPORT_TEST_ST_FAIL = 3,
    DPORT_TEST_ST_INPRG = 4,
    DPORT_TEST_ST_RESPONDER = 5,
    DPORT_TEST_ST_STOPPED = 6,
};
typedef enum qvt_diag_dport_test_status qvt_diag_dport_test_status_t;

enum qvt_diag_dport_test_opmode : uint32_t {
    QVT_DPORT_OPMODE_AUTO = 0,
    QVT_DPORT_OPMODE_MANU = 1,
};
typedef enum qvt_diag_dport_test_opmode qvt_diag_dport_test_opmode_t;

// Media of a port's transceiver.
enum qvt_defs_sfp_media : uint32_t {
    QVT_SFP_MEDIA_UNKNOWN = 0,
    QVT_SFP_MEDIA_CU = 1,
    QVT_SFP_MEDIA_LW = 2,
    QVT_SFP_MEDIA_SW = 3,
    QVT_SFP_MEDIA_EL = 4,
    QVT_SFP_MEDIA_UNSUPPORT = 5,
};
typedef enum qvt_defs_sfp_media qvt_defs_sfp_media_t;

// A remote port's QoS priority and flow, in its attributes and its events.
typedef struct qvt_rport_qos_attr_s {
    // One byte holds a qvt_qos_priority_t value; the three reserved bytes put the flow id at
    // offset 4 and bring the size to 8 without hidden padding.
    uint8_t qos_priority;
    uint8_t rsvd[3];
    uint32_t qos_flow_id;
} qvt_rport_qos_attr_t;
static_assert(sizeof(qvt_rport_qos_attr_t) == 8, "");

#endif  // QVT_DEFS_H
