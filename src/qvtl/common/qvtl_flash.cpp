// Flash partitions.
#include "qvtl_flash.h"

#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "qvt_ids.h"
#include "qvt_ioc_records.h"
#include "qvt_ioctl.h"
#include "qvtl_ioc.h"
#include "qvtl_send.h"

namespace {

// A command buffer with the flash record in front and `len` data bytes behind
// it. It is never smaller than the argument buffer, so a transport that
// exchanges a whole argument buffer stays inside it. An allocation that fails
// leaves it empty (ok() false) instead of throwing out of the library.
struct FlashCmd {
    // Held as 64-bit words so that the record at the front is suitably aligned; owned by this
    // object and zeroed by calloc.
    uint64_t *words;
    // Dividing by 8 and adding one word rounds the size up: 4097 bytes give 512 + 1 = 513 words,
    // or 4104 bytes.
    explicit FlashCmd(uint32_t len)
        : words(static_cast<uint64_t *>(
              calloc(((size_t)len + sizeof(qvt_ioctl_flash_t) > QVTL_ARGS_SIZE
                          ? (size_t)len + sizeof(qvt_ioctl_flash_t)
                          : QVTL_ARGS_SIZE) /
                             8 +
                         1,
                     sizeof(uint64_t))))
    {}
    ~FlashCmd() { free(words); }
    // A copy would share `words`, and the two destructors would free it twice.
    FlashCmd(const FlashCmd &) = delete;
    FlashCmd &operator=(const FlashCmd &) = delete;
    bool ok() const { return words != nullptr; }
    qvt_ioctl_flash_t &rec() { return *reinterpret_cast<qvt_ioctl_flash_t *>(words); }
    uint8_t *data() { return reinterpret_cast<uint8_t *>(words) + sizeof(qvt_ioctl_flash_t); }
    qvtl_args_t *args() { return reinterpret_cast<qvtl_args_t *>(words); }
};

// The record's bufsz and the transfer length are ints: a data size they cannot
// carry is refused before anything is allocated or sent.
bool size_fits(uint32_t len)
{
    // Subtracting on the constant side avoids the wrap that `len` plus the record size could have
    // in 32 bits.
    return len <= (uint32_t)INT32_MAX - sizeof(qvt_ioctl_flash_t);
}

qvt_status_t send_flash(qvtl_t *qvtl, uint32_t code, FlashCmd &c, uint32_t type, uint8_t instance,
                        uint32_t len)
{
    qvt_ioctl_flash_t &r = c.rec();
    r.qvtd_num = (uint16_t)qvtl->instance;
    r.instance = instance;
    r.type = type;
    r.bufsz = (int32_t)len;
    // Points into the same allocation as the record, so `c` has to outlive the call.
    r.buf_ptr = (uint64_t)(uintptr_t)c.data();
    // The length covers record and data together, so a transport that copies just the payload
    // still carries the data.
    return qvtl_ioctl(qvtl, code, c.args(), 0, 0, (int)(len + sizeof(qvt_ioctl_flash_t)));
}

// An existing file loses its old content at open, and a failed write leaves the partial file
// behind. O_NOFOLLOW refuses a path whose last component is a symbolic link.
qvt_status_t write_file(const char *path, const uint8_t *data, size_t len)
{
    int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return QVT_STATUS_EFOPEN;
    size_t done = 0;
    while (done < len) {
        ssize_t n = write(fd, data + done, len - done);
        // A signal that arrives before anything is written is no failure, so the write is
        // repeated; another error or a zero return ends the loop with `done` short of `len`.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += (size_t)n;
    }
    // Some file systems report a delayed write error only at close, so its result counts too.
    int closed = close(fd);
    return done == len && closed == 0 ? QVT_STATUS_OK : QVT_STATUS_FAILED;
}

}  // namespace

qvt_status_t qvtl_flash_get_attr(qvtl_t *qvtl, qvt_flash_attr_t *attr)
{
    return qvtl_query_member(qvtl, &qvt_ioctl_flash_attr_t::attr, attr, [&](auto &c) {
        return qvtl_send_for_ioc(qvtl, QVT_IOCMD_FLASH_GET_ATTR, c);
    });
}

