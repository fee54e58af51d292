// Optics: the transceiver's memory image (SFF-8472 pages A0h and A2h)
// decoded into the monitoring and identification texts.
#include <cstdio>
#include <cstring>

#include "AgtLibDiag.h"
#include "AgtLibDiagIndex.h"
#include "AgtLibInventory.h"
#include "AgtLibLog.h"
#include "AgtLibPortRef.h"
#include "AgtLibResult.h"
#include "FixedText.h"
#include "qvtl_diag.h"
#include "qvtl_platform.h"
#include "qvtl_state_names.h"
#include "qvtl_status.h"

namespace {

// Byte n of page A0h or A2h in the image (A0h 0-95 first, then A2h 0-151).
uint8_t a0(const sfp_mem_t &sfp, unsigned n)
{
    // The image starts with page A0h, so n is used as the plain byte offset. It is not
    // range-checked here; callers pass fixed offsets, the highest being 92.
    return reinterpret_cast<const uint8_t *>(&sfp)[n];
}

uint8_t a2(const sfp_mem_t &sfp, unsigned n)
{
    // diag_base is where page A2h starts in the image, so callers can use page-relative numbers.
    // Nothing checks n against the 152 bytes held.
    return reinterpret_cast<const uint8_t *>(&sfp)[offsetof(sfp_mem_t, diag_base) + n];
}

uint16_t a2u16(const sfp_mem_t &sfp, unsigned n)
{
    // High byte first, whatever the host's byte order: 0x12 followed by 0x34 gives 0x1234.
    return static_cast<uint16_t>(a2(sfp, n) << 8 | a2(sfp, n + 1));
}

// A big-endian IEEE-754 single at A2h n.
float a2float(const sfp_mem_t &sfp, unsigned n)
{
    // The upper half is widened to 32 unsigned bits before the shift; as a promoted int, a set top
    // bit would be shifted into the sign. Bytes 3F 80 00 00 become 0x3F800000.
    uint32_t bits = static_cast<uint32_t>(a2u16(sfp, n)) << 16 | a2u16(sfp, n + 2);
    float f;
    // Copying the bits reinterprets them as a float without breaking the aliasing rules;
    // 0x3F800000 reads as 1.0.
    memcpy(&f, &bits, sizeof f);
    return f;
}

// A slope of 8 fraction bits at A2h n, and the signed offset after it.
double slope(const sfp_mem_t &sfp, unsigned n)
{
    // The high byte is the whole part and the low byte counts 256ths: 0x0180 is 384 / 256 = 1.5.
    return a2u16(sfp, n) / 256.0;
}

double offset(const sfp_mem_t &sfp, unsigned n)
{
    // The cast restores the sign before widening, so 0xFFFF is an offset of -1 and not 65535.
    return static_cast<int16_t>(a2u16(sfp, n));
}

void printValue(char (&field)[64], double value)
{
    // The value is rounded to single precision first, then printed with six decimals, so 25.5
    // becomes "25.500000". The text is cut to the field if it is too long.
    snprintf(field, sizeof field, "%-f", static_cast<double>(static_cast<float>(value)));
}

template <size_t N>
void printNumber(char (&field)[N], const char *format, unsigned value)
{
    // The format must consume exactly one int-sized argument, because the compiler cannot check a
    // format passed in as a parameter.
    snprintf(field, N, format, value);
}

const char *connectorName(uint8_t v)
{
    static const char *const kLow[] = {
        "Unknown", "SC",    "FC_1_cu", "FC_2_cu", "BNC/TNC",         "FC_coax", "FiberJack",
        "LC",      "MT-RJ", "MU",      "SG",      "Optical pigtail", "MPO"};
    // The table covers codes 0 to 12 by position, so a name inserted in the middle would shift the
    // later ones. Codes 32 to 34 are handled one by one below, and from 128 on the code belongs to
    // the vendor.
    if (v < sizeof kLow / sizeof kLow[0])
        return kLow[v];
    if (v == 32)
        return "HSSDC II";
    if (v == 33)
        return "Cu pigtail";
    if (v == 34)
        return "RJ45";
    return v >= 128 ? "Vendor specific" : "Unallocated";
}

const char *encodingName(uint8_t v)
{
    static const char *const kNames[] = {"Unspecified", "8B10B", "4B5B",  "NRZ",
                                         "Manchester",  "SONET", "64B66B"};
    // Position is the code here too: 0 to 6 have names and 7 upwards falls through to
    // "Unallocated".
    return v < sizeof kNames / sizeof kNames[0] ? kNames[v] : "Unallocated";
}

// Eight names indexed by bit number, bit 0 first. An empty entry keeps the later names on their
// bits; where a separator goes with the name, a set bit without a name still adds it.
typedef const char *const BitNames[8];

const BitNames k10gNames = {"", "", "", "", "10G_BASE-SR", "10G_BASE-LR", "10G_BASE-LRM", ""};
const BitNames kSonetEscon = {"OC-48_short", "OC-48_inter",  "OC-48_long", "SONET_b1",
                              "SONET_b2",    "OC-192_short", "ESCON-SMF",  "ESCON-MMF"};
const BitNames kSonet = {"OC-3_long",  "OC-3_inter",  "OC-3_short",  "",
                         "OC-12_long", "OC-12_inter", "OC-12_short", ""};
const BitNames kEthernet = {"1000BASE-SX", "1000BASE-LX", "1000BASE-CX", "1000BASE-T",
                            "100BASE-LX",  "100BASE-FX",  "BASE-BX10",   "BASE-PX"};
const BitNames kLinkLength = {"", "", "", "M", "L", "I", "S", "V"};
const BitNames kFcMedia = {"SM", "", "M5", "M6", "TV", "MI", "TP", "TW"};
const BitNames kOptions64 = {"Linear_Rx_Out", "Power_Level", "Cooled_XCVR", "", "", "", "", ""};
const BitNames kOptions65 = {"", "Rx_LOS", "LOS", "TX_FAULT", "TX_DISABLE", "RATE_SELECT", "", ""};
const char *const kTechNames[10] = {"Cu_FC", "Cu_P", "Cu_A", "LL", "SL",
                                    "SN",    "EeL",  "EaL",  "LC", "SA"};

// "," and the name of each set bit from `first` on, bit 0 first.
void appendCommaNames(std::string &out, uint8_t byte, const BitNames &names, unsigned first = 0)
{
    // The comma comes before the name, so the result is meant to follow text already in `out`.
    // With bits 0 and 2 of kEthernet set it adds ",1000BASE-SX,1000BASE-CX".
    for (unsigned bit = first; bit < 8; ++bit)
        if (byte & (1u << bit))
            out += std::string(",") + names[bit];
}

// The 10G Ethernet names and FC speeds, ending "_MB/s ".
std::string speedText(const sfp_mem_t &sfp)
{
    const uint8_t eth10g = a0(sfp, 3), fcSpeed = a0(sfp, 10);
    std::string out;
    // Only the upper four bits of A0h 3 have names in k10gNames, so the scan starts at bit 4.
    for (unsigned bit = 4; bit < 8; ++bit) {
        if (!(eth10g & (1u << bit)))
            continue;
        out += k10gNames[bit];
        if (fcSpeed & ~1u)
            out += ",";
    }
    // Speeds in ascending order with their bits of A0h 10; bits 1 and 3
    // carry no speed but still count towards the commas.
    static const struct {
        unsigned bit, mbps;
    } kSpeeds[] = {{0, 100}, {2, 200}, {4, 400}, {6, 800}, {7, 1200}, {5, 1600}};
    // The count of set bits decides whether another comma is due. For 0x15 it starts at 3 and the
    // loop writes "100,200,400": the comma is left out once the count is down to 1.
    int left = __builtin_popcount(fcSpeed);
    for (const auto &s : kSpeeds) {
        if (!(fcSpeed & (1u << s.bit)))
            continue;
        out += std::to_string(s.mbps);
        if (left > 1)
            out += ",";
        --left;
    }
    // The suffix does not depend on any bit, so a module that sets none of them yields just "_MB/s
    // ".
    return out + "_MB/s ";
}

std::string transceiverText(const sfp_mem_t &sfp, const std::string &speed)
{
    char hex[40];
    // The eight compliance bytes are printed from A0h 10 down to A0h 3, highest offset first.
    // Sixteen digits, the padding and the terminator fit the 40 bytes.
    snprintf(hex, sizeof hex, "%02x%02x%02x%02x%02x%02x%02x%02x        ", a0(sfp, 10), a0(sfp, 9),
             a0(sfp, 8), a0(sfp, 7), a0(sfp, 6), a0(sfp, 5), a0(sfp, 4), a0(sfp, 3));
    std::string out = hex + speed;
    const uint8_t media = a0(sfp, 9);
    for (unsigned bit = 0; bit < 8; ++bit) {
        if (!(media & (1u << bit)))
            continue;
        out += kFcMedia[bit];
        if (bit >= 2)
            out += ",";
    }
    // Joins two bytes into one ten-bit index for kTechNames: bits 1 to 7 of A0h 8 become 0 to 6,
    // and bits 0 to 2 of A0h 7 become 7 to 9. Bit 0 of A0h 7 alone gives 0x080, the name "EaL".
    const unsigned tech = (a0(sfp, 8) >> 1) | (a0(sfp, 7) & 0x07u) << 7;
    for (unsigned bit = 0; bit < 10; ++bit)
        if (tech & (1u << bit))
            out += std::string(",") + kTechNames[bit];
    // Starts at bit 3 because the low three bits of this byte were already named among the
    // technologies above.
    appendCommaNames(out, a0(sfp, 7), kLinkLength, 3);
    appendCommaNames(out, a0(sfp, 6), kEthernet);
    appendCommaNames(out, a0(sfp, 5), kSonet);
    appendCommaNames(out, a0(sfp, 4), kSonetEscon);
    return out;
}

std::string optionsText(const sfp_mem_t &sfp)
{
    char hex[8];
    // Both option bytes lead the text as four hex digits, so the raw bits can still be read where
    // a set bit has no name.
    snprintf(hex, sizeof hex, "%02x%02x", a0(sfp, 64), a0(sfp, 65));
    std::string out = std::string(hex) + "  ";
    for (unsigned bit = 0; bit < 8; ++bit)
        if (a0(sfp, 64) & (1u << bit))
            out += std::string(kOptions64[bit]) + " ";
    for (unsigned bit = 0; bit < 8; ++bit)
        if (a0(sfp, 65) & (1u << bit))
            out += std::string(kOptions65[bit]) + " ";
    return out;
}

template <size_t N>
void copyBytes(char (&field)[N], const sfp_mem_t &sfp, unsigned first, unsigned last)
{
    // `last` is inclusive, hence the + 1: 20 to 35 copies 16 bytes. The bytes come straight from
    // the module and carry no terminator, so the length is passed and the field size bounds the
    // copy.
    agtCopyBounded(field, N, reinterpret_cast<const uint8_t *>(&sfp) + first, last - first + 1);
}

}  // namespace

