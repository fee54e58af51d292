// SCSI commands sent to remote targets through the adapter (INQUIRY, REPORT
// LUNS, READ CAPACITY), the details of one LUN gathered with them, the
// device-type names and the LUN-number conversion.
#include <cstdio>
#include <cstring>
#include <string>

#include "AgtLibCommon.h"
#include "AgtLibLog.h"
#include "AgtLibTarget.h"
#include "FixedText.h"
#include "qvtl_scsi.h"

namespace {

constexpr uint8_t kInquiry = 0x12;
constexpr uint32_t kSenseSize = 18;
// Covers the vendor, product and revision texts, which end at byte 32 + 4 = 36.
constexpr uint32_t kInquirySize = 36;
// Holds 8 bytes of headers and a designator of kMaxDesignator bytes, 8 + 32 = 40. Raising one
// constant without the other lets readDesignator run past the page.
constexpr uint32_t kDevIdPageSize = 40;
constexpr uint32_t kSerialPageSize = 36;
constexpr uint32_t kCapacitySize = 32;
// Lets callers tell a SCSI status on READ CAPACITY from one on the other commands, which give 1.
constexpr uint32_t kReadCapacityFailed = 9;
constexpr size_t kMaxDesignator = 32;

// Copies the bytes as they lie in memory, without swapping, so the value must already hold the LUN
// in the byte order of the wire.
lun_t lunOf(uint64_t value)
{
    lun_t lun;
    memcpy(lun.lun, &value, sizeof lun.lun);
    return lun;
}

// Each byte is widened before its shift, since a byte of 0x80 or more moved up 24 places would
// overflow a signed int. The bytes 00 00 02 00 give 512.
uint32_t be32(const uint8_t *p)
{
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

uint64_t be64(const uint8_t *p)
{
    return (uint64_t{be32(p)} << 32) | be32(p + 4);
}

// Result of a pass-through command: the transport status, else `scsiFailed`
// when the target answered with a SCSI status.
int commandResult(qvt_status_t st, uint8_t scsiStatus, int scsiFailed, const char *what)
{
    // The log line comes before the decision, so both statuses can be seen even though only one of
    // them reaches the caller.
    AGT_LOG(AGT_LOG_TRACE, "%s: transport status %d, SCSI status %u", what, st, scsiStatus);
    if (st != QVT_STATUS_OK)
        return st;
    return scsiStatus != 0 ? scsiFailed : 0;
}

std::string wwnText(wwn_t wwn)
{
    char buf[24];
    wwn_to_str(wwn, buf, sizeof buf);
    return buf;
}

// "<text> for RPort <wwn>, Lun Id <byte 1>." as the result log shows it.
std::string failureText(const char *what, const std::string &rport, const hbaLunInfo_t &lun)
{
    char buf[256];
    snprintf(buf, sizeof buf, "%s for RPort %s, Lun Id %d.", what, rport.c_str(),
             lun.LunId.byte[1]);
    return buf;
}

// The first designation descriptor of a device identification page.
void readDesignator(const uint8_t *page, hbaLunInfo_t &lun)
{
    // Code set and type share their bytes with other fields in the upper four bits, hence the
    // masks. The length in byte 7 covers the designator alone, which starts at byte 8.
    const uint8_t codeSet = page[4] & 0x0F;
    const uint8_t type = page[5] & 0x0F;
    size_t length = page[7];
    lun.lunDescIdType = static_cast<lun_desc_id_type_t>(type);
    // A type outside these four is not shown as a description: the page is flagged as unavailable,
    // the type becomes ID_TYPE_SNVM and lunDescription stays as it was.
    if (type != ID_TYPE_T10VENDORID && type != ID_TYPE_EUI64 && type != ID_TYPE_NAA &&
        type != ID_TYPE_ASCII) {
        lun.isDevIdPageAvailable = false;
        lun.lunDescIdType = ID_TYPE_SNVM;
        return;
    }
    // The length comes from the target and may exceed what was fetched. The cap keeps both
    // branches below inside the 40-byte page.
    if (length > kMaxDesignator)
        length = kMaxDesignator;
    const uint8_t *designator = page + 8;
    // Code set 1 marks a binary designator, which is written as two hex digits per byte, so 8
    // bytes become 16 characters. Other code sets are copied as text.
    if (codeSet == 1) {
        std::string hex;
        char two[3];
        for (size_t i = 0; i < length; ++i) {
            snprintf(two, sizeof two, "%02X", designator[i]);
            hex += two;
        }
        agtCopyText(lun.lunDescription, hex);
    } else {
        agtCopyBounded(lun.lunDescription, sizeof lun.lunDescription, designator, length);
    }
    lun.isDevIdPageAvailable = true;
}

}  // namespace

// Swaps the first two LUN bytes of a word loaded on a little-endian host and drops the top two
// bits, which hold the addressing method. Bytes 00 05 load as 0x0500 and give 5; bytes 41 02 load
// as 0x0241 and give 0x0102, or 258.
uint32_t getLunNumberRepresentation(uint32_t firstWord)
{
    return ((firstWord << 8) & 0x3FFF) | ((firstWord >> 8) & 0xFF);
}

void agt_get_device_name(int type, char *buf, size_t len)
{
    // The position in the table is the SCSI device type, so entries must not be moved or removed.
    // Types 10 and 11 hold null to keep 12 and up in place, and are reported as "Unknown".
    static const char *const kNames[] = {
        "Disk",
        "Tape",
        "Printer",
        "Processor",
        "Write-Once",
        "CD/DVD",
        "Scanner",
        "Optical",
        "Media Changer",
        "Communication",
        nullptr,
        nullptr,
        "RAID",
        "Enclosure Services",
        "Simplified Disk",
        "Optical Card",
        "Bridge Controller",
        "Object Based Storage",
        "Automation/Drive Interface",
        "Security manager device",
    };
    const char *name = "Unknown";
    if (type >= 0 && static_cast<size_t>(type) < sizeof kNames / sizeof kNames[0] &&
        kNames[type] != nullptr)
        name = kNames[type];
    else if (type == 30)
        name = "Well known logical unit";
    if (buf != nullptr && len > 0)
        agtCopyBounded(buf, len, name, strlen(name));
}

// Sends one INQUIRY and waits for its answer. The buffers, scsiStatus and senseSize must not be
// null, and *senseSize must give the room in sense on entry, because that many bytes are cleared
// first.
int hba_SendSCSIInquiry(qvtl_t *qvtl, wwn_t lpwwn, wwn_t rpwwn, uint16_t vf_id, uint64_t fcLun,
                        uint8_t cdbByte1, uint8_t cdbByte2, uint8_t *rsp, uint32_t rspSize,
                        uint8_t *scsiStatus, uint8_t *sense, uint32_t *senseSize)
{
    AGT_LOG(AGT_LOG_DEBUG, "hba_SendSCSIInquiry begin");
    // Cleared in advance so that a target answering with fewer bytes leaves zeros behind, not
    // stack contents that the callers would read as text.
    memset(rsp, 0, rspSize);
    memset(sense, 0, *senseSize);
    scsi_cdb_t cdb{};
    cdb.scsi_cdb[0] = kInquiry;
    cdb.scsi_cdb[1] = cdbByte1;
    cdb.scsi_cdb[2] = cdbByte2;
    // The allocation length is a single byte here, so rspSize must stay at 255 or less to be
    // passed on whole; the callers ask for 36 or 40.
    cdb.scsi_cdb[4] = static_cast<uint8_t>(rspSize & 0xFF);
    *scsiStatus = 0;
    const qvt_status_t st = qvtl_scsi_cmnd(qvtl, vf_id, lpwwn, rpwwn, lunOf(fcLun), &cdb, 0, rsp,
                                           rspSize, scsiStatus, sense, senseSize);
    AGT_LOG(AGT_LOG_DEBUG, "hba_SendSCSIInquiry end");
    return commandResult(st, *scsiStatus, 1, "INQUIRY");
}

// On return *resp is a buffer the library allocated, or null, and the caller has to release it
// with free. It may be set when the result is an error too, so callers take it over before they
// look at the result.
int hba_SendReportLUN(qvtl_t *qvtl, wwn_t lpwwn, wwn_t rpwwn, uint16_t vf_id, uint8_t **resp,
                      uint32_t *respSize, uint8_t *scsiStatus, uint8_t *sense, uint32_t *senseSize)
{
    AGT_LOG(AGT_LOG_DEBUG, "hba_SendReportLUN begin");
    memset(sense, 0, *senseSize);
    scsi_cdb_t cdb{};
    void *buffer = nullptr;
    *respSize = 0;
    *scsiStatus = 0;
    const qvt_status_t st = qvtl_scsi_reportluns_sized(
        qvtl, vf_id, lpwwn, rpwwn, lunOf(0), &cdb, &buffer, respSize, scsiStatus, sense, senseSize);
    *resp = static_cast<uint8_t *>(buffer);
    // Keeps pointer and size in step, so that a caller never sees a length without a buffer.
    if (*resp == nullptr)
        *respSize = 0;
    AGT_LOG(AGT_LOG_DEBUG, "hba_SendReportLUN end");
    return commandResult(st, *scsiStatus, 1, "REPORT LUNS");
}

// Leaves the answer in host byte order, whichever command supplied it: the last block address in
// bytes 0 to 7 of rsp and the block length in bytes 8 to 11. That layout is why fewer than 12
// bytes are refused.
int hba_SendReadCapacity(qvtl_t *qvtl, wwn_t lpwwn, wwn_t rpwwn, uint16_t vf_id, uint64_t fcLun,
                         uint8_t *rsp, uint32_t rspSize, uint8_t *scsiStatus, uint8_t *sense,
                         uint32_t *senseSize)
{
    AGT_LOG(AGT_LOG_DEBUG, "hba_SendReadCapacity begin");
    if (rsp == nullptr || rspSize < 12)
        return 1;  // no room for the answer
    memset(rsp, 0, rspSize);
    memset(sense, 0, *senseSize);
    scsi_cdb_t cdb{};
    uint8_t answer10[8] = {};
    *scsiStatus = 0;
    qvt_status_t st =
        qvtl_scsi_readcapacity(qvtl, vf_id, lpwwn, rpwwn, lunOf(fcLun), &cdb, 0, answer10,
                               sizeof answer10, scsiStatus, sense, senseSize);
    int rc = commandResult(st, *scsiStatus, kReadCapacityFailed, "READ CAPACITY (10)");
    if (rc != 0)
        return rc;
    // Widened to 64 bits so that the 10-byte command's answer fits the same layout as the 16-byte
    // one's.
    const uint64_t lastBlock = be32(answer10);
    const uint32_t blockLength = be32(answer10 + 4);
    memcpy(rsp, &lastBlock, sizeof lastBlock);
    memcpy(rsp + 8, &blockLength, sizeof blockLength);
    // All ones is how the 10-byte command says that the address does not fit in 32 bits. A smaller
    // value is final and is already in rsp.
    if (lastBlock != 0xFFFFFFFFu)
        return 0;

    // Too large for the 10-byte command: ask again with the 16-byte one.
    memset(&cdb, 0, sizeof cdb);
    memset(rsp, 0, rspSize);
    memset(sense, 0, *senseSize);
    st = qvtl_scsi_readcapacity16(qvtl, vf_id, lpwwn, rpwwn, lunOf(fcLun), &cdb, 0, rsp, rspSize,
                                  scsiStatus, sense, senseSize);
    rc = commandResult(st, *scsiStatus, kReadCapacityFailed, "READ CAPACITY (16)");
    if (rc != 0)
        return rc;
    // Both numbers are read out before anything is written back, because the converted values
    // overwrite the same bytes of rsp.
    const uint64_t lastBlock16 = be64(rsp);
    const uint32_t blockLength16 = be32(rsp + 8);
    memcpy(rsp, &lastBlock16, sizeof lastBlock16);
    memcpy(rsp + 8, &blockLength16, sizeof blockLength16);
    AGT_LOG(AGT_LOG_DEBUG, "hba_SendReadCapacity end");
    return 0;
}

// Fills *lun from up to four commands, starting from the LunId the caller has set. A failed
// command adds a line to resultLog and leaves its fields alone while the rest goes on, so the
// result is 1 for a null lun and otherwise 0.
int hba_getLunInfo(qvtl_t *qvtl, wwn_t lpwwn, wwn_t rpwwn, uint16_t vf_id,
                   std::list<std::string> &resultLog, hbaLunInfo_t *lun)
{
    if (lun == nullptr) {
        AGT_LOG(AGT_LOG_ERROR, "Error: pLun parameter is invalid");
        return 1;
    }
    const std::string rport = wwnText(rpwwn);
    const uint64_t fcLun = lun->LunId.value;
    uint8_t sense[kSenseSize];
    uint32_t senseSize = sizeof sense;
    uint8_t scsiStatus = 0;

    // Stays false when the first inquiry fails, so no capacity is asked of a LUN whose type is
    // unknown.
    bool isDisk = false;
    uint8_t inquiry[kInquirySize];
    if (hba_SendSCSIInquiry(qvtl, lpwwn, rpwwn, vf_id, fcLun, 0, 0, inquiry, sizeof inquiry,
                            &scsiStatus, sense, &senseSize) != 0) {
        resultLog.push_back(failureText(
            "Scsi inquiry for Vendor id, Product id and Revision level failed", rport, *lun));
    } else {
        agtCopyBounded(lun->VendorId, sizeof lun->VendorId, inquiry + 8, 8);
        agtCopyBounded(lun->ProductId, sizeof lun->ProductId, inquiry + 16, 16);
        agtCopyBounded(lun->ProductRevisionLevel, sizeof lun->ProductRevisionLevel, inquiry + 32,
                       4);
        // The low five bits are the device type and 0 is a disk. The upper three describe whether
        // a device is attached and are masked off.
        isDisk = (inquiry[0] & 0x1F) == 0;
    }

    uint8_t devId[kDevIdPageSize];
    // Restored before each command, since the size goes to the library by pointer and may come
    // back changed, and it also sets how much of sense is cleared.
    senseSize = sizeof sense;
    if (hba_SendSCSIInquiry(qvtl, lpwwn, rpwwn, vf_id, fcLun, 1, 0x83, devId, sizeof devId,
                            &scsiStatus, sense, &senseSize) != 0) {
        resultLog.push_back(
            failureText("SCSI inquiry for Device Identification Page is failed", rport, *lun));
    } else {
        readDesignator(devId, *lun);
    }

    uint8_t serial[kSerialPageSize];
    senseSize = sizeof sense;
    if (hba_SendSCSIInquiry(qvtl, lpwwn, rpwwn, vf_id, fcLun, 1, 0x80, serial, sizeof serial,
                            &scsiStatus, sense, &senseSize) != 0) {
        resultLog.push_back(failureText("Scsi inquiry for Product serial no. failed", rport, *lun));
        lun->lunDescIdType = ID_TYPE_UNKNOWN;
    } else {
        // Byte 3 is the serial number's length as the target states it. It is capped at the 36 - 4
        // = 32 bytes that were fetched after the header.
        size_t length = serial[3];
        if (length > sizeof serial - 4)
            length = sizeof serial - 4;
        agtCopyBounded(lun->ProductSerialNumber, sizeof lun->ProductSerialNumber, serial + 4,
                       length);
    }

    if (!isDisk) {
        AGT_LOG(AGT_LOG_TRACE,
                "Read capacity is not attempted for RPort %s, Lun Id %d as this lun is not a "
                "disk.",
                rport.c_str(), lun->LunId.byte[1]);
        return 0;
    }
    uint8_t capacity[kCapacitySize];
    senseSize = sizeof sense;
    if (hba_SendReadCapacity(qvtl, lpwwn, rpwwn, vf_id, fcLun, capacity, sizeof capacity,
                             &scsiStatus, sense, &senseSize) != 0) {
        resultLog.push_back(failureText("Read capacity failed", rport, *lun));
        return 0;
    }
    uint64_t lastBlock;
    uint32_t blockLength;
    memcpy(&lastBlock, capacity, sizeof lastBlock);
    memcpy(&blockLength, capacity + 8, sizeof blockLength);
    lun->BlockSize = blockLength;
    // The address is that of the last block, hence the + 1, and the shift turns bytes into units
    // of 2^20. A last block of 2097151 with 512-byte blocks gives 2^30 bytes, stored as 1024.
    lun->Capacity = ((lastBlock + 1) * blockLength) >> 20;
    return 0;
}
