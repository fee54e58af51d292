// PCI Vital Product Data.
#include "qvtl_vpd.h"

#include <stdio.h>
#include <string.h>

#include "qvtl_text.h"

namespace {

// End of the keyword area: 153 + vpdr_length, kept inside the image.
size_t area_end(const uint8_t *image)
{
    // The length is stored low byte first, so bytes 0x2C 0x01 at offsets 132 and 133 give 0x012C,
    // which is 300.
    size_t len =
        (size_t)image[QVTL_VPD_VPDR_LENGTH] | ((size_t)image[QVTL_VPD_VPDR_LENGTH + 1] << 8);
    // A length of 300 ends the area at 453, while 400 would give 553 and is cut to 512.
    size_t end = QVTL_VPD_KWORD_LIST + len;
    return end > QVTL_VPD_IMAGE_SIZE ? QVTL_VPD_IMAGE_SIZE : end;
}

// One keyword record of the walk, its data cut at the image's end.
struct Record {
    char kw[2];
    uint8_t len;  // the record's length byte
    const uint8_t *data;
    size_t avail;  // data bytes inside the image
};

// Reads the record at `pos`; false when its header leaves the image.
bool record_at(const uint8_t *image, size_t pos, Record &r)
{
    // The last header that fits starts at 509. Its data pointer is then one past the image and
    // avail is 0, so data may be read only up to avail.
    if (pos + 3 > QVTL_VPD_IMAGE_SIZE)
        return false;
    r.kw[0] = (char)image[pos];
    r.kw[1] = (char)image[pos + 1];
    r.len = image[pos + 2];
    r.data = image + pos + 3;
    size_t room = QVTL_VPD_IMAGE_SIZE - (pos + 3);
    // len keeps the raw byte because the walks step by it, and avail limits reads. A record at 450
    // with length 80 has room for 59 bytes, so avail is 59.
    r.avail = r.len < room ? r.len : room;
    return true;
}

bool is_vendor_keyword(const char kw[2])
{
    return kw[0] == 'V' && ((kw[1] >= '0' && kw[1] <= '9') || (kw[1] >= 'A' && kw[1] <= 'Z'));
}

// The display name of a listed keyword into `name`; false when not listed.
bool keyword_is_supp(const char kw[2], uint8_t vendor, char *name, size_t cap)
{
    // RV is not in this table, so the checksum record is neither counted nor listed.
    static const struct {
        const char *kw;
        const char *name;
    } table[] = {
        {"PN", "Part Number"},    {"FG", "Fabric Geography"}, {"LC", "Location"},
        {"MN", "Manufacture ID"}, {"PG", "PCI Geography"},    {"SN", "Serial Number"},
        {"CP", "Ext Capability"},
    };
    // EC is handled apart from the table because its display name depends on the vendor.
    if (kw[0] == 'E' && kw[1] == 'C') {
        snprintf(name, cap, "%s", vendor == 0x20 || vendor == 0x10 ? "EDC" : "EC Level");
        return true;
    }
    for (const auto &e : table)
        if (kw[0] == e.kw[0] && kw[1] == e.kw[1]) {
            snprintf(name, cap, "%s", e.name);
            return true;
        }
    if (is_vendor_keyword(kw)) {
        snprintf(name, cap, "Vendor%c Data", kw[1]);
        return true;
    }
    return false;
}

// Plain byte search. The data has no terminating zero, so str functions cannot be used, and i + w
// <= len simply fails at once when the data is shorter than the word.
bool contains(const uint8_t *data, size_t len, const char *word)
{
    size_t w = strlen(word);
    for (size_t i = 0; i + w <= len; i++)
        if (memcmp(data + i, word, w) == 0)
            return true;
    return false;
}

// Walks the listed keywords from byte 153; `fn` returns false to stop.
template <class Fn>
void walk_listed(const uint8_t *image, Fn fn)
{
    // Each step is at least 3 bytes, so records of length 0 cannot stall the walk. Both the
    // counting and the filling routine go through here and must see the same records.
    size_t end = area_end(image);
    Record r;
    for (size_t pos = QVTL_VPD_KWORD_LIST; pos < end && record_at(image, pos, r);
         pos += (size_t)r.len + 3)
        if (!fn(r))
            return;
}

}  // namespace