int agtDecodePom(const sfp_mem_t &sfp, hbaOpticsCurrentPOMInfo_t *pPomInfo)
{
    const uint8_t monitoring = a0(sfp, 92);
    // Bit 6 of A0h 92 says that the module implements monitoring at all. Without it the function
    // leaves before writing to *pPomInfo, so the caller keeps whatever was there.
    if (!(monitoring & 0x40))
        return 1;
    // Temperature is the one signed reading; the other four are unsigned counts. All five are
    // taken raw here and converted according to the calibration kind.
    const int16_t tAd = static_cast<int16_t>(a2u16(sfp, 96));
    const uint16_t vAd = a2u16(sfp, 98), iAd = a2u16(sfp, 100), txAd = a2u16(sfp, 102),
                   rxAd = a2u16(sfp, 104);
    bool calibrated = true;
    double temperature = 0, voltage = 0, current = 0, tx = 0, rx = 0;
    if (monitoring & 0x20) {
        // Internally calibrated readings need only their units applied. 0x1980 is 6528 / 256 =
        // 25.5 degrees, a voltage count of 33000 is 3.3 V, and a current count of 3000 is 6 mA.
        temperature = tAd / 256.0;
        voltage = vAd * 100.0 / 1000000.0;
        current = iAd * 2.0 / 1000.0;
        // The division by 10 is an integer one and drops the last digit before the scaling to mW:
        // 5678 becomes 567 and then 0.567. The external branch below keeps the fraction.
        tx = (txAd / 10) / 1000.0;
        rx = (rxAd / 10) / 1000.0;
    } else if (monitoring & 0x10) {
        double r = rxAd;
        // Received power is a fourth-degree polynomial in the raw count, with its coefficients
        // stored from the highest power down to the constant. r is a double so that the powers of
        // a 16-bit count neither overflow nor lose precision to float.
        double rxPower = a2float(sfp, 56) * r * r * r * r + a2float(sfp, 60) * r * r * r +
                         a2float(sfp, 64) * r * r + a2float(sfp, 68) * r + a2float(sfp, 72);
        // Slope and offset act on the raw count, before the unit is applied. With slope 1.0,
        // offset 128 and a count of 6400 this gives 6528 / 256 = 25.5. Scaling first would give
        // the offset the wrong weight.
        temperature = (slope(sfp, 84) * tAd + offset(sfp, 86)) / 256.0;
        voltage = (slope(sfp, 88) * vAd + offset(sfp, 90)) * 100.0 / 1000000.0;
        current = (slope(sfp, 76) * iAd + offset(sfp, 78)) * 2.0 / 1000.0;
        tx = (slope(sfp, 80) * txAd + offset(sfp, 82)) / 10.0 / 1000.0;
        rx = rxPower / 10.0 / 1000.0;
    } else {
        calibrated = false;
    }
    *pPomInfo = {};
    // With neither calibration bit set the raw counts have no known scale, so the five value texts
    // stay empty. The alarm flags are still reported and the call still succeeds.
    if (calibrated) {
        printValue(pPomInfo->temperature, temperature);
        printValue(pPomInfo->voltage, voltage);
        printValue(pPomInfo->current, current);
        printValue(pPomInfo->txpower, tx);
        printValue(pPomInfo->rxpower, rx);
    }
    // Alarm bytes 112 and 113 form the upper half and warning bytes 116 and 117 the lower; the two
    // bytes between them are skipped. Bytes 80, 00, 40, 00 print as "80004000" and a newline.
    const uint32_t flags = static_cast<uint32_t>(a2(sfp, 112)) << 24 |
                           static_cast<uint32_t>(a2(sfp, 113)) << 16 |
                           static_cast<uint32_t>(a2(sfp, 116)) << 8 | a2(sfp, 117);
    snprintf(pPomInfo->alarmWarn, sizeof pPomInfo->alarmWarn, "%08x\n", flags);
    return 0;
}

