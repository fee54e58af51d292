/*
 * Fixes the byte layout of the requests that identify an IOC, report its attributes and
 * statistics, set its name and tune its interrupt moderation. Apart from the version query, the
 * records open with the same 8-byte head of status, instance number and a reserved half-word, and
 * the payload follows. Payloads are nested structures, so a size change in an inner one moves the
 * fields behind it and changes the outer record. The size is also encoded in the command code, and
 * the asserts compare the two at compile time. Firmware statistics are the exception: their record
 * only describes a separate data area.
 */
#ifndef QVT_IOC_RECORDS_H
#define QVT_IOC_RECORDS_H

// Driver records and command codes of the IOC (PCI function) commands.
// Layouts are the drivers': fixed-width fields, sizes and offsets asserted.

#include <cstddef>
#include <cstdint>

#include "qvt_defs.h"
#include "qvt_ioctl.h"

// Command codes.
#define QVT_IOCMD_IOC_GET_VERSION 0xC0084301u
// The size field sits in the upper half of the code: 0xC008 here means 8 bytes, a bare head with
// no payload. The enable, disable and both reset commands have this form.
#define QVT_IOCMD_IOC_ENABLE 0xC0084303u
#define QVT_IOCMD_IOC_DISABLE 0xC0084304u
// Size 0x660 is 1632 bytes: the 8-byte head plus the 1624 bytes of qvt_ioc_attr_t.
#define QVT_IOCMD_IOC_GET_ATTR 0xC6604306u
#define QVT_IOCMD_IOC_GET_INFO 0xC2104307u
#define QVT_IOCMD_IOC_GET_STATS 0xC0504308u
#define QVT_IOCMD_IOC_RESET_STATS 0xC0084309u
#define QVT_IOCMD_IOC_SET_NAME 0xC048430Bu
#define QVT_IOCMD_IOC_GET_FWSTATS 0xC018430Cu
#define QVT_IOCMD_IOC_RESET_FWSTATS 0xC008430Du
// The IOCFC commands use 0xB0 in the group byte where the IOC commands use 0x43. This code and
// QVT_IOCMD_IOC_SET_NAME both carry size 0x48, so the size alone does not tell two commands apart.
#define QVT_IOCMD_IOCFC_GET_ATTR 0xC048B001u
#define QVT_IOCMD_IOCFC_SET_INTR 0xC010B002u

// The library's driver interface version.
#define QVT_IOCTL_INTERFACE_VERSION 4137u

// Capability bits of the IOC attributes.
#define QVT_IOC_CAP_FC 0x1u
// The capability values are single bits, so they combine in cap_bm: FC with CNA is 0x1 | 0x2 =
// 0x3. Test them with a mask, not with equality.
#define QVT_IOC_CAP_CNA 0x2u
#define QVT_IOC_CAP_NIC 0x4u

// Unlike the other records here, this one has no instance number: the version fills offsets 4 to
// 7, where they keep qvtd_num and rsvd. Code that fills in a common head must not treat it alike.
typedef struct qvt_ioctl_ioc_get_version_s {
    uint32_t status;
    uint32_t version;
} qvt_ioctl_ioc_get_version_t;
static_assert(sizeof(qvt_ioctl_ioc_get_version_t) == QVT_IOCMD_SIZE(QVT_IOCMD_IOC_GET_VERSION), "");

