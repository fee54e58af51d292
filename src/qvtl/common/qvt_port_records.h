/*
 * Defines the records exchanged with the driver for the physical port commands, together with
 * their command codes. A request record opens with an 8-byte header, a 32-bit status followed by
 * the 16-bit qvtd_num, and its payload starts at offset 8; a few commands put a small argument
 * into the header's last two bytes instead. The codes carry the record size, and static assertions
 * compare it with sizeof through QVT_IOCMD_SIZE, so a changed field stops the build rather than
 * shifting data between library and driver. FC port statistics use a separate data area, described
 * in their record by size and pointer.
 */
#ifndef QVT_PORT_RECORDS_H
#define QVT_PORT_RECORDS_H

// Driver records and command codes of the physical port commands: attributes,
// statistics, enable and disable, the persistent FC settings, RNID, FAA,
// personality, BB-credit recovery and network partitioning. Layouts are the
// driver's: fixed-width fields, sizes and offsets asserted.

#include <cstddef>
#include <cstdint>

#include "qvt_defs.h"
#include "qvt_ioctl.h"

// Command codes.
#define QVT_IOCMD_PORT_ENABLE 0xC0084334u
#define QVT_IOCMD_PORT_DISABLE 0xC0084335u
// The digits after the leading C give the record size: 0x180 is 384 bytes, the 8-byte header plus
// the 376-byte qvt_port_attr_t. A record that grows therefore needs a different code, not just a
// different struct.
#define QVT_IOCMD_PORT_GET_ATTR 0xC1804336u
#define QVT_IOCMD_PORT_GET_STATS 0xC0184337u
#define QVT_IOCMD_PORT_RESET_STATS 0xC008433Au
#define QVT_IOCMD_PORT_CFG_TOPO 0xC010433Bu
#define QVT_IOCMD_PORT_CFG_SPEED 0xC010433Cu
#define QVT_IOCMD_PORT_CFG_ALPA 0xC010433Du
#define QVT_IOCMD_PORT_CLR_ALPA 0xC010433Eu
#define QVT_IOCMD_PORT_CFG_MAXFRSZ 0xC008433Fu
#define QVT_IOCMD_PORT_CFG_RNID 0xC0384342u
#define QVT_IOCMD_PORT_GET_RNID 0xC0384343u
#define QVT_IOCMD_PORT_CFG_MODE 0xC0104344u
#define QVT_IOCMD_PORT_BBCR_ENABLE 0xC0084345u
#define QVT_IOCMD_PORT_BBCR_DISABLE 0xC0084346u
#define QVT_IOCMD_PORT_BBCR_GET_ATTR 0xC00C4347u
#define QVT_IOCMD_PORT_NWPART_ENABLE 0xC0084348u
#define QVT_IOCMD_PORT_NWPART_DISABLE 0xC0084349u
#define QVT_IOCMD_FCOE_GET_STATS 0xC170C101u
#define QVT_IOCMD_FCOE_RESET_STATS 0xC008C102u
#define QVT_IOCMD_FCOE_PORT_ENABLE 0xC008C103u
#define QVT_IOCMD_FCOE_PORT_DISABLE 0xC008C104u
#define QVT_IOCMD_FAA_QUERY 0xC018C303u

// Frame size the driver uses when none is configured.
#define QVT_PORT_DEFAULT_MAXFRSIZE 2112

// The classes are bits, so FC_CLASS_2_3 is 4 | 8 = 12 and a value of 12 answers a mask test for
// either class. The fixed uint32_t base matches the width of cos_supported.
enum qvt_cos : uint32_t {
    FC_CLASS_2 = 4,
    FC_CLASS_3 = 8,
    FC_CLASS_2_3 = 12,
};
typedef enum qvt_cos fc_cos_t;