void agtDecodeSfp(const sfp_mem_t &sfp, hbaOpticsSFPInfo_t *pSFPInfo)
{
    // Fills the fields that come from the memory image. s.media is not among them, and the
    // structure is not cleared here, so a media text set by the caller survives.
    hbaOpticsSFPInfo_t &s = *pSFPInfo;
    const uint8_t id = a0(sfp, 0);
    agtCopyText(s.identifier, id == 1 ? "GBIC" : id == 3 ? "SFP" : "UNKNOWN");
    agtCopyText(s.connector, connectorName(a0(sfp, 2)));
    // Computed once because the same text is a field of its own and also part of the transceiver
    // text.
    const std::string speed = speedText(sfp);
    // Texts longer than their fields (many compliance bits) are cut.
    agtCopyText(s.speed, speed);
    agtCopyText(s.transceiver, transceiverText(sfp, speed));
    agtCopyText(s.encoding, encodingName(a0(sfp, 11)));
    agtCopyText(s.options, optionsText(sfp));
    copyBytes(s.vendorName, sfp, 20, 35);
    copyBytes(s.vendorSerialNo, sfp, 68, 83);
    copyBytes(s.vendorPartNo, sfp, 40, 55);
    copyBytes(s.vendorRevision, sfp, 56, 59);
    copyBytes(s.dateCode, sfp, 84, 91);
    snprintf(s.vendorOui, sizeof s.vendorOui, "%02x:%02x:%02x", a0(sfp, 37), a0(sfp, 38),
             a0(sfp, 39));
    // These numbers are the module's raw bytes in decimal, without conversion from the units the
    // module stores them in.
    printNumber(s.baudRate, "%d", a0(sfp, 12));
    printNumber(s.length9u1, "%d", a0(sfp, 14));
    printNumber(s.length9u2, "%d", a0(sfp, 15));
    printNumber(s.length50u, "%d", a0(sfp, 16));
    printNumber(s.length625u, "%d", a0(sfp, 17));
    printNumber(s.lengthCu, "%d", a0(sfp, 18));
    printNumber(s.lengthOM3, "%d", a0(sfp, 19));
    printNumber(s.brMax, "%d", a0(sfp, 66));
    printNumber(s.brMin, "%d", a0(sfp, 67));
    printNumber(s.wavelength, "%x", static_cast<unsigned>(a0(sfp, 60) << 8 | a0(sfp, 61)));
}