// IOC information (identity of one PCI function).
typedef struct qvt_ioctl_ioc_info_s {
    uint32_t status;
    // The reply overwrites the request value, so a caller that loops over instances needs its own
    // counter.
    uint16_t qvtd_num;  // in: instance asked for; out: the driver's instance
    uint16_t rsvd;
    char serialnum[64];
    char hwpath[32];
    char adapter_hwpath[32];
    char guid[128];
    char name[64];
    char port_name[64];
    char eth_name[64];
    wwn_t pwwn;
    wwn_t nwwn;
    wwn_t factorypwwn;
    wwn_t factorynwwn;
    // Three 6-byte addresses run from 488 to 506, so the compiler inserts two padding bytes before
    // ioc_type at 508. Clear the whole record rather than single fields if those bytes matter.
    mac_t mac;
    mac_t factory_mac;
    mac_t current_mac;
    uint32_t ioc_type;  // qvt_ioc_type_t
    uint16_t pvid;
    uint16_t rsvd1;
    uint32_t host;  // SCSI host number
    uint32_t bandwidth;
    uint32_t rsvd2;
} qvt_ioctl_ioc_info_t;
static_assert(sizeof(qvt_ioctl_ioc_info_t) == 528, "");
static_assert(sizeof(qvt_ioctl_ioc_info_t) == QVT_IOCMD_SIZE(QVT_IOCMD_IOC_GET_INFO), "");
static_assert(offsetof(qvt_ioctl_ioc_info_t, status) == 0, "");
static_assert(offsetof(qvt_ioctl_ioc_info_t, qvtd_num) == 4, "");
static_assert(offsetof(qvt_ioctl_ioc_info_t, rsvd) == 6, "");
static_assert(offsetof(qvt_ioctl_ioc_info_t, serialnum) == 8, "");
static_assert(offsetof(qvt_ioctl_ioc_info_t, hwpath) == 72, "");
static_assert(offsetof(qvt_ioctl_ioc_info_t, adapter_hwpath) == 104, "");
static_assert(offsetof(qvt_ioctl_ioc_info_t, guid) == 136, "");
static_assert(offsetof(qvt_ioctl_ioc_info_t, name) == 264, "");
static_assert(offsetof(qvt_ioctl_ioc_info_t, port_name) == 328, "");
static_assert(offsetof(qvt_ioctl_ioc_info_t, eth_name) == 392, "");
static_assert(offsetof(qvt_ioctl_ioc_info_t, pwwn) == 456, "");
static_assert(offsetof(qvt_ioctl_ioc_info_t, nwwn) == 464, "");
static_assert(offsetof(qvt_ioctl_ioc_info_t, factorypwwn) == 472, "");
static_assert(offsetof(qvt_ioctl_ioc_info_t, factorynwwn) == 480, "");
static_assert(offsetof(qvt_ioctl_ioc_info_t, mac) == 488, "");
static_assert(offsetof(qvt_ioctl_ioc_info_t, factory_mac) == 494, "");
static_assert(offsetof(qvt_ioctl_ioc_info_t, current_mac) == 500, "");
static_assert(offsetof(qvt_ioctl_ioc_info_t, ioc_type) == 508, "");
static_assert(offsetof(qvt_ioctl_ioc_info_t, pvid) == 512, "");
static_assert(offsetof(qvt_ioctl_ioc_info_t, rsvd1) == 514, "");
static_assert(offsetof(qvt_ioctl_ioc_info_t, host) == 516, "");
static_assert(offsetof(qvt_ioctl_ioc_info_t, bandwidth) == 520, "");
static_assert(offsetof(qvt_ioctl_ioc_info_t, rsvd2) == 524, "");

typedef struct qvt_mfg_vpd_s {
    uint8_t version;
    uint8_t vpd_sig[3];
    uint8_t chksum;
    uint8_t vendor;
    uint8_t len;
    uint8_t rsv;
    // The eight single bytes before it put the data at offset 8, which gives 8 + 512 = 520 bytes
    // in all.
    uint8_t data[512];
} qvt_mfg_vpd_t;
static_assert(sizeof(qvt_mfg_vpd_t) == 520, "");