bool qvtl_vpd_vendor_supported(uint8_t vendor)
{
    return vendor == 0x08 || vendor == 0x10 || vendor == 0x20 || vendor == 0xF8;
}

// Unlike the listing, this search starts at V0 itself, offset 134. The output pointers may be null
// and are left alone when the result is false.
bool search_vpd_keyword(const char *kw, const uint8_t *image, uint16_t *pos, int *length)
{
    if (!kw || !image)
        return false;
    size_t end = area_end(image);
    Record r;
    for (size_t p = QVTL_VPD_KWORD0; p < end && record_at(image, p, r); p += (size_t)r.len + 3) {
        if (r.kw[0] != kw[0] || r.kw[1] != kw[1])
            continue;
        // The data must start before the area's end. A reported offset is therefore at most 511,
        // and callers index the image with it without a further check.
        if (p + 3 >= end)
            return false;
        if (pos)
            *pos = (uint16_t)(p + 3);
        // This is the raw length byte, which can reach past the image, so callers have to bound
        // their own reads.
        if (length)
            *length = r.len;
        return true;
    }
    return false;
}

// The checksum is tested before the tags, so a damaged tag byte normally shows up as a checksum
// error. The two outputs are written only when all checks pass.
qvt_status_t qvtl_vpd_get_size(const uint8_t *image, int *nv_count, qvt_boolean_t *oem_vpd_details,
                               uint8_t vendor)
{
    if (!image)
        return QVT_STATUS_CORR_VPD_DATA;
    if (!qvtl_vpd_vendor_supported(vendor))
        return QVT_STATUS_UNSUPP_VENDOR;
    uint16_t rv = 0;
    if (!search_vpd_keyword("RV", image, &rv, nullptr))
        return QVT_STATUS_CORR_VPD_DATA;
    unsigned sum = 0;
    for (size_t i = 0; i <= rv; i++)
        sum += image[i];
    // When the sum through the first RV data byte is not a multiple of 256, the next byte is given
    // a chance too. A sum of 1000 leaves 232, and a next byte of 24 brings it to 1024, which
    // passes.
    if (sum % 256 != 0 && (size_t)rv + 1 < QVTL_VPD_IMAGE_SIZE)
        sum += image[rv + 1];
    if (sum % 256 != 0)
        return QVT_STATUS_VPD_CHK_SUM_ERR;
    if (image[QVTL_VPD_LR_STR_TAG] != 0x82)
        return QVT_STATUS_LR_STR_TAG_ERR;
    if (image[QVTL_VPD_LR_VPDR_TAG] != 0x90)
        return QVT_STATUS_LR_VPDR_TAG_ERR;
    if (image[QVTL_VPD_KWORD0] != 'V' || image[QVTL_VPD_KWORD0 + 1] != '0')
        return QVT_STATUS_VPD_ZQMT_HDR_ERR;
    // Starts at 1 for the product name, which qvtl_vpd_populate_params puts into nv[0] without a
    // keyword record.
    int count = 1;
    char name[25];
    walk_listed(image, [&](const Record &r) {
        if (keyword_is_supp(r.kw, vendor, name, sizeof name))
            count++;
        return true;
    });
    if (oem_vpd_details)
        *oem_vpd_details = image[QVTL_VPD_KWORD0_DATA] != 0 ? QVT_TRUE : QVT_FALSE;
    if (nv_count)
        *nv_count = count;
    return QVT_STATUS_OK;
}