int hba_getOpticsPOM(const std::string &indexStr, hbaOpticsCurrentPOMInfo_t *pPomInfo)
{
    AGT_LOG(AGT_LOG_DEBUG, "hba_getOpticsPOM BEGIN");
    if (pPomInfo == nullptr)
        return AGT_LIB_INVALID_INPUT_ERROR;
    try {
        *pPomInfo = {};
        sfp_mem_t sfp = {};
        // Starts as a failure, so that a missing handle takes the same exit as a failed query and
        // the caller gets 1.
        int status = 1;
        {
            // The inner block ends the port reference as soon as the image has been copied into
            // `sfp`; decoding then needs no handle. The lookup falls back to the Ethernet function
            // when no FC one has the MAC.
            AgtPortRef port([&] { return agtDiagPortHandle(indexStr, true); });
            qvtl_t *h = port.handle();
            if (h == nullptr)
                AGT_LOG(AGT_LOG_ERROR, "qvtHandle is NULL - hba_getOpticsPOM");
            else
                status = qvtl_diag_sfp_query(h, &sfp);
        }
        if (status != QVT_STATUS_OK) {
            AGT_LOG(AGT_LOG_ERROR, "qvtl_diag_sfp_query is failed with code %d - %s", status,
                    qvtl_status_to_string(static_cast<qvt_status_t>(status)));
            return status;
        }
        // The output was cleared on entry, so a module without monitoring returns 1 with empty
        // texts.
        if (agtDecodePom(sfp, pPomInfo) != 0)
            return 1;
        AGT_LOG(AGT_LOG_DEBUG, "hba_getOpticsPOM END");
        return 0;
    } catch (...) {
        AGT_LOG(AGT_LOG_ERROR, "Inside catch. - End of hba_getOpticsPOM");
        return 1;
    }
}