// QoS bandwidth shares of the three priority classes.
typedef struct qvt_qos_bw_s {
    uint8_t qos_bw_set;  // 1 when a bandwidth is given
    uint8_t high;
    uint8_t med;
    uint8_t low;
} qvt_qos_bw_t;
// Four single bytes leave no padding; qvt_port_cfg_t counts on that to end at 20 + 4 = 24.
static_assert(sizeof(qvt_qos_bw_t) == 4, "");

// Configured values of a port.
typedef struct qvt_port_cfg_s {
    // Topology and speed take one byte each here, while qvt_port_attr_t holds the same
    // enumerations in 32 bits. Values move between the two by assignment, not by copying memory.
    uint8_t topology;  // qvt_port_topology_t
    uint8_t speed;     // qvt_port_speed_t
    uint8_t trunked;
    uint8_t qos_enabled;
    uint8_t cfg_hardalpa;
    uint8_t hardalpa;
    uint16_t maxfrsize;
    uint8_t rx_bbcredit;
    uint8_t tx_bbcredit;
    uint8_t ratelimit;
    uint8_t trl_def_speed;
    uint8_t bb_cr_enabled;
    uint8_t bb_scn;
    uint8_t faa_state;
    // Names the byte at offset 15 that would otherwise be silent padding in front of the 16-bit
    // path_tov at 16.
    uint8_t rsvd[1];
    uint16_t path_tov;
    uint16_t q_depth;
    qvt_qos_bw_t qos_bw;
} qvt_port_cfg_t;
static_assert(sizeof(qvt_port_cfg_t) == 24, "");
static_assert(offsetof(qvt_port_cfg_t, maxfrsize) == 6, "");
static_assert(offsetof(qvt_port_cfg_t, ratelimit) == 10, "");
static_assert(offsetof(qvt_port_cfg_t, bb_cr_enabled) == 12, "");
static_assert(offsetof(qvt_port_cfg_t, path_tov) == 16, "");
static_assert(offsetof(qvt_port_cfg_t, qos_bw) == 20, "");

// Payload of the attribute query. Enumerations are declared as uint32_t with the enum named beside
// them, so the layout does not depend on the width a compiler picks for an enum.
typedef struct qvt_port_attr_s {
    wwn_t nwwn;
    wwn_t pwwn;
    wwn_t factorynwwn;
    wwn_t factorypwwn;
    uint32_t cos_supported;  // fc_cos_t
    uint32_t rsvd;
    // Runs from offset 40 to 295. Nothing in the record promises a terminator within the 256
    // bytes, so a reader has to bound its copy.
    char port_symname[256];
    uint32_t speed_supported;  // qvt_port_speed_t
    uint32_t pbind_enabled;    // qvt_boolean_t
    // The configured values, 24 bytes at offset 304, which puts port_state at 328. The speed and
    // topology members below are separate fields and need not equal the configured ones.
    qvt_port_cfg_t pport_cfg;
    uint32_t port_state;  // qvt_port_states_t
    uint32_t speed;       // qvt_port_speed_t
    uint32_t topology;    // qvt_port_topology_t
    uint32_t beacon;
    uint32_t link_e2e_beacon;
    uint32_t bbsc_op_status;
    uint32_t fec_state;  // qvt_fec_state_t
    uint32_t pid;
    uint32_t port_type;  // qvt_port_type_t
    uint32_t loopback;
    uint32_t authfail;
    uint16_t fcoe_vlan;
    // Ends the record at 376, a multiple of the 8-byte alignment wwn_t brings in, with the last
    // two bytes named instead of left as padding.
    uint8_t rsvd1[2];
} qvt_port_attr_t;
static_assert(sizeof(qvt_port_attr_t) == 376, "");
static_assert(offsetof(qvt_port_attr_t, cos_supported) == 32, "");
static_assert(offsetof(qvt_port_attr_t, port_symname) == 40, "");
static_assert(offsetof(qvt_port_attr_t, speed_supported) == 296, "");
static_assert(offsetof(qvt_port_attr_t, pport_cfg) == 304, "");
static_assert(offsetof(qvt_port_attr_t, port_state) == 328, "");
static_assert(offsetof(qvt_port_attr_t, fec_state) == 352, "");
static_assert(offsetof(qvt_port_attr_t, pid) == 356, "");
static_assert(offsetof(qvt_port_attr_t, fcoe_vlan) == 372, "");

