/*
 * Fixes the binary layout in which driver events arrive and are fetched. A reader looks at an
 * entry's category first: it decides which event enum the type number belongs to and which member
 * of the data union is valid. The static asserts pin sizes and offsets, so an edit that shifts a
 * checked field stops the build instead of silently misreading events. A fetch sends a 24-byte
 * header stating how many entries there is room for, and the same buffer comes back with the count
 * and the entries behind that header.
 */
#ifndef QVT_AEN_RECORDS_H
#define QVT_AEN_RECORDS_H

// Driver event records: the 64-byte event entry the drivers raise (over
// netlink and through the fetch command), its per-class data records, the
// event numbers of each class and the fetch command's payload.

#include <cstddef>
#include <cstdint>

#include "qvt_defs.h"
#include "qvt_ioctl.h"

// Event classes.
typedef enum qvt_aen_category : uint32_t {
    // Numbering starts at 1, so a zeroed entry belongs to no class. TIN, IPFC, TEAM and VLAN have
    // no event enum below, and TIN and IPFC have no data record either.
    QVT_AEN_CAT_ADAPTER = 1,
    QVT_AEN_CAT_PORT = 2,
    QVT_AEN_CAT_LPORT = 3,
    QVT_AEN_CAT_RPORT = 4,
    QVT_AEN_CAT_ITNIM = 5,
    QVT_AEN_CAT_TIN = 6,
    QVT_AEN_CAT_IPFC = 7,
    QVT_AEN_CAT_AUDIT = 8,
    QVT_AEN_CAT_IOC = 9,
    QVT_AEN_CAT_ETHPORT = 10,
    QVT_AEN_CAT_TEAM = 11,
    QVT_AEN_CAT_VLAN = 12,
} qvt_aen_category_t;
// Equal to the highest class number, not one past it: a table indexed directly by class needs 13
// slots.
#define QVT_AEN_MAX_CAT 12

// Event numbers per class.
typedef enum qvt_adapter_aen_event : int32_t {
    // Event numbers restart at 1 in each class, so a number means nothing without its category: 1
    // is ADD here, ONLINE for a port and LINKUP for an Ethernet port.
    QVT_ADAPTER_AEN_ADD = 1,
    QVT_ADAPTER_AEN_REMOVE = 2,
} qvt_adapter_aen_event_t;

typedef enum qvt_port_aen_event : int32_t {
    QVT_PORT_AEN_ONLINE = 1,
    QVT_PORT_AEN_OFFLINE = 2,
    QVT_PORT_AEN_RLIR = 3,
    // Equal names do not share a number across classes: DISCONNECT is 11 for a port, 5 for an
    // lport and 3 for an rport or itnim. Code handling several classes has to use each class's own
    // constant.
    QVT_PORT_AEN_SFP_INSERT = 4,
    QVT_PORT_AEN_SFP_REMOVE = 5,
    QVT_PORT_AEN_SFP_POM = 6,
    QVT_PORT_AEN_ENABLE = 7,
    QVT_PORT_AEN_DISABLE = 8,
    QVT_PORT_AEN_AUTH_ON = 9,
    QVT_PORT_AEN_AUTH_OFF = 10,
    QVT_PORT_AEN_DISCONNECT = 11,
    QVT_PORT_AEN_QOS_NEG = 12,
    QVT_PORT_AEN_FABRIC_NAME_CHANGE = 13,
    QVT_PORT_AEN_SFP_ACCESS_ERROR = 14,
    QVT_PORT_AEN_SFP_UNSUPPORT = 15,
} qvt_port_aen_event_t;

typedef enum qvt_lport_aen_event : int32_t {
    QVT_LPORT_AEN_NEW = 1,
    QVT_LPORT_AEN_DELETE = 2,
    QVT_LPORT_AEN_ONLINE = 3,
    QVT_LPORT_AEN_OFFLINE = 4,
    QVT_LPORT_AEN_DISCONNECT = 5,
    QVT_LPORT_AEN_NEW_PROP = 6,
    QVT_LPORT_AEN_DELETE_PROP = 7,
    QVT_LPORT_AEN_NEW_STANDARD = 8,
    QVT_LPORT_AEN_DELETE_STANDARD = 9,
    QVT_LPORT_AEN_NPIV_DUP_WWN = 10,
    QVT_LPORT_AEN_NPIV_FABRIC_MAX = 11,
    QVT_LPORT_AEN_NPIV_UNKNOWN = 12,
    QVT_LPORT_AEN_NEW_SYNTH_FC = 13,
    QVT_LPORT_AEN_DELETE_SYNTH_FC = 14,
} qvt_lport_aen_event_t;

