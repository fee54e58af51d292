// Expansion-ROM patching (the PCI Firmware Specification's image format, all
// fields little-endian) and the VPD image written after an option ROM.
#include "qvtl_optrom.h"

#include <cstring>

#include "qvt_ids.h"
#include "qvtl_vpd.h"

namespace {

// Offsets inside one ROM image, its PCI data structure and its PnP header.
const size_t kRomVersionPtr = 0x16;
const size_t kRomPcirPtr = 0x18;
const size_t kRomPnpPtr = 0x1A;
const size_t kRomHeaderLen = 0x1C;
const size_t kPcirDeviceId = 6;
const size_t kPcirImageLen = 0x10;
const size_t kPcirCodeType = 0x14;
const size_t kPcirIndicator = 0x15;
const size_t kPcirLen = 0x18;
const size_t kPnpLenUnits = 5;
const size_t kPnpChecksum = 9;
const size_t kPnpDeviceId = 12;
const size_t kPnpMinLen = 14;
const size_t kVersionBytes = 7;

// Works on single bytes, so fields at odd offsets in an image can be read.
uint16_t le16(const uint8_t *p)
{
    return (uint16_t)(p[0] | (p[1] << 8));
}

void put_le16(uint8_t *p, uint16_t v)
{
    p[0] = (uint8_t)v;
    p[1] = (uint8_t)(v >> 8);
}

bool in_patch_set(uint16_t devid)
{
    for (uint16_t id : QVT_BOOT_PATCH_DEVICE_IDS)
        if (id == devid)
            return true;
    return false;
}

// Sets the byte at `sum_at` so that the `len` bytes from `p` add up to 0.
void renew_checksum(uint8_t *p, size_t len, size_t sum_at)
{
    // The old checksum must not count towards the new one.
    p[sum_at] = 0;
    uint8_t sum = 0;
    for (size_t i = 0; i < len; i++)
        sum = (uint8_t)(sum + p[i]);
    // A sum of 0x34 gives 0xCC; a sum of 0 gives 0x100, which the cast turns into 0.
    p[sum_at] = (uint8_t)(0x100 - sum);
}

// True when [off, off + len) lies inside [0, end).
bool inside(size_t off, size_t len, size_t end)
{
    // Written with a subtraction because off + len could wrap around; the first test keeps end -
    // off from going below zero.
    return off <= end && len <= end - off;
}

// Builds the trelmo board's VPD image: identifier string, VPD-R with its
// keywords, the RV checksum and the end tag, zeros behind.
struct BuiltInVpd {
    uint8_t bytes[512] = {};
    size_t at = 0;
    // Has no bounds check: the constructor's fields must fit the array. They take 371 of the 512
    // bytes.
    void put(uint8_t b) { bytes[at++] = b; }
    // Pads with spaces up to width and cuts longer text, so a field keeps its size whatever its
    // content.
    void text(const char *t, size_t width)
    {
        size_t n = strlen(t);
        for (size_t i = 0; i < width; i++)
            put(i < n ? (uint8_t)t[i] : (uint8_t)' ');
    }
    // A keyword takes width + 3 bytes: two name characters, the length, then the data.
    void keyword(const char *kw, size_t width, const char *data)
    {
        put((uint8_t)kw[0]);
        put((uint8_t)kw[1]);
        put((uint8_t)width);
        text(data, width);
    }
    BuiltInVpd()
    {
        put(0x82);
        put(128);
        put(0);
        text("QV-7168 16Gb mezzanine FC adapter", 128);
        put(0x90);
        // Must equal the size of the keywords that follow: V0 to V7 take 232 bytes and the RV
        // entry 4. Changing a width means changing this number too.
        put(236);
        put(0);
        keyword("V0", 16, "");
        keyword("PN", 16, "QV7168-PN-000");
        keyword("EC", 16, "A00");
        keyword("MN", 4, "QVT");
        keyword("SN", 16, "QVS000000000");
        keyword("V1", 18, "QV-7168");
        keyword("V2", 14, "FFV00.00.00.00");
        keyword("V3", 4, "");
        keyword("V4", 4, "");
        keyword("V5", 39, "");
        keyword("V6", 6, "");
        keyword("V7", 43, "DCM");
        put('R');
        put('V');
        put(1);
        put(0);  // checksum, byte 369
        put(0x78);
        // Comes last, when the bytes it works on are in place.
        qvtl_vpd_update_checksum(bytes);
    }
};

// Has to live as long as the program, because orva_vpd_bin points into it.
const BuiltInVpd kBuiltIn;

const char kDcmData[] = "1001008018120200804121010080182302008041";

}  // namespace

const uint8_t *const orva_vpd_bin = kBuiltIn.bytes;

void qvtl_optrom_version_reset(qvtl_optrom_version *v)
{
    // Fills in the character '0', not zero bytes, and leaves no terminator: text is a 12-byte
    // field, not a C string.
    memset(v->text, '0', sizeof v->text);
    v->captured = false;
}

