#ifndef QVT_IDS_H
#define QVT_IDS_H

// Identifiers of the maker's adapters that both the adapter access library and
// the simulator rely on: the PCI vendor id, the PCI device ids of the adapter
// functions, the card types (model numbers) and their groupings, and the
// driver command number of the LUN-mask query. All of them are values of our
// own making for this product line; none belongs to any real company.

#include <cstddef>
#include <cstdint>

#include "qvt_defs.h"

// ---- PCI vendor id -------------------------------------------------------

// Carried in FC transport vendor requests and checked in driver events.
constexpr uint16_t QVT_PCI_VENDOR_ID = 0x3B7A;

// The same id as an FC transport vendor id: type 0x01 (PCI vendor id) in
// the top byte, the PCI vendor id in the low 16 bits.
constexpr uint64_t QVT_NL_VENDOR_ID = (uint64_t{0x01} << 56) | QVT_PCI_VENDOR_ID;

// ---- PCI device ids of the adapter functions ------------------------------

// Group A: first-generation FC chip (4G and 8G HBAs). Interrupt moderation is
// adapter-wide; A2 has no IOC information on PCI function 1, and since the
// adapter scan stops at the first function whose information query fails,
// A2 is the id of single-function models only.
constexpr uint16_t QVT_PCI_DEVICE_ID_A1 = 0x0A11;
constexpr uint16_t QVT_PCI_DEVICE_ID_A2 = 0x0A12;
// Group B: second-generation chip (16G FC, fabric adapters, personality
// changes, FEC). B1 serves FC and FCoE functions, B2 Ethernet functions.
constexpr uint16_t QVT_PCI_DEVICE_ID_B1 = 0x0B21;
constexpr uint16_t QVT_PCI_DEVICE_ID_B2 = 0x0B22;
// Group C: 10G converged chip. C1 serves FCoE functions, C2 Ethernet ones.
constexpr uint16_t QVT_PCI_DEVICE_ID_C1 = 0x0C31;
constexpr uint16_t QVT_PCI_DEVICE_ID_C2 = 0x0C32;

// The converged chip whose firmware keeps the chip-module, MAC-module and
// Ethernet send/receive counters.
constexpr uint16_t QVT_PCI_DEVICE_ID_FW_MODSTATS = QVT_PCI_DEVICE_ID_C1;

// Device ids whose option-ROM images get the device id patched in, and the
// ids a caller may name explicitly for a boot-code update.
constexpr uint16_t QVT_BOOT_PATCH_DEVICE_IDS[] = {
    QVT_PCI_DEVICE_ID_C1, QVT_PCI_DEVICE_ID_A2, QVT_PCI_DEVICE_ID_C2,
    QVT_PCI_DEVICE_ID_B1, QVT_PCI_DEVICE_ID_B2,
};
constexpr uint16_t QVT_BOOT_ACCEPTED_DEVICE_IDS[] = {
    QVT_PCI_DEVICE_ID_A1,
    QVT_PCI_DEVICE_ID_C1,
    QVT_PCI_DEVICE_ID_A2,
    QVT_PCI_DEVICE_ID_C2,
};

constexpr bool qvt_devid_in_group_a(uint32_t id)
{
    return id == QVT_PCI_DEVICE_ID_A1 || id == QVT_PCI_DEVICE_ID_A2;
}
constexpr bool qvt_devid_in_group_b(uint32_t id)
{
    return id == QVT_PCI_DEVICE_ID_B1 || id == QVT_PCI_DEVICE_ID_B2;
}
constexpr bool qvt_devid_in_group_c(uint32_t id)
{
    return id == QVT_PCI_DEVICE_ID_C1 || id == QVT_PCI_DEVICE_ID_C2;
}

// ---- Card types (the maker's model numbers) -------------------------------