typedef struct qvt_ioctl_port_attr_s {
    uint32_t status;
    uint16_t qvtd_num;
    uint16_t rsvd;
    qvt_port_attr_t attr;
} qvt_ioctl_port_attr_t;
static_assert(sizeof(qvt_ioctl_port_attr_t) == QVT_IOCMD_SIZE(QVT_IOCMD_PORT_GET_ATTR), "");
static_assert(offsetof(qvt_ioctl_port_attr_t, attr) == 8, "");

// Statistics blocks, passed through raw; the statistics descriptor tables
// name their counters.
typedef union qvt_port_stats_u {
    // 42 words of 8 bytes cover the same 336 bytes as raw. This member also gives the union the
    // alignment of uint64_t, which a plain byte array would not have.
    uint64_t words[42];
    uint8_t raw[336];
} qvt_port_stats_t;
static_assert(sizeof(qvt_port_stats_t) == 336, "");

typedef union qvt_fcport_stats_u {
    // 45 * 8 = 360 bytes. The block serves two records, the FCoE statistics here and the QoS
    // statistics in qvt_qos_records.h, so a change of size affects both.
    uint64_t words[45];
    uint8_t raw[360];
} qvt_fcport_stats_t;
static_assert(sizeof(qvt_fcport_stats_t) == 360, "");

// FC port statistics come back in a data area behind the record.
typedef struct qvt_ioctl_port_stats_s {
    uint32_t status;
    uint16_t qvtd_num;
    uint16_t rsvd;
    uint32_t buf_size;
    // Fills offsets 12 to 15 so that buf_ptr lies at 16, on an 8-byte boundary.
    uint32_t rsvd1;
    // An integer of fixed 64 bits rather than a pointer type, which keeps the record at 24 bytes
    // whatever the pointer size of the build.
    uint64_t buf_ptr;
} qvt_ioctl_port_stats_t;
static_assert(sizeof(qvt_ioctl_port_stats_t) == QVT_IOCMD_SIZE(QVT_IOCMD_PORT_GET_STATS), "");
static_assert(offsetof(qvt_ioctl_port_stats_t, buf_size) == 8, "");
static_assert(offsetof(qvt_ioctl_port_stats_t, buf_ptr) == 16, "");

typedef struct qvt_ioctl_fcport_stats_s {
    uint32_t status;
    uint16_t qvtd_num;
    uint16_t rsvd;
    // Unlike the FC port statistics, these counters lie inside the record: 8 + 360 = 368 bytes,
    // the 0x170 in the command code.
    qvt_fcport_stats_t stats;
} qvt_ioctl_fcport_stats_t;
static_assert(sizeof(qvt_ioctl_fcport_stats_t) == QVT_IOCMD_SIZE(QVT_IOCMD_FCOE_GET_STATS), "");

typedef struct qvt_ioctl_port_cfg_topo_s {
    uint32_t status;
    uint16_t qvtd_num;
    uint16_t rsvd;
    uint32_t topo;  // qvt_port_topology_t
    // Brings the payload to 8 bytes and the record to 16, the size the command code states; the
    // speed record below does the same.
    uint32_t rsvd1;
} qvt_ioctl_port_cfg_topo_t;
static_assert(sizeof(qvt_ioctl_port_cfg_topo_t) == QVT_IOCMD_SIZE(QVT_IOCMD_PORT_CFG_TOPO), "");
static_assert(offsetof(qvt_ioctl_port_cfg_topo_t, topo) == 8, "");