typedef enum qvt_rport_aen_event : int32_t {
    QVT_RPORT_AEN_ONLINE = 1,
    QVT_RPORT_AEN_OFFLINE = 2,
    QVT_RPORT_AEN_DISCONNECT = 3,
    QVT_RPORT_AEN_QOS_PRIO = 4,
    QVT_RPORT_AEN_QOS_FLOWID = 5,
} qvt_rport_aen_event_t;

typedef enum qvt_itnim_aen_event : int32_t {
    QVT_ITNIM_AEN_ONLINE = 1,
    QVT_ITNIM_AEN_OFFLINE = 2,
    QVT_ITNIM_AEN_DISCONNECT = 3,
} qvt_itnim_aen_event_t;

typedef enum qvt_audit_aen_event : int32_t {
    QVT_AUDIT_AEN_AUTH_ENABLE = 1,
    QVT_AUDIT_AEN_AUTH_DISABLE = 2,
    QVT_AUDIT_AEN_FLASH_ERASE = 3,
    QVT_AUDIT_AEN_FLASH_UPDATE = 4,
} qvt_audit_aen_event_t;

typedef enum qvt_ioc_aen_event : int32_t {
    QVT_IOC_AEN_HBGOOD = 1,
    QVT_IOC_AEN_HBFAIL = 2,
    QVT_IOC_AEN_ENABLE = 3,
    QVT_IOC_AEN_DISABLE = 4,
    QVT_IOC_AEN_FWMISMATCH = 5,
    QVT_IOC_AEN_FWCFG_ERROR = 6,
    QVT_IOC_AEN_INVALID_VENDOR = 7,
    QVT_IOC_AEN_INVALID_NWWN = 8,
    QVT_IOC_AEN_INVALID_PWWN = 9,
    QVT_IOC_AEN_INVALID_MAC = 10,
} qvt_ioc_aen_event_t;

typedef enum qvt_ethport_aen_event : int32_t {
    QVT_ETHPORT_AEN_LINKUP = 1,
    QVT_ETHPORT_AEN_LINKDOWN = 2,
    QVT_ETHPORT_AEN_ENABLE = 3,
    QVT_ETHPORT_AEN_DISABLE = 4,
} qvt_ethport_aen_event_t;

// Per-class data records (offsets within the entry's data union).
typedef struct qvt_adapter_aen_data_s {
    // Copy at most 12 bytes and add the terminator yourself; a string function would run on into
    // nports when the serial fills the field.
    char serial_num[12];  // not always terminated: 12 characters fill it
    uint32_t nports;
    wwn_t pwwn;
} qvt_adapter_aen_data_t;
static_assert(sizeof(qvt_adapter_aen_data_t) == 24, "");
static_assert(offsetof(qvt_adapter_aen_data_t, nports) == 12, "");
static_assert(offsetof(qvt_adapter_aen_data_t, pwwn) == 16, "");

typedef struct qvt_port_aen_data_s {
    wwn_t pwwn;
    wwn_t fwwn;
    int32_t phy_port_num;
    int16_t ioc_type;
    int16_t level;
    mac_t mac;
    // Fills bytes 30 and 31 after the 6-byte MAC, bringing the record to 32 bytes without hidden
    // padding.
    int16_t rsvd;
} qvt_port_aen_data_t;
static_assert(sizeof(qvt_port_aen_data_t) == 32, "");
static_assert(offsetof(qvt_port_aen_data_t, phy_port_num) == 16, "");
static_assert(offsetof(qvt_port_aen_data_t, ioc_type) == 20, "");
static_assert(offsetof(qvt_port_aen_data_t, level) == 22, "");
static_assert(offsetof(qvt_port_aen_data_t, mac) == 24, "");

