// Flash partitions of Ethernet functions through ethtool requests.
#include <errno.h>
#include <fcntl.h>
#include <linux/ethtool.h>
#include <linux/sockios.h>
#include <net/if.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>

#include "qvt_flash_records.h"
#include "qvt_ids.h"
#include "qvtl_flash.h"
#include "qvtl_platform.h"
#include "qvtl_special_servers.h"
#include "qvtl_status.h"

namespace {

// Reads or writes one flash partition of a network interface with SIOCETHTOOL requests on a
// datagram socket. qvtl_send_flash_ethtool_cmd opens the socket, looks up the partition's offset
// in the flash attributes and picks one of two routes. A firmware image to be written goes into a
// temporary file that the driver is told to flash; other requests become EEPROM reads or writes at
// the offset. Both routes send their request through ethtool_request, and the socket is closed
// once they return.
const char *kFirmwareDir = "/lib/firmware";

qvt_status_t ethtool_request(int sock, const qvtl_t *qvtl, void *req)
{
    struct ifreq ifr;
    memset(&ifr, 0, sizeof ifr);
    // The precision of 15 leaves room for the terminator in the 16-byte interface name.
    snprintf(ifr.ifr_name, sizeof ifr.ifr_name, "%.15s", qvtl->eth_name);
    ifr.ifr_data = static_cast<char *>(req);
    if (qvtl_pf_ioctl(sock, SIOCETHTOOL, &ifr) < 0)
        return (qvt_status_t)qvtl_get_status(errno);
    return QVT_STATUS_OK;
}

// Writes the image to the temporary firmware file, asks the driver to flash
// it and removes the file again on every path. The file is created anew
// (never through a link), readable by its owner only.
qvt_status_t flash_firmware(int sock, const qvtl_t *qvtl, const uint8_t *data, size_t len)
{
    char name[64], path[128];
    snprintf(name, sizeof name, "%d-rzn_tmpfw_%04x.bin", qvtl->ad_id, QVT_PCI_VENDOR_ID);
    snprintf(path, sizeof path, "%s/%s", kFirmwareDir, name);
    // A file left over from an interrupted run would make the O_EXCL open below fail.
    qvtl_pf_unlink(path);
    int fd = qvtl_pf_open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return QVT_STATUS_EFOPEN;
    bool written = qvtl_pf_write_all(fd, data, len) == 0;
    // Closed even after a failed write, and its result counts because a write error may surface
    // only at close.
    bool closed = qvtl_pf_close(fd) == 0;
    qvt_status_t st = QVT_STATUS_FAILED;
    if (written && closed) {
        struct ethtool_flash req;
        memset(&req, 0, sizeof req);
        req.cmd = ETHTOOL_FLASHDEV;
        req.region = 2;
        // The bare name, not the path: the kernel's firmware loader looks it up in its own search
        // directories.
        snprintf(req.data, sizeof req.data, "%s", name);
        st = ethtool_request(sock, qvtl, &req);
    }
    // Removed only after the request has returned, since the file must exist while the driver
    // loads it.
    qvtl_pf_unlink(path);
    return st;
}

qvt_status_t eeprom(int sock, const qvtl_t *qvtl, bool write, uint32_t offset, uint8_t *buf,
                    uint32_t len)
{
    uint32_t wire = write ? len + 4 : len;
    // calloc, not a container: a shortage is a status, never an exception.
    uint64_t *mem =
        static_cast<uint64_t *>(calloc((sizeof(struct ethtool_eeprom) + (size_t)wire) / 8 + 1, 8));
    if (!mem) {
        printf("mem alloc failed for ethtool eeprom cmd\n");
        return QVT_STATUS_ENOMEM;
    }
    // The block is counted in 8-byte units to align the header, and the extra unit rounds up: a
    // 256-byte write needs 16 + 260 = 276 bytes and gets 35 units, 280 bytes.
    struct ethtool_eeprom *req = reinterpret_cast<struct ethtool_eeprom *>(mem);
    req->cmd = write ? ETHTOOL_SEEPROM : ETHTOOL_GEEPROM;
    // Vendor in the low half, device in the high half: 0x1234 and 0x5678 give 0x56781234.
    req->magic = (uint32_t)qvtl->vendor_id | ((uint32_t)qvtl->device_id << 16);
    req->len = wire;
    req->offset = offset;
    if (write) {
        // The data go with their length in front, 4 bytes before the offset.
        uint8_t lenbytes[4] = {(uint8_t)len, (uint8_t)(len >> 8), (uint8_t)(len >> 16),
                               (uint8_t)(len >> 24)};
        memcpy(req->data, lenbytes, 4);
        if (len)
            memcpy(req->data + 4, buf, len);
        // Moving back by the prefix keeps the data at the partition's offset: 0x1000 is sent as
        // 0xFFC. Offset 0 stays, as the unsigned field would wrap.
        if (req->offset != 0)
            req->offset -= 4;
    }
    qvt_status_t st = ethtool_request(sock, qvtl, req);
    // The caller's buffer is touched only after a successful read.
    if (st == QVT_STATUS_OK && !write && len)
        memcpy(buf, req->data, len);
    free(mem);
    return st;
}

}  // namespace

qvt_status_t qvtl_send_flash_ethtool_cmd(qvtl_t *qvtl, uint32_t cmd, qvtl_args_t *args)
{
    qvt_ioctl_flash_t rec;
    memcpy(&rec, args, sizeof rec);
    int sock = qvtl_pf_socket(AF_INET, SOCK_DGRAM, 0);
    if (sock < 0)
        return (qvt_status_t)qvtl_get_status(errno);
    qvt_flash_attr_t table;
    qvt_status_t st = qvtl_flash_get_attr(qvtl, &table);
    if (st != QVT_STATUS_OK) {
        qvtl_pf_close(sock);
        return st;
    }
    args->gen.status = QVT_STATUS_FAILED;
    uint32_t offset = 0;
    // The count is clamped to the array's size before it bounds the loop.
    uint32_t n = table.npart > QVT_FLASH_PART_MAX ? QVT_FLASH_PART_MAX : table.npart;
    for (uint32_t i = 0; i < n; i++)
        if (table.part[i].part_type == rec.type) {
            offset = table.part[i].part_off;
            break;
        }
    uint8_t *buf = (uint8_t *)(uintptr_t)rec.buf_ptr;
    uint32_t len = rec.bufsz < 0 ? 0 : (uint32_t)rec.bufsz;
    bool write = cmd == QVT_IOCMD_FLASH_UPDATE_PART;
    // A null buffer is accepted only with length 0, which is also what a negative size became
    // above.
    if (!buf && len)
        st = QVT_STATUS_EINVAL;
    else if (write && rec.type == QVT_FLASH_PART_FWIMG)
        st = flash_firmware(sock, qvtl, buf, len);
    else
        st = eeprom(sock, qvtl, write, offset, buf, len);
    qvtl_pf_close(sock);
    if (st == QVT_STATUS_OK)
        args->gen.status = QVT_STATUS_OK;
    return st;
}