typedef struct qvt_adapter_attr_s {
    char manufacturer[8];
    char serial_num[12];
    // The text fields before it take 8 + 12 = 20 bytes, so this 32-bit field is aligned without
    // padding. Changing the length of either one would shift it and trip the offset assert.
    uint32_t card_type;  // the maker's model number
    char model[16];
    char model_descr[128];
    wwn_t pwwn;
    char node_symname[256];
    char hw_ver[64];
    char fw_ver[64];
    char optrom_ver[64];
    char os_type[64];
    qvt_mfg_vpd_t vpd;
    // From here to mfg_year the fields are packed bytes: 6 for the address and 12 single ones lead
    // from 1208 to 1226, an even offset that suits the 16-bit year.
    mac_t mac;
    uint8_t nports;
    uint8_t max_speed;
    uint8_t prototype;
    char asic_rev;
    uint8_t pcie_gen;
    uint8_t pcie_lanes_orig;
    uint8_t pcie_lanes;
    uint8_t cna_capable;
    uint8_t is_mezz;
    uint8_t trunk_capable;
    uint8_t mfg_day;
    uint8_t mfg_month;
    uint16_t mfg_year;
    uint16_t rsvd;
    // Starts at 1230, which is not a multiple of four, so read it as bytes and not through a wider
    // pointer. It ends at 1246, and two bytes of tail padding complete the 1248.
    uint8_t uuid[16];
} qvt_adapter_attr_t;
static_assert(offsetof(qvt_adapter_attr_t, card_type) == 20, "");
static_assert(offsetof(qvt_adapter_attr_t, pwwn) == 168, "");
static_assert(offsetof(qvt_adapter_attr_t, vpd) == 688, "");
static_assert(offsetof(qvt_adapter_attr_t, mac) == 1208, "");
static_assert(offsetof(qvt_adapter_attr_t, mfg_year) == 1226, "");
static_assert(offsetof(qvt_adapter_attr_t, uuid) == 1230, "");
static_assert(sizeof(qvt_adapter_attr_t) == 1248, "");

typedef struct qvt_ioc_driver_attr_s {
    // Holds character arrays only, so there is no padding: 16 + 5 * 64 = 336. The attributes place
    // this block at 1256, which puts pci_attr at 1592.
    char driver[16];
    char driver_ver[64];
    char fw_ver[64];
    char bios_ver[64];
    char efi_ver[64];
    char ob_ver[64];
} qvt_ioc_driver_attr_t;
static_assert(sizeof(qvt_ioc_driver_attr_t) == 336, "");

typedef struct qvt_ioc_pci_attr_s {
    uint16_t vendor_id;
    uint16_t device_id;
    uint16_t ssid;
    uint16_t ssvid;
    uint32_t pcifn;
    uint32_t rsvd;
    char chip_rev[8];
} qvt_ioc_pci_attr_t;
static_assert(sizeof(qvt_ioc_pci_attr_t) == 24, "");

// IOC attributes.
typedef struct qvt_ioc_attr_s {
    uint32_t ioc_type;  // qvt_ioc_type_t
    uint32_t state;     // qvt_ioc_state_t
    qvt_adapter_attr_t adapter_attr;
    qvt_ioc_driver_attr_t driver_attr;
    qvt_ioc_pci_attr_t pci_attr;
    uint8_t port_id;
    // Active and configured personality are kept apart because they can differ; use port_mode for
    // what the function does now and port_mode_cfg for what has been set.
    uint8_t port_mode;      // qvt_mode_t, active
    uint8_t cap_bm;         // QVT_IOC_CAP_* bits
    uint8_t port_mode_cfg;  // qvt_mode_t, configured
    uint8_t def_fn;
    uint8_t rsvd[3];
} qvt_ioc_attr_t;
static_assert(sizeof(qvt_ioc_attr_t) == 1624, "");
static_assert(offsetof(qvt_ioc_attr_t, adapter_attr) == 8, "");
static_assert(offsetof(qvt_ioc_attr_t, driver_attr) == 1256, "");
static_assert(offsetof(qvt_ioc_attr_t, pci_attr) == 1592, "");
static_assert(offsetof(qvt_ioc_attr_t, port_id) == 1616, "");