typedef struct qvt_ioctl_port_cfg_speed_s {
    uint32_t status;
    uint16_t qvtd_num;
    uint16_t rsvd;
    uint32_t speed;  // qvt_port_speed_t
    uint32_t rsvd1;
} qvt_ioctl_port_cfg_speed_t;
static_assert(sizeof(qvt_ioctl_port_cfg_speed_t) == QVT_IOCMD_SIZE(QVT_IOCMD_PORT_CFG_SPEED), "");
static_assert(offsetof(qvt_ioctl_port_cfg_speed_t, speed) == 8, "");

// One record for both setting and clearing the ALPA, hence two assertions on its size. The command
// code alone tells the two requests apart.
typedef struct qvt_ioctl_port_alpa_s {
    uint32_t status;
    uint16_t qvtd_num;
    uint16_t rsvd;
    uint8_t alpa;
    uint8_t rsvd1[7];
} qvt_ioctl_port_alpa_t;
static_assert(sizeof(qvt_ioctl_port_alpa_t) == QVT_IOCMD_SIZE(QVT_IOCMD_PORT_CFG_ALPA), "");
static_assert(sizeof(qvt_ioctl_port_alpa_t) == QVT_IOCMD_SIZE(QVT_IOCMD_PORT_CLR_ALPA), "");
static_assert(offsetof(qvt_ioctl_port_alpa_t, alpa) == 8, "");

typedef struct qvt_ioctl_port_cfg_maxfrsize_s {
    uint32_t status;
    uint16_t qvtd_num;
    // Sits at offset 6, where other records have a reserved half-word, so the whole request is
    // just the 8-byte header. Code that clears or fills that half-word as reserved would overwrite
    // the frame size.
    uint16_t maxfrsize;
} qvt_ioctl_port_cfg_maxfrsize_t;
static_assert(sizeof(qvt_ioctl_port_cfg_maxfrsize_t) == QVT_IOCMD_SIZE(QVT_IOCMD_PORT_CFG_MAXFRSZ),
              "");
static_assert(offsetof(qvt_ioctl_port_cfg_maxfrsize_t, maxfrsize) == 6, "");

// RNID (request node identification) data: 44 bytes, so the leading wwn_t
// must not pad the record to a multiple of 8.
#pragma pack(push, 4)
typedef struct qvt_port_rnid_s {
    // Packing to 4 lowers the alignment of the struct, so the sum 8 + 3 * 4 + 2 * 2 + 16 + 2 * 2 =
    // 44 stands; with 8-byte alignment sizeof would be rounded up to 48.
    wwn_t wwn;
    uint32_t unittype;
    uint32_t portid;
    uint32_t attached_nodes_num;
    uint16_t ip_version;
    uint16_t udp_port;
    uint8_t ipaddr[16];
    uint16_t rsvd;
    uint16_t topologydiscoveryflags;
} qvt_port_rnid_t;
#pragma pack(pop)
static_assert(sizeof(qvt_port_rnid_t) == 44, "");

typedef struct qvt_ioctl_port_rnid_s {
    uint32_t status;
    uint16_t qvtd_num;
    uint16_t rsvd;
    qvt_port_rnid_t info;
    // The 44 bytes of info end at offset 52, and this word completes the 56 bytes (0x38) that both
    // the set and the get code carry.
    uint32_t rsvd1;
} qvt_ioctl_port_rnid_t;
static_assert(sizeof(qvt_ioctl_port_rnid_t) == QVT_IOCMD_SIZE(QVT_IOCMD_PORT_CFG_RNID), "");
static_assert(offsetof(qvt_ioctl_port_rnid_t, info) == 8, "");

// Fabric-assigned address.
typedef struct qvt_faa_attr_s {
    wwn_t faa;
    uint8_t faa_state;    // qvt_faa_state_t
    uint8_t pwwn_source;  // qvt_faa_source_t
    // Rounds the two state bytes up: 8 + 1 + 1 + 6 = 16, so the query record is 24 bytes.
    uint8_t rsvd[6];
} qvt_faa_attr_t;
static_assert(sizeof(qvt_faa_attr_t) == 16, "");