int hba_getOpticsSFP(const std::string &indexStr, hbaOpticsSFPInfo_t *pSFPInfo)
{
    AGT_LOG(AGT_LOG_DEBUG, "hba_getOpticsSFP BEGIN");
    if (pSFPInfo == nullptr)
        return AGT_LIB_INVALID_INPUT_ERROR;
    try {
        *pSFPInfo = {};
        sfp_mem_t sfp = {};
        AgtPortRef port([&] { return agtDiagPortHandle(indexStr, true); });
        qvtl_t *h = port.handle();
        if (h == nullptr) {
            AGT_LOG(AGT_LOG_ERROR, "qvtHandle is NULL - hba_getOpticsSFP");
            return AGT_LIB_PORT_NOT_FOUND;
        }
        qvt_status_t status = QVT_STATUS_OK;
        // Only a busy device is worth another try, at most three in all; success or any other
        // status ends the loop at once. The port reference stays alive across the pauses because h
        // is used again afterwards.
        for (int attempt = 1; attempt <= 3; ++attempt) {
            status = qvtl_diag_sfp_query(h, &sfp);
            if (status != QVT_STATUS_DEVBUSY)
                break;
            AGT_LOG(AGT_LOG_INFO, "Got QVT_STATUS_DEVBUSY. %d: Retrying qvtl_diag_sfp_query",
                    attempt);
            qvtl_pf_sleep(1);
        }
        if (status != QVT_STATUS_OK) {
            AGT_LOG(AGT_LOG_ERROR, "qvtl_diag_sfp_query is failed with code %d - %s", status,
                    qvtl_status_to_string(status));
            // An unsupported module gets this layer's own code so that callers can tell it apart;
            // other statuses are passed on unchanged.
            return status == QVT_STATUS_SFP_UNSUPP ? kAgtDiagSfpUnsupported
                                                   : static_cast<int>(status);
        }
        qvt_defs_sfp_media_t media = QVT_SFP_MEDIA_UNKNOWN;
        // A failed media read costs just this one field: the image has already been read, so the
        // call goes on and succeeds.
        if (qvtl_sfp_media(h, &media) != QVT_STATUS_OK)
            agtCopyText(pSFPInfo->media, "Unknown");
        else if (media == QVT_SFP_MEDIA_UNSUPPORT)
            agtCopyText(pSFPInfo->media, "Unsupported SFP");
        else
            agtCopyText(pSFPInfo->media, qvtl_get_sfp_media(media));
        agtDecodeSfp(sfp, pSFPInfo);
        AGT_LOG(AGT_LOG_DEBUG, "hba_getOpticsSFP END");
        return 0;
    } catch (...) {
        AGT_LOG(AGT_LOG_ERROR, "Inside catch... hba_getOpticsSFP END");
        return 1;
    }
}
