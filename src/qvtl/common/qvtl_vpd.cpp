#include "qvtl_vpd.h"

#include <cstdio>
#include <cstring>

namespace {

const int kTagOffset = 0;
const int kPnOffset = 3;
const int kPnWidth = 128;
const int kVpdrTagOffset = 131;
const int kVpdrLenOffset = 132;
const int kKeywordsStart = 134;
const int kListStart = 153; // behind the 16-byte V0 record
const int kV0DataOffset = 137;

// End of the keyword area (exclusive), kept inside the image.
int area_end(const uint8_t *image)
{
    int len = image[kVpdrLenOffset] | (image[kVpdrLenOffset + 1] << 8);
    int end = kListStart + len;
    return end > QVTL_VPD_IMAGE_SIZE ? QVTL_VPD_IMAGE_SIZE : end;
}

bool is_vendor_keyword(const uint8_t *k)
{
    return k[0] == 'V' && ((k[1] >= '0' && k[1] <= '9') || (k[1] >= 'A' && k[1] <= 'Z'));
}

// Display name of a listed keyword, or null when it is not listed.
const char *listed_name(const uint8_t *k, uint8_t vendor, char *buf, size_t size)
{
    auto is = [&](const char *kw) { return k[0] == kw[0] && k[1] == kw[1]; };
    if (is("PN"))
        return "Part Number";
    if (is("EC"))
        return (vendor == 0x20 || vendor == 0x10) ? "EDC" : "EC Level";
    if (is("FG"))
        return "Fabric Geography";
    if (is("LC"))
        return "Location";
    if (is("MN"))
        return "Manufacture ID";
    if (is("PG"))
        return "PCI Geography";
    if (is("SN"))
        return "Serial Number";
    if (is("CP"))
        return "Ext Capability";
    if (is_vendor_keyword(k)) {
        snprintf(buf, size, "Vendor%c Data", k[1]);
        return buf;
    }
    return nullptr;
}

// Calls fn(keyword, data, length) for every record from `start` to the end of
// the area; records that would run past the image are cut to it.
template <class Fn>
void walk(const uint8_t *image, int start, Fn fn)
{
    int end = area_end(image);
    for (int pos = start; pos + 3 <= end;) {
        int len = image[pos + 2];
        int avail = QVTL_VPD_IMAGE_SIZE - (pos + 3);
        if (!fn(image + pos, image + pos + 3, len < avail ? len : avail))
            return;
        pos += len + 3;
    }
}

bool contains(const uint8_t *data, int len, const char *what)
{
    size_t n = strlen(what);
    for (int i = 0; i + (int)n <= len; ++i)
        if (memcmp(data + i, what, n) == 0)
            return true;
    return false;
}

void copy_text(char *dst, size_t size, const uint8_t *src, int len)
{
    size_t n = len < 0 ? 0 : (size_t)len;
    if (n > size - 1)
        n = size - 1;
    memcpy(dst, src, n);
    dst[n] = '\0';
}

} // namespace

bool qvtl_vpd_vendor_supported(uint8_t vendor)
{
    return vendor == 0x08 || vendor == 0x10 || vendor == 0x20 || vendor == 0xF8;
}

bool search_vpd_keyword(const char *keyword, const uint8_t *image, uint16_t *pos, int *length)
{
    if (!keyword || !image)
        return false;
    int end = area_end(image);
    for (int p = kKeywordsStart; p + 1 < end;) {
        if (image[p] == (uint8_t)keyword[0] && image[p + 1] == (uint8_t)keyword[1]) {
            if (p + 3 < end && p + 2 < QVTL_VPD_IMAGE_SIZE) {
                if (pos)
                    *pos = (uint16_t)(p + 3);
                if (length)
                    *length = image[p + 2];
                return true;
            }
            return false;
        }
        if (p + 2 >= QVTL_VPD_IMAGE_SIZE)
            return false;
        p += image[p + 2] + 3;
    }
    return false;
}