enum : uint32_t {
    QVT_CARD_TYPE_7041 = 7041,  // 4G FC HBA, 1 port
    QVT_CARD_TYPE_7042 = 7042,  // 4G FC HBA, 2 ports
    QVT_CARD_TYPE_7081 = 7081,  // 8G FC HBA, 1 port
    QVT_CARD_TYPE_7082 = 7082,  // 8G FC HBA, 2 ports
    QVT_CARD_TYPE_7088 = 7088,  // 8G FC mezzanine, 2 ports
    QVT_CARD_TYPE_7101 = 7101,  // 10G CNA, 1 port
    QVT_CARD_TYPE_7102 = 7102,  // 10G CNA, 2 ports
    QVT_CARD_TYPE_7108 = 7108,  // 10G CNA mezzanine, 2 ports
    QVT_CARD_TYPE_7111 = 7111,  // 10G NIC, 1 port
    QVT_CARD_TYPE_7112 = 7112,  // 10G NIC, 2 ports
    QVT_CARD_TYPE_7118 = 7118,  // 10G NIC mezzanine, 2 ports
    QVT_CARD_TYPE_7121 = 7121,  // 10G CNA on the second-generation chip, 1 port
    QVT_CARD_TYPE_7122 = 7122,  // 10G CNA on the second-generation chip, 2 ports
    QVT_CARD_TYPE_7161 = 7161,  // 16G FC HBA, 1 port
    QVT_CARD_TYPE_7162 = 7162,  // 16G FC HBA, 2 ports
    QVT_CARD_TYPE_7168 = 7168,  // 16G FC mezzanine, 2 ports (the trelmo board)
    QVT_CARD_TYPE_7190 = 7190,  // fabric adapter: 16G FC or 10G CNA/NIC per port
};

constexpr uint32_t QVT_CARD_TYPE_TRELMO = QVT_CARD_TYPE_7168;

// Boot-code updates through a port other than port 0 are refused on these.
constexpr uint32_t QVT_CARD_TYPES_PORT_RESTRICTED[] = {QVT_CARD_TYPE_7162, QVT_CARD_TYPE_7190};
// The VPD partition is rewritten after the option ROM on these.
constexpr uint32_t QVT_CARD_TYPES_VPD_REFRESH[] = {
    QVT_CARD_TYPE_TRELMO,
    QVT_CARD_TYPE_7161,
    QVT_CARD_TYPE_7162,
};
// Adapters of these card types report their UUID.
constexpr uint32_t QVT_CARD_TYPES_WITH_UUID[] = {QVT_CARD_TYPE_7168, QVT_CARD_TYPE_7118};

// One adapter model: how the simulator builds it and how the library names
// its port speed class.
struct qvt_card_model_s {
    uint32_t card_type;
    const char *model;  // model name (fits the driver's 16-byte field)
    uint8_t num_ports;
    uint8_t is_mezz;
    uint8_t speed_fc_gbps;     // speed class of an FC function
    uint8_t speed_other_gbps;  // speed class of FCoE and Ethernet functions
    uint16_t fc_device_id;     // FC or FCoE functions; 0 when the card has none
    uint16_t eth_device_id;    // Ethernet functions; 0 when the card has none
    qvt_mode_t default_mode;   // personality the card ships in
};
typedef struct qvt_card_model_s qvt_card_model_t;