typedef struct qvt_lport_aen_data_s {
    uint16_t vf_id;
    int16_t roles;
    // Takes up bytes 4 to 7, so that the first WWN starts at offset 8.
    uint32_t rsvd;
    wwn_t ppwwn;
    wwn_t lpwwn;
} qvt_lport_aen_data_t;
static_assert(sizeof(qvt_lport_aen_data_t) == 24, "");
static_assert(offsetof(qvt_lport_aen_data_t, roles) == 2, "");
static_assert(offsetof(qvt_lport_aen_data_t, ppwwn) == 8, "");
static_assert(offsetof(qvt_lport_aen_data_t, lpwwn) == 16, "");

// The largest data record, 32 bytes of identification plus 8 of QoS data, and so the one that sets
// the size of the union.
typedef struct qvt_rport_aen_data_s {
    uint16_t vf_id;
    // Three 16-bit words fill bytes 2 to 7 and put the first WWN at offset 8.
    uint16_t rsvd[3];
    wwn_t ppwwn;
    wwn_t lpwwn;
    wwn_t rpwwn;
    // A union with a single member: the QoS attributes have to fit in the 8 bytes from offset 32
    // to the record's end at 40.
    union {
        qvt_rport_qos_attr_t qos;
    } priv;
} qvt_rport_aen_data_t;
static_assert(sizeof(qvt_rport_aen_data_t) == 40, "");
static_assert(offsetof(qvt_rport_aen_data_t, lpwwn) == 16, "");
static_assert(offsetof(qvt_rport_aen_data_t, rpwwn) == 24, "");
static_assert(offsetof(qvt_rport_aen_data_t, priv) == 32, "");

// Has the same layout as the first 32 bytes of the rport record, but without the QoS data, so
// bytes 32 to 39 of the union mean nothing for this class.
typedef struct qvt_itnim_aen_data_s {
    uint16_t vf_id;
    uint16_t rsvd[3];
    wwn_t ppwwn;
    wwn_t lpwwn;
    wwn_t rpwwn;
} qvt_itnim_aen_data_t;
static_assert(sizeof(qvt_itnim_aen_data_t) == 32, "");
static_assert(offsetof(qvt_itnim_aen_data_t, rpwwn) == 24, "");

typedef struct qvt_audit_aen_data_s {
    wwn_t pwwn;
    int32_t partition_inst;
    int32_t partition_type;
} qvt_audit_aen_data_t;
static_assert(sizeof(qvt_audit_aen_data_t) == 16, "");
static_assert(offsetof(qvt_audit_aen_data_t, partition_type) == 12, "");

typedef struct qvt_ioc_aen_data_s {
    wwn_t pwwn;
    // Sits directly before the MAC: 8 + 2 + 6 gives 16 bytes with no padding. Unlike in the port
    // record, the type comes right after the WWN.
    int16_t ioc_type;
    mac_t mac;
} qvt_ioc_aen_data_t;
static_assert(sizeof(qvt_ioc_aen_data_t) == 16, "");
static_assert(offsetof(qvt_ioc_aen_data_t, ioc_type) == 8, "");
static_assert(offsetof(qvt_ioc_aen_data_t, mac) == 10, "");

typedef struct qvt_ethport_aen_data_s {
    mac_t mac;
    uint16_t cee_state;
} qvt_ethport_aen_data_t;
static_assert(sizeof(qvt_ethport_aen_data_t) == 8, "");
static_assert(offsetof(qvt_ethport_aen_data_t, cee_state) == 6, "");

// The two classes that are not delivered.
typedef struct qvt_team_aen_data_s {
    mac_t team_mac;
    uint16_t vlan_id;
    mac_t port_mac;
    uint16_t rsvd;
} qvt_team_aen_data_t;
static_assert(sizeof(qvt_team_aen_data_t) == 16, "");

typedef struct qvt_vlan_aen_data_s {
    mac_t mac;
    uint16_t vlan_id;
} qvt_vlan_aen_data_t;
static_assert(sizeof(qvt_vlan_aen_data_t) == 8, "");