typedef struct qvt_ioctl_faa_attr_s {
    uint32_t status;
    uint16_t qvtd_num;
    uint16_t rsvd;
    qvt_faa_attr_t faa_attr;
} qvt_ioctl_faa_attr_t;
static_assert(sizeof(qvt_ioctl_faa_attr_t) == QVT_IOCMD_SIZE(QVT_IOCMD_FAA_QUERY), "");
static_assert(offsetof(qvt_ioctl_faa_attr_t, faa_attr) == 8, "");

// Port personality.
typedef struct qvt_port_cfg_mode_s {
    uint16_t max_pf;
    uint16_t max_vf;
    uint32_t mode;  // qvt_mode_t
} qvt_port_cfg_mode_t;
static_assert(sizeof(qvt_port_cfg_mode_t) == 8, "");

typedef struct qvt_ioctl_port_cfg_mode_s {
    uint32_t status;
    uint16_t qvtd_num;
    // Uses the header's spare half-word: the physical port is selected here, apart from qvtd_num,
    // and both have to be filled in.
    uint16_t instance;  // physical port
    qvt_port_cfg_mode_t cfg;
} qvt_ioctl_port_cfg_mode_t;
static_assert(sizeof(qvt_ioctl_port_cfg_mode_t) == QVT_IOCMD_SIZE(QVT_IOCMD_PORT_CFG_MODE), "");
static_assert(offsetof(qvt_ioctl_port_cfg_mode_t, instance) == 6, "");
static_assert(offsetof(qvt_ioctl_port_cfg_mode_t, cfg) == 8, "");

// BB-credit recovery.
typedef struct qvt_ioctl_bbcr_enable_s {
    uint32_t status;
    uint16_t qvtd_num;
    // Travels in the header at offset 6, so enabling needs no payload and the record stays at 8
    // bytes.
    uint8_t bb_scn;
    uint8_t rsvd;
} qvt_ioctl_bbcr_enable_t;
static_assert(sizeof(qvt_ioctl_bbcr_enable_t) == QVT_IOCMD_SIZE(QVT_IOCMD_PORT_BBCR_ENABLE), "");
static_assert(offsetof(qvt_ioctl_bbcr_enable_t, bb_scn) == 6, "");

typedef struct qvt_bbcr_attr_s {
    uint8_t state;  // qvt_bbcr_state_t
    uint8_t peer_bb_scn;
    uint8_t reason;  // qvt_bbcr_err_reason_t
    uint8_t rsvd;
} qvt_bbcr_attr_t;
static_assert(sizeof(qvt_bbcr_attr_t) == 4, "");

typedef struct qvt_ioctl_bbcr_attr_s {
    uint32_t status;
    uint16_t qvtd_num;
    uint16_t rsvd;
    // 8 + 4 = 12 bytes; with no 64-bit member the alignment is 4 and no tail padding is added.
    qvt_bbcr_attr_t attr;
} qvt_ioctl_bbcr_attr_t;
static_assert(sizeof(qvt_ioctl_bbcr_attr_t) == QVT_IOCMD_SIZE(QVT_IOCMD_PORT_BBCR_GET_ATTR), "");

// Network partitioning.
typedef struct qvt_ioctl_nwpar_s {
    uint32_t status;
    uint16_t qvtd_num;
    // The request has no argument beyond the header. The enable and disable codes carry the same
    // size of 8 and differ only in the command.
    uint8_t rsvd[2];
} qvt_ioctl_nwpar_t;
static_assert(sizeof(qvt_ioctl_nwpar_t) == QVT_IOCMD_SIZE(QVT_IOCMD_PORT_NWPART_ENABLE), "");

#endif  // QVT_PORT_RECORDS_H