// The port speed classes: two 4G, three 8G, eight 10G, three 16G, and one
// card that is 16G for FC functions and 10G for the others.
constexpr qvt_card_model_t QVT_CARD_MODELS[] = {
    {QVT_CARD_TYPE_7041, "QV-7041", 1, 0, 4, 4, QVT_PCI_DEVICE_ID_A1, 0, QVT_MODE_HBA},
    {QVT_CARD_TYPE_7042, "QV-7042", 2, 0, 4, 4, QVT_PCI_DEVICE_ID_A1, 0, QVT_MODE_HBA},
    {QVT_CARD_TYPE_7081, "QV-7081", 1, 0, 8, 8, QVT_PCI_DEVICE_ID_A2, 0, QVT_MODE_HBA},
    {QVT_CARD_TYPE_7082, "QV-7082", 2, 0, 8, 8, QVT_PCI_DEVICE_ID_A1, 0, QVT_MODE_HBA},
    {QVT_CARD_TYPE_7088, "QV-7088", 2, 1, 8, 8, QVT_PCI_DEVICE_ID_A1, 0, QVT_MODE_HBA},
    {QVT_CARD_TYPE_7101, "QV-7101", 1, 0, 10, 10, QVT_PCI_DEVICE_ID_C1, QVT_PCI_DEVICE_ID_C2,
     QVT_MODE_CNA},
    {QVT_CARD_TYPE_7102, "QV-7102", 2, 0, 10, 10, QVT_PCI_DEVICE_ID_C1, QVT_PCI_DEVICE_ID_C2,
     QVT_MODE_CNA},
    {QVT_CARD_TYPE_7108, "QV-7108", 2, 1, 10, 10, QVT_PCI_DEVICE_ID_C1, QVT_PCI_DEVICE_ID_C2,
     QVT_MODE_CNA},
    {QVT_CARD_TYPE_7111, "QV-7111", 1, 0, 10, 10, 0, QVT_PCI_DEVICE_ID_C2, QVT_MODE_NIC},
    {QVT_CARD_TYPE_7112, "QV-7112", 2, 0, 10, 10, 0, QVT_PCI_DEVICE_ID_C2, QVT_MODE_NIC},
    {QVT_CARD_TYPE_7118, "QV-7118", 2, 1, 10, 10, 0, QVT_PCI_DEVICE_ID_C2, QVT_MODE_NIC},
    {QVT_CARD_TYPE_7121, "QV-7121", 1, 0, 10, 10, QVT_PCI_DEVICE_ID_B1, QVT_PCI_DEVICE_ID_B2,
     QVT_MODE_CNA},
    {QVT_CARD_TYPE_7122, "QV-7122", 2, 0, 10, 10, QVT_PCI_DEVICE_ID_B1, QVT_PCI_DEVICE_ID_B2,
     QVT_MODE_CNA},
    {QVT_CARD_TYPE_7161, "QV-7161", 1, 0, 16, 16, QVT_PCI_DEVICE_ID_B1, 0, QVT_MODE_HBA},
    {QVT_CARD_TYPE_7162, "QV-7162", 2, 0, 16, 16, QVT_PCI_DEVICE_ID_B1, 0, QVT_MODE_HBA},
    {QVT_CARD_TYPE_7168, "QV-7168", 2, 1, 16, 16, QVT_PCI_DEVICE_ID_B1, 0, QVT_MODE_HBA},
    {QVT_CARD_TYPE_7190, "QV-7190", 2, 0, 16, 10, QVT_PCI_DEVICE_ID_B1, QVT_PCI_DEVICE_ID_B2,
     QVT_MODE_HBA},
};

// Returns the model of a card type, or nullptr for a card type we do not make.
constexpr const qvt_card_model_t *qvt_card_model_find(uint32_t card_type)
{
    for (const qvt_card_model_t &m : QVT_CARD_MODELS) {
        if (m.card_type == card_type)
            return &m;
    }
    return nullptr;
}

// Returns whether value is one of the n entries of set.
template <typename T, size_t N>
constexpr bool qvt_id_in_set(const T (&set)[N], uint32_t value)
{
    for (size_t i = 0; i < N; ++i) {
        if (set[i] == value)
            return true;
    }
    return false;
}

// ---- Driver command numbers ----------------------------------------------

// FC driver number of the LUN-mask query (library code 0xC210B806) on the FC
// transport bsg path. No other command uses it; in particular it differs from
// the LUN-mask clear (116).
constexpr uint32_t QVT_FCPIM_LUNMASK_QUERY_CMD_CODE = 0xC210B806;
constexpr uint32_t QVT_FCPIM_LUNMASK_QUERY_DRV_NUM = 117;

// ---- Fabric diagnostics -------------------------------------------------

// The token an FC ping or trace route carries and expects back unchanged;
// the simulated fabric answers with it.
constexpr uint32_t QVT_FCPING_TOKEN = 0x7E51D1A6;

// ---- FC-SP secret scramble ------------------------------------------------

// Exponent and modulus of the modular exponentiation that turns each
// character of an FC-SP secret into the code the driver takes beside the
// clear text and the configuration file keeps. Both sides must use the same
// pair. Chosen so that the 256 byte values give 256 different codes; every
// code is below the modulus, so at most 5 decimal digits.
constexpr uint32_t QVT_AUTH_SCRAMBLE_EXPONENT = 19;
constexpr uint32_t QVT_AUTH_SCRAMBLE_MODULUS = 64499;

#endif  // QVT_IDS_H