// Checks neither vendor, tags nor checksum; qvtl_vpd_get_size does that, and its count is the
// array size needed here. On QVT_STATUS_ENOMEM from a short array, the pairs that fitted are
// already filled.
qvt_status_t qvtl_vpd_populate_params(const uint8_t *image, uint8_t vendor,
                                      qvtl_vpd_name_value_t *nv, int nv_count)
{
    if (!nv || nv_count < 1)
        return QVT_STATUS_ENOMEM;
    if (!image)
        return QVT_STATUS_CORR_VPD_DATA;
    snprintf(nv[0].name, sizeof nv[0].name, "%s", vendor == 0x20 ? "Product ID" : "Product Desc");
    qvtl_copy_text(nv[0].value, sizeof nv[0].value, image + QVTL_VPD_PN, 128);
    int used = 1;
    qvt_status_t st = QVT_STATUS_OK;
    walk_listed(image, [&](const Record &r) {
        char name[25];
        if (!keyword_is_supp(r.kw, vendor, name, sizeof name))
            return true;
        // Tested before the slot is taken, so nv[nv_count] is never touched.
        if (used >= nv_count) {
            st = QVT_STATUS_ENOMEM;
            return false;
        }
        qvtl_vpd_name_value_t &pair = nv[used++];
        memset(pair.value, 0, sizeof pair.value);
        snprintf(pair.name, sizeof pair.name, "%s", name);
        // FRU is tested first, so such a record keeps its data whole under an empty name even if
        // it also holds PW or MD and a colon.
        if (is_vendor_keyword(r.kw) && contains(r.data, r.avail, "FRU")) {
            pair.name[0] = '\0';
            qvtl_copy_text(pair.value, sizeof pair.value, r.data, r.avail);
        } else if (is_vendor_keyword(r.kw) &&
                   (contains(r.data, r.avail, "PW") || contains(r.data, r.avail, "MD")) &&
                   memchr(r.data, ':', r.avail)) {
            // The record brings its own name. For "PWR:25W" colon is 3, so the name is taken from
            // the first 3 bytes and the value from the 3 bytes starting at offset 4. The name's
            // size is limited to 24.
            size_t colon = (size_t)((const uint8_t *)memchr(r.data, ':', r.avail) - r.data);
            qvtl_copy_text(pair.name, colon + 1 < 24 ? colon + 1 : 24, r.data, colon);
            qvtl_copy_text(pair.value, sizeof pair.value, r.data + colon + 1, r.avail - colon - 1);
        } else {
            // Also a PW or MD record without ':': the whole data under the
            // keyword's own name.
            qvtl_copy_text(pair.value, sizeof pair.value, r.data, r.avail);
        }
        return true;
    });
    return st;
}

void qvtl_vpd_update_checksum(uint8_t *image)
{
    uint16_t rv = 0;
    if (!image || !search_vpd_keyword("RV", image, &rv, nullptr))
        return;
    // The old checksum must be cleared first, or it would be counted in the new sum.
    image[rv] = 0;
    unsigned sum = 0;
    for (size_t i = 0; i <= rv; i++)
        sum += image[i];
    // A sum of 1000 leaves 232, so 24 is stored. The outer modulo turns 256 into 0 when the sum is
    // already a multiple of 256.
    image[rv] = (uint8_t)((256 - sum % 256) % 256);
}

bool qvtl_vpd_find_fw_ver_offset(const uint8_t *image, uint16_t *fw_offset, int *length)
{
    // Keywords are tried in this order, not in image order, so a matching V3 wins over a VA record
    // that stands earlier.
    static const char order[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    for (const char *c = order; *c; c++) {
        char kw[2] = {'V', *c};
        uint16_t pos = 0;
        int len = 0;
        if (!search_vpd_keyword(kw, image, &pos, &len))
            continue;
        // Only the first record of each keyword is looked at. The two length tests come before
        // memcmp to keep it inside both the record and the image.
        if (len < 3 || (size_t)pos + 3 > QVTL_VPD_IMAGE_SIZE || memcmp(image + pos, "FFV", 3) != 0)
            continue;
        if (fw_offset)
            *fw_offset = (uint16_t)(pos + 3);
        // The length still counts the three bytes "FFV", so the version text is length - 3 bytes
        // long.
        if (length)
            *length = len;
        return true;
    }
    return false;
}
