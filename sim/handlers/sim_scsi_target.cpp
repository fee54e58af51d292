// The simulated LUNs' SCSI target model.
#include "sim_scsi_target.h"

#include <scsi/sg.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "qvt_scsi_data.h"
#include "../sim_views.h"
#include "sim_fcpim_model.h"

namespace qvtsim {

namespace {

const uint32_t kBlockBytes = 512;
const uint8_t kDidNoConnect = 0x01;
const uint8_t kDidError = 0x07;

const uint8_t kSenseNotReady = 0x02;
const uint8_t kSenseIllegalRequest = 0x05;

uint32_t be16(const uint8_t *p)
{
    return ((uint32_t)p[0] << 8) | p[1];
}
uint32_t be32(const uint8_t *p)
{
    return ((uint32_t)p[0] << 24) | ((uint32_t)p[1] << 16) | ((uint32_t)p[2] << 8) | p[3];
}
void put_be(uint8_t *p, uint64_t v, int bytes)
{
    for (int i = bytes - 1; i >= 0; i--, v >>= 8)
        p[i] = (uint8_t)v;
}

// CHECK CONDITION with fixed-format sense data.
void check_condition(ScsiExchange &x, uint8_t key, uint8_t asc, uint8_t ascq)
{
    uint8_t sense[18] = {0};
    sense[0] = 0x70;
    sense[2] = key;
    sense[7] = 10;
    sense[12] = asc;
    sense[13] = ascq;
    x.status = QVT_SCSI_STATUS_CHECK_CONDITION;
    x.data_in = 0;
    x.sense_len = x.sense ? (uint8_t)std::min<size_t>(sizeof sense, x.sense_cap) : 0;
    if (x.sense_len)
        memcpy(x.sense, sense, x.sense_len);
}

// Copies `bytes` into the data buffer, at most `alloc` of them.
void data_in(ScsiExchange &x, const std::vector<uint8_t> &bytes, uint32_t alloc)
{
    uint32_t n = (uint32_t)std::min<size_t>({bytes.size(), (size_t)alloc, (size_t)x.data_len});
    if (n && x.data)
        memcpy(x.data, bytes.data(), n);
    x.data_in = x.data ? n : 0;
}

// A knob of the LUN's options, else of its remote port.
const Json::Value &knob(const Json::Value &rport, const Json::Value &opt, const char *key)
{
    const Json::Value &own = member(opt, key);
    return own.isNull() ? member(rport, key) : own;
}

// The LUN's size in 512-byte blocks: its "size_gib" option, else 1 GiB per
// LUN number plus one.
uint64_t blocks_of(unsigned lun, const Json::Value &opt)
{
    const uint64_t gib = opt.isMember("size_gib") ? member(opt, "size_gib").asUInt() : lun + 1u;
    return 0x200000ull * gib;
}

// The LUN's unit serial number, as INQUIRY's vendor-specific bytes carry it.
std::string serial_of(const Json::Value &dev)
{
    char text[32];
    snprintf(text, sizeof text, "QVT%02d%02d%05u", dev["host"].asInt(), dev["target"].asInt(),
             dev["lun"].asUInt());
    return text;
}

// Vital product data pages: 0x00 (the list), 0x80 (unit serial number,
// unless the LUN's "vpd_80" option is false) and 0x83 (one designator: by
// the LUN's "designator" option an NAA name of 16 bytes ("naa"), a relative
// target port ("relative_port"), else a T10 vendor id in ASCII). Empty for
// any other page.
std::vector<uint8_t> vpd_page(const Json::Value &dev, const Json::Value &opt, uint8_t page)
{
    std::vector<uint8_t> d(4, 0);
    d[0] = dev.isMember("tape") ? 0x01 : 0x00;
    d[1] = page;
    const bool serial_page = !member(opt, "vpd_80").isBool() || member(opt, "vpd_80").asBool();
    if (page == 0x00) {
        d.push_back(0x00);
        if (serial_page)
            d.push_back(0x80);
        d.push_back(0x83);
    } else if (page == 0x80 && serial_page) {
        const std::string serial = serial_of(dev);
        d.insert(d.end(), serial.begin(), serial.end());
    } else if (page == 0x83) {
        const std::string kind = member(opt, "designator").asString();
        std::vector<uint8_t> id;
        uint8_t code_set = 2, type = 1;  // ASCII T10 vendor id
        if (kind == "naa") {
            code_set = 1;
            type = 3;
            id = {0x60, 0x0a, 0x7e, 0x51, 0x00, 0x00, 0x00, 0x00,
                  0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, (uint8_t)dev["lun"].asUInt()};
            id[12] = (uint8_t)dev["host"].asUInt();
            id[13] = (uint8_t)dev["target"].asUInt();
        } else if (kind == "relative_port") {
            code_set = 1;
            type = 4;
            id = {0x00, 0x00, 0x00, 0x01};
        } else {
            const std::string text = "QVTSIM  " + serial_of(dev);
            id.assign(text.begin(), text.end());
        }
        d.push_back(code_set);
        d.push_back(type);
        d.push_back(0);
        d.push_back((uint8_t)id.size());
        d.insert(d.end(), id.begin(), id.end());
    } else {
        return {};
    }
    put_be(d.data() + 2, d.size() - 4, 2);
    return d;
}

std::vector<uint8_t> inquiry(const Json::Value &dev)
{
    std::vector<uint8_t> d(sizeof(scsi_inquiry_data_t), 0);
    auto *q = reinterpret_cast<scsi_inquiry_data_t *>(d.data());
    q->peripheral = dev.isMember("tape") ? 0x01 : 0x00;
    q->version = 0x06;
    q->response_format = 0x02;
    q->additional_length = (uint8_t)(d.size() - 5);
    q->flags[2] = 0x02;  // command queueing
    char text[40];
    snprintf(text, sizeof text, "%-8s%-16s%-4s", "QVTSIM", dev.isMember("tape") ? "VTAPE" : "VDISK",
             "0100");
    memcpy(q->vendor_id, text, 28);
    const std::string serial = serial_of(dev);
    memcpy(q->vendor_specific, serial.data(),
           std::min<size_t>(serial.size(), sizeof q->vendor_specific));
    return d;
}

std::vector<uint8_t> report_luns(const Json::Value &rport)
{
    std::vector<unsigned> luns;
    if (rport.isMember("report_luns_count")) {
        for (unsigned n = 0; n < member(rport, "report_luns_count").asUInt(); n++)
            luns.push_back(n);
    } else {
        for (const Json::Value &l : member(rport, "luns"))
            luns.push_back(l.asUInt());
    }
    if (member(rport, "report_luns").asString() == "empty")
        luns.clear();
    std::vector<uint8_t> d(QVT_RPL_HEADER_BYTES + luns.size() * QVT_RPL_LUN_BYTES, 0);
    // A target may claim a longer list than it sends.
    const Json::Value &claimed = member(rport, "report_luns_length");
    put_be(d.data(), claimed.isNull() ? luns.size() * QVT_RPL_LUN_BYTES : claimed.asUInt(), 4);
    for (size_t i = 0; i < luns.size(); i++) {
        lun_t w = lun_of_number(luns[i]);
        memcpy(&d[QVT_RPL_HEADER_BYTES + i * QVT_RPL_LUN_BYTES], w.lun, 8);
    }
    return d;
}

// READ (10): each block names its LUN and LBA.
void read10(const Json::Value &dev, ScsiExchange &x, uint64_t lba, uint32_t count)
{
    std::vector<uint8_t> d((size_t)count * kBlockBytes, 0);
    for (uint32_t b = 0; b < count; b++) {
        char text[64];
        int n = snprintf(text, sizeof text, "QVTSIM LUN %u LBA %llu\n", dev["lun"].asUInt(),
                         (unsigned long long)(lba + b));
        memcpy(&d[(size_t)b * kBlockBytes], text, (size_t)n);
    }
    data_in(x, d, (uint32_t)d.size());
}

// Element `i` of an array, null when there is none.
const Json::Value &element(const Json::Value &array, unsigned i)
{
    static const Json::Value none;
    return array.isArray() && i < array.size() ? array[i] : none;
}

// The commands that move data to the device: WRITE (6), WRITE FILEMARKS,
// WRITE (10), (16) and (12).
bool is_write(uint8_t op)
{
    return op == 0x0A || op == 0x10 || op == QVT_SCSI_OP_WRITE10 || op == 0x8A || op == 0xAA;
}

}  // namespace

void answer_scsi(const Json::Value &state, const Json::Value &dev, ScsiExchange &x)
{
    const Json::Value &fn = element(member(state, "functions"), dev["fn"].asUInt());
    const Json::Value &rport = element(member(fn, "rports"), dev["rport"].asUInt());
    if (dev.isNull() || rport.isNull() || x.cdb_len < 6) {
        x.host_status = kDidNoConnect;
        return;
    }
    const Json::Value &opt =
        member(member(rport, "lun_options"), std::to_string(dev["lun"].asUInt()).c_str());
    x.host_status = (uint8_t)knob(rport, opt, "scsi_host_status").asUInt();
    x.driver_status = (uint8_t)knob(rport, opt, "scsi_driver_status").asUInt();
    if (x.host_status || x.driver_status)
        return;
    const uint8_t *c = x.cdb;
    uint8_t op = c[0];
    // The data must move the way the command moves it: a write sent as a
    // read (or the reverse) fails at the host adapter, nothing is stored.
    if (is_write(op) != (x.direction == SG_DXFER_TO_DEV)) {
        x.host_status = kDidError;
        return;
    }
    bool tape = dev.isMember("tape");
    bool not_ready = knob(rport, opt, "not_ready").asBool();
    uint64_t blocks = blocks_of(dev["lun"].asUInt(), opt);
    bool media = op == QVT_SCSI_OP_TEST_UNIT_READY || op == QVT_SCSI_OP_READ_CAPACITY ||
                 op == QVT_SCSI_OP_READ10 || op == QVT_SCSI_OP_WRITE10 ||
                 op == QVT_SCSI_OP_SERVICE_ACTION_IN16;
    if (not_ready && media)
        return check_condition(x, kSenseNotReady, 0x04, 0x01);
    switch (op) {
    case QVT_SCSI_OP_TEST_UNIT_READY:
        return;
    case QVT_SCSI_OP_INQUIRY:
        if (c[1] & 0x01) {
            const std::vector<uint8_t> page = vpd_page(dev, opt, c[2]);
            if (page.empty())
                return check_condition(x, kSenseIllegalRequest, 0x24, 0x00);
            return data_in(x, page, be16(c + 3));
        }
        return data_in(x, inquiry(dev), be16(c + 3));
    case QVT_SCSI_OP_REPORT_LUNS: {
        std::string outcome = member(rport, "report_luns").asString();
        if (outcome == "busy") {
            x.status = QVT_SCSI_STATUS_BUSY;
            return;
        }
        if (outcome == "check_condition")
            return check_condition(x, kSenseIllegalRequest, 0x24, 0x00);
        return data_in(x, report_luns(rport), be32(c + 6));
    }
    default:
        break;
    }
    if (!tape && op == QVT_SCSI_OP_READ_CAPACITY) {
        std::vector<uint8_t> d(8);
        put_be(d.data(), std::min<uint64_t>(blocks - 1, 0xFFFFFFFFu), 4);
        put_be(d.data() + 4, kBlockBytes, 4);
        return data_in(x, d, (uint32_t)d.size());
    }
    if (!tape && op == QVT_SCSI_OP_SERVICE_ACTION_IN16 && x.cdb_len >= 16 &&
        (c[1] & 0x1F) == QVT_SCSI_SA_READ_CAPACITY16) {
        std::vector<uint8_t> d(sizeof(scsi_read_capacity16_data_t), 0);
        put_be(d.data(), blocks - 1, 8);
        put_be(d.data() + 8, kBlockBytes, 4);
        return data_in(x, d, be32(c + 10));
    }
    if (!tape && (op == QVT_SCSI_OP_READ10 || op == QVT_SCSI_OP_WRITE10) && x.cdb_len >= 10) {
        uint64_t lba = be32(c + 2);
        uint32_t count = be16(c + 7);
        if (lba + count > blocks)
            return check_condition(x, kSenseIllegalRequest, 0x21, 0x00);
        if (op == QVT_SCSI_OP_READ10)
            read10(dev, x, lba, count);
        return;
    }
    if (is_write(op))
        return;  // the other writes are taken whole; the data is not kept
    check_condition(x, kSenseIllegalRequest, 0x20, 0x00);  // invalid command operation code
}

}  // namespace qvtsim