qvt_status_t qvtl_update_device_id_chksum(uint8_t *buf, size_t size, uint16_t devid,
                                          qvt_boolean_t bfwvread, qvtl_optrom_version *ver)
{
    if (!buf)
        return QVT_STATUS_BAD_BOOT_CODE;
    const bool patch = in_patch_set(devid);
    size_t off = 0;
    for (;;) {
        // Also ends the walk with an error when the images run out before one is marked as the
        // last.
        if (off >= size || !inside(off, kRomHeaderLen, size))
            return QVT_STATUS_BAD_BOOT_CODE;
        uint8_t *img = buf + off;
        size_t pcir = le16(img + kRomPcirPtr);
        if (!inside(off + pcir, kPcirLen, size))
            return QVT_STATUS_BAD_BOOT_CODE;
        uint8_t *pci = img + pcir;
        // The field counts units of 512 bytes: 128 means 65536.
        size_t len = (size_t)le16(pci + kPcirImageLen) * 512;
        // A zero length would keep the walk on the same image forever. The PCI data structure is
        // checked again, this time against its own image instead of the buffer.
        if (len == 0 || !inside(off, len, size) || !inside(pcir, kPcirLen, len))
            return QVT_STATUS_BAD_BOOT_CODE;
        if (patch)
            put_le16(pci + kPcirDeviceId, devid);
        // Code type 0 marks a legacy image, the kind whose PnP header is used here.
        if (pci[kPcirCodeType] == 0) {
            size_t pnp = le16(img + kRomPnpPtr);
            if (!inside(pnp, kPnpMinLen, len))
                return QVT_STATUS_BAD_BOOT_CODE;
            if (bfwvread && ver && !ver->captured) {
                size_t at = le16(img + kRomVersionPtr);
                if (!inside(at, kVersionBytes, len))
                    return QVT_STATUS_BAD_BOOT_CODE;
                const uint8_t *b = img + at;
                // Puts a '0' before each pair: the bytes "abcdefg" become "0ab0cd0ef0g" and a NUL,
                // which fills the 12 bytes of ver->text.
                const char t[12] = {'0', (char)b[0], (char)b[1], '0', (char)b[2], (char)b[3],
                                    '0', (char)b[4], (char)b[5], '0', (char)b[6], '\0'};
                memcpy(ver->text, t, sizeof t);
                ver->captured = true;
            }
            // Without patching, the version was the one thing to fetch, so the walk ends at the
            // first legacy image.
            if (!patch)
                return QVT_STATUS_OK;
            // The length is in units of 16 bytes. It must reach past the device id at bytes 12 and
            // 13, or the checksum would not cover the id.
            size_t pnp_len = (size_t)img[pnp + kPnpLenUnits] * 16;
            if (!inside(pnp, pnp_len, len) || pnp_len <= kPnpDeviceId + 1)
                return QVT_STATUS_BAD_BOOT_CODE;
            put_le16(img + pnp + kPnpDeviceId, devid);
            renew_checksum(img + pnp, pnp_len & 0xFF, kPnpChecksum);
        }
        // Must follow the other writes to this image, since the sum covers the PCI data structure
        // and the PnP header.
        renew_checksum(img, len, len - 1);
        off += len;
        // The top bit marks the last image; whatever follows it in the buffer stays untouched.
        if (pci[kPcirIndicator] & 0x80)
            return QVT_STATUS_OK;
    }
}

void qvtl_vpd_refresh_image(uint8_t *vpd, bool trelmo, const qvtl_optrom_version &ver)
{
    // 236 is the length the built-in image carries too; it is set only where the first keyword is
    // V0, as in that layout.
    if (trelmo && memcmp(vpd + QVTL_VPD_KWORD0, "V0", 2) == 0)
        vpd[QVTL_VPD_VPDR_LENGTH] = 236;
    uint16_t fw = 0;
    int length = 0;
    if (qvtl_vpd_find_fw_ver_offset(vpd, &fw, &length) && length > 3) {
        // With a length of 17, n is 14 and is then cut to the 12 bytes of ver.text; the rest of
        // the field keeps its content.
        size_t n = (size_t)length - 3;
        if (n > sizeof ver.text)
            n = sizeof ver.text;
        if (inside(fw, n, QVTL_VPD_IMAGE_SIZE) && memcmp(vpd + fw, ver.text, n) != 0)
            memcpy(vpd + fw, ver.text, n);
    }
    if (trelmo) {
        // Leaves out the NUL. The 40 characters and "DCM" together fill the 43 bytes of the
        // built-in V7 field.
        const size_t dcm_len = sizeof kDcmData - 1;
        for (size_t i = 0; i + 6 <= QVTL_VPD_IMAGE_SIZE; i++) {
            // Byte i + 2, the keyword's length, is not compared. The first match ends the search,
            // whether or not the data fits.
            if (memcmp(vpd + i, "V7", 2) == 0 && memcmp(vpd + i + 3, "DCM", 3) == 0) {
                if (inside(i + 6, dcm_len, QVTL_VPD_IMAGE_SIZE))
                    memcpy(vpd + i + 6, kDcmData, dcm_len);
                break;
            }
        }
    }
    // Has to come after the edits above, which would make an earlier checksum stale.
    qvtl_vpd_update_checksum(vpd);
}

void qvtl_swap_words(uint8_t *buf, size_t size)
{
    // With a size of 6, bytes 0 to 3 are reversed and 4 and 5 stay. A second call restores the
    // buffer.
    for (size_t i = 0; i + 4 <= size; i += 4) {
        uint8_t a = buf[i], b = buf[i + 1];
        buf[i] = buf[i + 3];
        buf[i + 1] = buf[i + 2];
        buf[i + 2] = b;
        buf[i + 3] = a;
    }
}