qvt_status_t qvtl_file_read(const char *filename, uint32_t *size, uint8_t **buf)
{
    if (!filename || !size || !buf)
        return QVT_STATUS_EINVAL;
    int fd = open(filename, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return QVT_STATUS_EFOPEN;
    struct stat st;
    // Examining the open descriptor rather than the path ties the check to the file that is read.
    // The limit of 0x3FFFFFFF bytes, one below 1 GiB, keeps the size within uint32_t.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > 0x3FFFFFFF) {
        close(fd);
        return QVT_STATUS_EFOPEN;
    }
    size_t len = (size_t)st.st_size;
    // Asking for at least one byte makes a null result mean lack of memory, as malloc(0) may
    // return null.
    uint8_t *data = static_cast<uint8_t *>(malloc(len ? len : 1));
    if (!data) {
        close(fd);
        return QVT_STATUS_ENOMEM;
    }
    size_t done = 0;
    while (done < len) {
        ssize_t n = read(fd, data + done, len - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += (size_t)n;
    }
    close(fd);
    // A file that shrank after fstat ends the loop early and fails here, as does an empty one. The
    // outputs are set only past this point.
    if (done != len || len == 0) {
        free(data);
        return QVT_STATUS_FAILED;
    }
    *buf = data;
    *size = (uint32_t)len;
    return QVT_STATUS_OK;
}

// The driver's status is returned last, after the buffer or file has been written, so the data
// counts only when the result is OK.
qvt_status_t qvtl_flash_read_part(qvtl_t *qvtl, uint32_t type, uint8_t instance, void *filename,
                                  uint32_t d, qvt_boolean_t bfile)
{
    if (!qvtl || !filename || !size_fits(d))
        return QVT_STATUS_EINVAL;
    FlashCmd c(d);
    if (!c.ok())
        return QVT_STATUS_ENOMEM;
    qvt_status_t st = send_flash(qvtl, QVT_IOCMD_FLASH_READ_PART, c, type, instance, d);
    if (st != QVT_STATUS_OK)
        return st;
    if (bfile) {
        // The driver reports the bytes it read; take no more than were asked.
        int32_t got = c.rec().bufsz;
        // With d = 4096, a reported -1 gives 0 bytes, 100 gives 100 and 8192 gives 4096.
        size_t len = got < 0 ? 0 : ((uint32_t)got > d ? d : (uint32_t)got);
        qvt_status_t wr = write_file(static_cast<const char *>(filename), c.data(), len);
        if (wr != QVT_STATUS_OK)
            return wr;
    } else {
        // The buffer form copies all `d` bytes whatever size the driver reported, so the caller's
        // buffer must hold that many.
        memcpy(filename, c.data(), d);
    }
    return (qvt_status_t)c.rec().status;
}

qvt_status_t qvtl_flash_update_part(qvtl_t *qvtl, uint32_t type, uint8_t instance,
                                    const void *filename, qvt_boolean_t bfile, uint32_t size)
{
    if (!qvtl || !filename)
        return QVT_STATUS_EINVAL;
    uint8_t *loaded = nullptr;
    if (bfile) {
        qvt_status_t st = qvtl_file_read(static_cast<const char *>(filename), &size, &loaded);
        if (st != QVT_STATUS_OK)
            return st;
    }
    // `loaded` is set only in the file case. Freeing it on each exit therefore leaves a caller's
    // buffer alone, since free(nullptr) does nothing.
    const uint8_t *data = loaded ? loaded : static_cast<const uint8_t *>(filename);
    if (!size_fits(size)) {
        free(loaded);
        return QVT_STATUS_EINVAL;
    }
    qvt_status_t st;
    {
        // The inner scope releases this command buffer before the read-back allocates its own. For
        // a 2 MB image that avoids holding a further 2 MB during the check.
        FlashCmd c(size);
        if (!c.ok()) {
            free(loaded);
            return QVT_STATUS_ENOMEM;
        }
        memcpy(c.data(), data, size);
        st = send_flash(qvtl, QVT_IOCMD_FLASH_UPDATE_PART, c, type, instance, size);
        if (st == QVT_STATUS_OK)
            st = (qvt_status_t)c.rec().status;
    }
    bool verify = st == QVT_STATUS_OK;
    // The device id decides whether the ASIC partition is read back. If the attribute query fails,
    // its status becomes the result although the write went through; for group B the result stays
    // OK without a comparison.
    if (verify && type == QVT_FLASH_PART_ASIC) {
        qvt_ioc_attr_t attr;
        st = qvtl_ioc_get_attr(qvtl, &attr);
        verify = st == QVT_STATUS_OK && !qvt_devid_in_group_b(attr.pci_attr.device_id);
    }
    if (verify) {
        uint8_t *back = static_cast<uint8_t *>(malloc(size ? size : 1));
        // The read goes through the buffer form, so a transport or driver failure while reading
        // back also becomes the update's result.
        st = back ? qvtl_flash_read_part(qvtl, type, instance, back, size, QVT_FALSE)
                  : QVT_STATUS_ENOMEM;
        if (st == QVT_STATUS_OK && memcmp(back, data, size) != 0)
            st = QVT_STATUS_FAILED;
        free(back);
    }
    free(loaded);
    return st;
}

qvt_status_t qvtl_flash_erase_part(qvtl_t *qvtl, uint32_t type, uint8_t instance)
{
    if (!qvtl)
        return QVT_STATUS_EINVAL;
    qvtl_cmd<qvt_ioctl_flash_t> c;
    c.rec.qvtd_num = (uint16_t)qvtl->instance;
    c.rec.instance = instance;
    c.rec.type = type;
    return qvtl_send(qvtl, QVT_IOCMD_FLASH_ERASE_PART, c);
}

// Both option ROM switches send the same header-only record and differ just in the command code.
static qvt_status_t optrom(qvtl_t *qvtl, uint32_t code)
{
    if (!qvtl)
        return QVT_STATUS_EINVAL;
    qvtl_cmd<qvt_ioctl_gen_t> c;
    c.rec.qvtd_num = (uint16_t)qvtl->instance;
    return qvtl_send(qvtl, code, c);
}

qvt_status_t qvtl_flash_enable_optrom(qvtl_t *qvtl)
{
    return optrom(qvtl, QVT_IOCMD_FLASH_ENABLE_OPTROM);
}

qvt_status_t qvtl_flash_disable_optrom(qvtl_t *qvtl)
{
    return optrom(qvtl, QVT_IOCMD_FLASH_DISABLE_OPTROM);
}

qvt_status_t qvtl_flash_clr_cfg(qvtl_t *qvtl)
{
    if (!qvtl)
        return QVT_STATUS_EINVAL;
    qvt_flash_attr_t attr;
    qvt_status_t st = qvtl_flash_get_attr(qvtl, &attr);
    if (st != QVT_STATUS_OK)
        return st;
    // The count comes from the driver, so it is capped at the size of the part array before it is
    // used as a loop bound.
    uint32_t n = attr.npart > QVT_FLASH_PART_MAX ? QVT_FLASH_PART_MAX : attr.npart;
    for (uint32_t i = 0; i < n; i++) {
        uint32_t t = attr.part[i].part_type;
        if (t != QVT_FLASH_PART_FWCFG && t != QVT_FLASH_PART_DRV && t != QVT_FLASH_PART_BOOT &&
            t != QVT_FLASH_PART_PBC && t != QVT_FLASH_PART_PXECFG)
            continue;
        // A failure ends the loop: partitions erased before it stay erased and later ones are not
        // touched.
        st = qvtl_flash_erase_part(qvtl, t, (uint8_t)qvtl->port_num);
        if (st != QVT_STATUS_OK)
            return st;
    }
    return QVT_STATUS_OK;
}

qvt_status_t qvtl_flash_read_adapter_capability(qvtl_t *qvtl, uint32_t *cm)
{
    if (!qvtl || !cm)
        return QVT_STATUS_EINVAL;
    qvt_mfg_block_t mfg;
    // The block is read straight into the structure, so the layout of qvt_mfg_block_t has to match
    // the flash content byte for byte.
    qvt_status_t st =
        qvtl_flash_read_part(qvtl, QVT_FLASH_PART_MFG, 0, &mfg, sizeof mfg, QVT_FALSE);
    if (st != QVT_STATUS_OK)
        return st;
    const struct {
        char c;
        uint32_t bit;
    } caps[] = {
        {mfg.cap_hba, QVT_ADAPTER_CAP_HBA},     {mfg.cap_cna, QVT_ADAPTER_CAP_CNA},
        {mfg.cap_nic, QVT_ADAPTER_CAP_NIC},     {mfg.cap_fc16g, QVT_ADAPTER_CAP_FC16G},
        {mfg.cap_sriov, QVT_ADAPTER_CAP_SRIOV}, {mfg.cap_mezz, QVT_ADAPTER_CAP_MEZZ},
    };
    uint32_t mask = 0;
    for (const auto &cap : caps) {
        // Each flag is 'y' for present and 'n' or NUL for absent; another character, even 'Y',
        // rejects the whole block. With cap_hba and cap_nic at 'y' and the rest at 'n', the mask
        // is the HBA and NIC bits.
        if (cap.c == 'y')
            mask |= cap.bit;
        else if (cap.c != 'n' && cap.c != '\0')
            return QVT_STATUS_BADFLASH;
    }
    // A block that is all 'n' or NUL names no capability and is refused; *cm keeps its old value
    // on each failure.
    if (mask == 0)
        return QVT_STATUS_BADFLASH;
    *cm = mask;
    return QVT_STATUS_OK;
}