qvt_status_t qvtl_vpd_get_size(const uint8_t *image, int *nv_count, qvt_boolean_t *oem_vpd_details,
                               uint8_t vendor)
{
    if (!image)
        return QVT_STATUS_EINVAL;
    if (!qvtl_vpd_vendor_supported(vendor))
        return QVT_STATUS_UNSUPP_VENDOR;
    uint16_t rv = 0;
    int rv_len = 0;
    if (!search_vpd_keyword("RV", image, &rv, &rv_len))
        return QVT_STATUS_CORR_VPD_DATA;
    uint8_t sum = 0;
    for (int i = 0; i <= rv && i < QVTL_VPD_IMAGE_SIZE; ++i)
        sum = (uint8_t)(sum + image[i]);
    if (sum != 0 && rv + 1 < QVTL_VPD_IMAGE_SIZE)
        sum = (uint8_t)(sum + image[rv + 1]);
    if (sum != 0)
        return QVT_STATUS_VPD_CHK_SUM_ERR;
    if (image[kTagOffset] != 0x82)
        return QVT_STATUS_LR_STR_TAG_ERR;
    if (image[kVpdrTagOffset] != 0x90)
        return QVT_STATUS_LR_VPDR_TAG_ERR;
    if (image[kKeywordsStart] != 'V' || image[kKeywordsStart + 1] != '0')
        return QVT_STATUS_VPD_ZQMT_HDR_ERR;

    if (oem_vpd_details)
        *oem_vpd_details = image[kV0DataOffset] ? QVT_TRUE : QVT_FALSE;
    int count = 1;
    char buf[32];
    walk(image, kListStart, [&](const uint8_t *k, const uint8_t *, int) {
        if (listed_name(k, vendor, buf, sizeof buf))
            ++count;
        return true;
    });
    if (nv_count)
        *nv_count = count;
    return QVT_STATUS_OK;
}

qvt_status_t qvtl_vpd_populate_params(const uint8_t *image, uint8_t vendor, qvtl_vpd_name_value_t *nv,
                                      int nv_count)
{
    if (!nv || nv_count < 1)
        return QVT_STATUS_ENOMEM;
    if (!image)
        return QVT_STATUS_EINVAL;
    snprintf(nv[0].name, sizeof nv[0].name, "%s", vendor == 0x20 ? "Product ID" : "Product Desc");
    copy_text(nv[0].value, sizeof nv[0].value, image + kPnOffset, kPnWidth);

    int used = 1;
    qvt_status_t st = QVT_STATUS_OK;
    char buf[32];
    walk(image, kListStart, [&](const uint8_t *k, const uint8_t *data, int len) {
        const char *name = listed_name(k, vendor, buf, sizeof buf);
        if (!name)
            return true;
        if (used >= nv_count) {
            st = QVT_STATUS_ENOMEM;
            return false;
        }
        qvtl_vpd_name_value_t &e = nv[used++];
        memset(e.value, 0, sizeof e.value);
        snprintf(e.name, sizeof e.name, "%s", name);
        if (is_vendor_keyword(k) && contains(data, len, "FRU")) {
            e.name[0] = '\0';
            copy_text(e.value, sizeof e.value, data, len);
        } else if (is_vendor_keyword(k) && (contains(data, len, "PW") || contains(data, len, "MD"))) {
            const uint8_t *colon = static_cast<const uint8_t *>(memchr(data, ':', (size_t)len));
            if (colon) {
                int before = (int)(colon - data);
                copy_text(e.name, before < 24 ? (size_t)before + 1 : 24, data, before);
                copy_text(e.value, sizeof e.value, colon + 1, len - before - 1);
            } else {
                // No separator: the whole data is the value.
                copy_text(e.value, sizeof e.value, data, len);
            }
        } else {
            copy_text(e.value, sizeof e.value, data, len);
        }
        return true;
    });
    return st;
}