typedef struct qvt_ioctl_ioc_attr_s {
    uint32_t status;
    uint16_t qvtd_num;
    uint16_t rsvd;
    qvt_ioc_attr_t ioc_attr;
} qvt_ioctl_ioc_attr_t;
static_assert(sizeof(qvt_ioctl_ioc_attr_t) == QVT_IOCMD_SIZE(QVT_IOCMD_IOC_GET_ATTR), "");
static_assert(offsetof(qvt_ioctl_ioc_attr_t, ioc_attr) == 8, "");

// IOC-FC configuration and interrupt moderation.
typedef struct qvt_iocfc_fwcfg_s {
    uint16_t num_fabrics;
    uint16_t num_lports;
    uint16_t num_rports;
    uint16_t num_ioim_reqs;
    uint16_t num_tskim_reqs;
    uint16_t num_fwtio_reqs;
    uint16_t num_fcxp_reqs;
    uint16_t num_uf_bufs;
    uint8_t num_cqs;
    uint8_t fw_tick_res;
    uint8_t fw_xfer_rdy_tov;
    uint8_t rsvd[5];
} qvt_iocfc_fwcfg_t;
static_assert(sizeof(qvt_iocfc_fwcfg_t) == 24, "");

typedef struct qvt_iocfc_drvcfg_s {
    uint16_t num_reqq_elems;
    uint16_t num_rspq_elems;
    uint16_t num_sgpgs;
    uint16_t num_sboot_tgts;
    uint16_t num_sboot_luns;
    uint16_t ioc_recover;
    uint16_t min_cfg;
    uint16_t path_tov;
    uint16_t num_tio_reqs;
    uint8_t port_mode;
    uint8_t rsvd_a;
    // This field must be four bytes wide for the 32-byte assert to hold. It then starts at 20,
    // num_ttsk_reqs at 24, and two padding bytes precede rsvd at 28.
    qvt_boolean_t delay_comp;
    uint16_t num_ttsk_reqs;
    uint32_t rsvd;
} qvt_iocfc_drvcfg_t;
static_assert(sizeof(qvt_iocfc_drvcfg_t) == 32, "");

typedef struct qvt_iocfc_cfg_s {
    // The two parts add up to 24 + 32 = 56 bytes, the offset asserted for intr_attr in
    // qvt_iocfc_attr_t.
    qvt_iocfc_fwcfg_t fwcfg;
    qvt_iocfc_drvcfg_t drvcfg;
} qvt_iocfc_cfg_t;

typedef struct qvt_iocfc_intr_attr_s {
    // A single byte, unlike the four-byte qvt_boolean_t of delay_comp, so the two are not
    // interchangeable in the layout.
    uint8_t coalesce;  // boolean
    uint8_t rsvd[3];
    uint16_t latency;
    uint16_t delay;
} qvt_iocfc_intr_attr_t;
static_assert(sizeof(qvt_iocfc_intr_attr_t) == 8, "");

typedef struct qvt_iocfc_attr_s {
    qvt_iocfc_cfg_t config;
    qvt_iocfc_intr_attr_t intr_attr;
} qvt_iocfc_attr_t;
static_assert(sizeof(qvt_iocfc_attr_t) == 64, "");
static_assert(offsetof(qvt_iocfc_attr_t, intr_attr) == 56, "");

typedef struct qvt_ioctl_iocfc_attr_s {
    uint32_t status;
    uint16_t qvtd_num;
    uint16_t rsvd;
    qvt_iocfc_attr_t iocfc_attr;
} qvt_ioctl_iocfc_attr_t;
static_assert(sizeof(qvt_ioctl_iocfc_attr_t) == QVT_IOCMD_SIZE(QVT_IOCMD_IOCFC_GET_ATTR), "");

typedef struct qvt_ioctl_iocfc_intr_s {
    uint32_t status;
    uint16_t qvtd_num;
    uint16_t rsvd;
    // The same structure that the attribute query returns as intr_attr. The request carries
    // coalesce, latency and delay together, so a caller changing one must supply the other two as
    // well.
    qvt_iocfc_intr_attr_t attr;
} qvt_ioctl_iocfc_intr_t;
static_assert(sizeof(qvt_ioctl_iocfc_intr_t) == QVT_IOCMD_SIZE(QVT_IOCMD_IOCFC_SET_INTR), "");