// Only the member matching the entry's category may be read. Shorter records leave the rest of the
// 40 bytes unused; an Ethernet port event fills just 8. A record growing past 40 bytes would move
// the time stamp and every field after it.
typedef union qvt_aen_data_u {
    qvt_adapter_aen_data_t adapter;
    qvt_port_aen_data_t port;
    qvt_lport_aen_data_t lport;
    qvt_rport_aen_data_t rport;
    qvt_itnim_aen_data_t itnim;
    qvt_audit_aen_data_t audit;
    qvt_ioc_aen_data_t ioc;
    qvt_ethport_aen_data_t ethport;
    qvt_team_aen_data_t team;
    qvt_vlan_aen_data_t vlan;
} qvt_aen_data_t;
static_assert(sizeof(qvt_aen_data_t) == 40, "");

// Two 32-bit words whatever the platform. The system's struct timeval is commonly 16 bytes on
// 64-bit Linux, so convert field by field rather than copying or casting.
typedef struct qvt_timeval_s {
    uint32_t tv_sec;
    uint32_t tv_usec;
} qvt_timeval_t;
static_assert(sizeof(qvt_timeval_t) == 8, "");

// One event as the driver raises it.
typedef struct qvt_aen_entry_s {
    uint32_t aen_category;  // qvt_aen_category_t
    int32_t aen_type;       // event number within the class
    qvt_aen_data_t aen_data;
    qvt_timeval_t aen_tv;
    int32_t seq_num;
    // Mask with 0xFFFF before comparing with a function's number: 0x00010003 names function 3.
    int32_t qvtd_num;  // driver instance; its low 16 bits name the function
} qvt_aen_entry_t;
// 4 + 4 + 40 + 8 + 4 + 4 bytes. Entries of a fetch lie back to back at this stride, so another
// size would misplace each entry after the first.
static_assert(sizeof(qvt_aen_entry_t) == 64, "an event entry is 64 bytes");
static_assert(offsetof(qvt_aen_entry_t, aen_type) == 4, "");
static_assert(offsetof(qvt_aen_entry_t, aen_data) == 8, "");
static_assert(offsetof(qvt_aen_entry_t, aen_tv) == 48, "");
static_assert(offsetof(qvt_aen_entry_t, seq_num) == 56, "");
static_assert(offsetof(qvt_aen_entry_t, qvtd_num) == 60, "");

// The fetch command's payload. Unlike every other payload it has no common
// header: the status word sits at offset 12. The record declares one entry;
// the command carries 24 + 64 x count bytes.
typedef struct qvt_ioctl_aen_s {
    // Occupies offset 0, where the records with the common header keep their status. Code that
    // checks the first word for an error would take an instance number for a status here.
    uint32_t qvtd_num;
    // Set it before each fetch, since the answer overwrites the room with the number returned.
    // Only that many entries of aen_list may be read afterwards.
    uint32_t aen_count;  // in: room for entries; out: entries returned
    uint32_t app_id;     // qvt_aen_app_t
    uint32_t status;
    uint32_t block;
    uint32_t rsvd;
    // Entries after the first lie beyond the declared struct, so the buffer has to be allocated by
    // byte count, not as one qvt_ioctl_aen_t.
    qvt_aen_entry_t aen_list[1];
} qvt_ioctl_aen_t;
static_assert(sizeof(qvt_ioctl_aen_t) == 88, "");
static_assert(offsetof(qvt_ioctl_aen_t, aen_count) == 4, "");
static_assert(offsetof(qvt_ioctl_aen_t, app_id) == 8, "");
static_assert(offsetof(qvt_ioctl_aen_t, status) == 12, "");
static_assert(offsetof(qvt_ioctl_aen_t, block) == 16, "");
static_assert(offsetof(qvt_ioctl_aen_t, aen_list) == 24, "");

// The size part of the code is 0x058, which is 88 bytes: the header and one entry. It stays the
// same for larger fetches, so it does not tell how long the buffer really is.
#define QVT_IOCMD_AEN_GET 0xC0584332u
static_assert(sizeof(qvt_ioctl_aen_t) == QVT_IOCMD_SIZE(QVT_IOCMD_AEN_GET), "");

// The most entries one fetch returns, and the bytes of a fetch of n entries.
#define QVT_AEN_FETCH_MAX 64
// One entry takes 24 + 64 = 88 bytes, the size of the struct itself, and the maximum of 64 entries
// takes 4120.
#define QVT_AEN_FETCH_BYTES(n) (offsetof(qvt_ioctl_aen_t, aen_list) + sizeof(qvt_aen_entry_t) * (n))

#endif  // QVT_AEN_RECORDS_H
