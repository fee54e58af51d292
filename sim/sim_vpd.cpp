// Images an adapter's flash starts with.
#include "sim_vpd.h"

#include <string.h>

#include <string>

#include "qvt_flash_records.h"
#include "sim_codec.h"

namespace qvtsim {

// The layout has fixed offsets: the name tag at 0, the VPD-R tag at 131 (3 header bytes plus 128
// set aside for the name) and the keywords from 134, however short the name is.
std::vector<uint8_t> vpd_image(const Json::Value &ad)
{
    std::vector<uint8_t> img(512, 0);
    std::string pn = ad.get("model_descr", "adapter").asString().substr(0, 128);
    img[0] = 0x82;
    img[1] = (uint8_t)pn.size();
    memcpy(&img[3], pn.data(), pn.size());
    img[131] = 0x90;
    size_t pos = 134;
    auto put = [&](const char *kw, const std::string &data) {
        img[pos] = (uint8_t)kw[0];
        img[pos + 1] = (uint8_t)kw[1];
        img[pos + 2] = (uint8_t)data.size();
        memcpy(&img[pos + 3], data.data(), data.size());
        pos += 3 + data.size();
    };
    put("V0", std::string("QVT-OEM-VPD-0001", 16));
    put("PN", ad.get("model", "QV-0000").asString());
    put("EC", "B2");
    put("SN", ad.get("serial", "").asString());
    put("MN", ad.get("manufacturer", "Calvora").asString());
    put("V1", "FFV" + ad.get("fw_ver", "3.2.1.0").asString());
    put("V2", "PW:12.5W");
    size_t rv = pos + 3;  // the checksum byte
    put("RV", std::string(4, '\0'));
    // Counts the whole RV field, 3 + 4 bytes. The length must be stored before the sum is taken,
    // because bytes 132 and 133 are summed too.
    size_t vpdr_len = pos - 134;
    img[132] = (uint8_t)vpdr_len;
    img[133] = (uint8_t)(vpdr_len >> 8);
    img[pos] = 0x78;  // end tag
    unsigned sum = 0;
    for (size_t i = 0; i < rv; i++)
        sum += img[i];
    // Makes the bytes up to and including this one add up to 0 modulo 256: a sum of 4660 leaves
    // 52, so 204 is stored. The outer modulo turns 256 into 0.
    img[rv] = (uint8_t)((256 - sum % 256) % 256);
    return img;
}

std::vector<uint8_t> mfg_block(const Json::Value &ad)
{
    qvt_mfg_block_t m;
    // Clears padding as well, since the struct is returned byte for byte.
    memset(&m, 0, sizeof m);
    m.card_type = uint_of(ad["card_type"], 0);
    bool cna = ad["cna_capable"].asBool();
    m.cap_hba = cna ? 'n' : 'y';
    m.cap_cna = cna ? 'y' : 'n';
    m.cap_nic = cna ? 'y' : 'n';
    m.cap_fc16g = uint_of(ad["max_speed"], 0) >= 16 ? 'y' : 'n';
    m.cap_sriov = 'n';
    m.cap_mezz = ad["is_mezz"].asBool() ? 'y' : 'n';
    const uint8_t *b = reinterpret_cast<const uint8_t *>(&m);
    return std::vector<uint8_t>(b, b + sizeof m);
}

}  // namespace qvtsim