typedef struct qvt_ioctl_ioc_set_adapter_name_s {
    uint32_t status;
    uint16_t qvtd_num;
    uint16_t rsvd;
    // Has the same 64-byte room as the name field of qvt_ioctl_ioc_info_t; a longer name has to be
    // cut or refused before it is copied in.
    char name[64];
} qvt_ioctl_ioc_set_adapter_name_t;
static_assert(sizeof(qvt_ioctl_ioc_set_adapter_name_t) == QVT_IOCMD_SIZE(QVT_IOCMD_IOC_SET_NAME),
              "");

// IOC statistics: the driver's 11 counters, then the firmware's IOC counters.
typedef struct qvt_ioc_drv_stats_s {
    uint32_t mbox_intr;
    uint32_t enable_events;
    uint32_t disable_events;
    uint32_t hb_failures;
    uint32_t fw_boots;
    uint32_t stats_timeouts;
    uint32_t hb_count;
    uint32_t disable_reqs;
    uint32_t enable_reqs;
    uint32_t disable_replies;
    uint32_t enable_replies;
    // Fills the 11 counters up to 12 words, 48 bytes, which is where the firmware counters start.
    uint32_t rsvd;
} qvt_ioc_drv_stats_t;
static_assert(sizeof(qvt_ioc_drv_stats_t) == 48, "");

typedef struct qvt_fw_ioc_stats_s {
    uint32_t words[6];
} qvt_fw_ioc_stats_t;

typedef struct qvt_ioc_stats_s {
    qvt_ioc_drv_stats_t drv_stats;
    qvt_fw_ioc_stats_t fw_stats;
} qvt_ioc_stats_t;
static_assert(sizeof(qvt_ioc_stats_t) == 72, "");
static_assert(offsetof(qvt_ioc_stats_t, fw_stats) == 48, "");

typedef struct qvt_ioctl_ioc_stats_s {
    uint32_t status;
    uint16_t qvtd_num;
    uint16_t rsvd;
    qvt_ioc_stats_t ioc_stats;
} qvt_ioctl_ioc_stats_t;
static_assert(sizeof(qvt_ioctl_ioc_stats_t) == QVT_IOCMD_SIZE(QVT_IOCMD_IOC_GET_STATS), "");

// Firmware statistics: 936 bytes, grouped by firmware module; the statistics
// descriptor tables name the counters.
typedef struct qvt_fw_stats_s {
    // 234 words of 4 bytes make the 936 bytes; a word index times four is the byte offset of a
    // counter.
    uint32_t words[234];
} qvt_fw_stats_t;
static_assert(sizeof(qvt_fw_stats_t) == 936, "");

// The firmware statistics come back in a data area behind the record.
typedef struct qvt_ioctl_ioc_fwstats_s {
    uint32_t status;
    uint16_t qvtd_num;
    uint16_t rsvd;
    uint32_t buf_size;
    // Keeps buf_ptr at offset 16 even on platforms that align 64-bit fields to four bytes only.
    uint32_t rsvd1;
    // Stored as a 64-bit integer rather than a pointer, so the record stays at 24 bytes in 32-bit
    // and 64-bit builds alike. With the statistics directly behind it, a buffer needs 24 + 936 =
    // 960 bytes.
    uint64_t buf_ptr;
} qvt_ioctl_ioc_fwstats_t;
static_assert(sizeof(qvt_ioctl_ioc_fwstats_t) == QVT_IOCMD_SIZE(QVT_IOCMD_IOC_GET_FWSTATS), "");
static_assert(offsetof(qvt_ioctl_ioc_fwstats_t, buf_ptr) == 16, "");

#endif  // QVT_IOC_RECORDS_H
