// Flash partition commands: the partition table, read, write, erase and the
// option ROM switch. Contents live in files beside the state; a test can
// make reads come back with their first byte changed
// (control "flash_readback_flip").
#include <string.h>

#include "qvt_flash_records.h"
#include "../sim_commands.h"
#include "../sim_flash.h"

namespace qvtsim {

namespace {

uint32_t get_attr(const Command &c, qvt_ioctl_flash_attr_t &r)
{
    qvt_flash_attr_t &a = r.attr;
    // npart is both the running index and the count returned, so it has to start from zero.
    memset(&a, 0, sizeof a);
    a.status = c.adapter().uint("flash_status");
    size_t count;
    const FlashPart *parts = flash_parts(&count);
    for (size_t i = 0; i < count && a.npart < QVT_FLASH_PART_MAX; i++) {
        const FlashPart &p = parts[i];
        qvt_flash_part_attr_t &e = a.part[a.npart++];
        e.part_type = p.type;
        e.part_instance = p.instance;
        e.part_off = p.off;
        e.part_size = p.size;
        // The length comes from the stored contents, while part_size is the table's capacity. A
        // partition with no contents is reported as empty.
        e.part_len = (uint32_t)flash_length(c.files_root(), c.fn().adapter_index(), p);
        e.part_status = e.part_len ? QVT_FLASH_STATUS_GOOD : QVT_FLASH_STATUS_EMPTY;
    }
    return QVT_STATUS_OK;
}

// The partition a read, write or erase names; null with the status.
const FlashPart *addressed_part(const qvt_ioctl_flash_t &r, uint32_t *st)
{
    // A negative length is caught before the cast could turn it into a large unsigned one. A
    // length equal to the partition size is accepted: for a size of 4096, 4096 passes while 4097
    // and -1 give QVT_STATUS_FLASH_BAD_LEN. An unknown type and instance pair is reported ahead of
    // a bad length.
    const FlashPart *part = flash_part(r.type, r.instance);
    *st = !part                                           ? QVT_STATUS_EINVAL
          : r.bufsz < 0 || (uint32_t)r.bufsz > part->size ? QVT_STATUS_FLASH_BAD_LEN
                                                          : QVT_STATUS_OK;
    return *st == QVT_STATUS_OK ? part : nullptr;
}

uint32_t update_part(Command &c, qvt_ioctl_flash_t &r)
{
    uint32_t st;
    const FlashPart *part = addressed_part(r, &st);
    if (!part)
        return st;
    // A null area is an error only when bytes were promised; an update of length 0 goes on to the
    // write with no data.
    const uint8_t *data = c.data_area(sizeof r, r.buf_ptr, (size_t)r.bufsz);
    if (!data && r.bufsz)
        return QVT_STATUS_EINVAL;
    if (!flash_write(c.files_root(), c.fn().adapter_index(), *part, data, (size_t)r.bufsz))
        return QVT_STATUS_FAILED;
    return QVT_STATUS_OK;
}

uint32_t read_part(const Command &c, qvt_ioctl_flash_t &r)
{
    uint32_t st;
    const FlashPart *part = addressed_part(r, &st);
    if (!part)
        return st;
    uint8_t *out = c.data_area(sizeof r, r.buf_ptr, (size_t)r.bufsz);
    if (!out && r.bufsz)
        return QVT_STATUS_EINVAL;
    // May hold fewer bytes than asked for, and only what came back is copied out. The call
    // succeeds even when nothing was read, leaving the caller's buffer untouched.
    std::vector<uint8_t> data =
        flash_read(c.files_root(), c.fn().adapter_index(), *part, (size_t)r.bufsz);
    // Inverts the first byte of this copy only, so 0x55 arrives as 0xAA while the stored contents
    // stay as written.
    if (!data.empty() && member(c.state().control(), "flash_readback_flip").asBool())
        data[0] ^= 0xFF;
    if (!data.empty())
        memcpy(out, data.data(), data.size());
    return QVT_STATUS_OK;
}

// Erasing is a write of no bytes. The record still passes through addressed_part, so a bufsz out
// of range fails here too, although no buffer is used.
uint32_t erase_part(Command &c, qvt_ioctl_flash_t &r)
{
    uint32_t st;
    const FlashPart *part = addressed_part(r, &st);
    if (!part)
        return st;
    if (!flash_write(c.files_root(), c.fn().adapter_index(), *part, nullptr, 0))
        return QVT_STATUS_FAILED;
    return QVT_STATUS_OK;
}

// The switch is kept on the adapter, not on the function the command came through. The request
// record carries nothing that is used.
uint32_t optrom_enable(Command &c, qvt_ioctl_gen_t &)
{
    c.edit_adapter().set_optrom_enabled(true);
    return QVT_STATUS_OK;
}

uint32_t optrom_disable(Command &c, qvt_ioctl_gen_t &)
{
    c.edit_adapter().set_optrom_enabled(false);
    return QVT_STATUS_OK;
}

// Ties each command code to its record type and handler; a handler without a row here is not
// reachable through this area.
const CommandRow kRows[] = {
    row<qvt_ioctl_flash_attr_t, get_attr>(QVT_IOCMD_FLASH_GET_ATTR, kNeedsFn),
    row<qvt_ioctl_flash_t, erase_part>(QVT_IOCMD_FLASH_ERASE_PART, kNeedsFn),
    row<qvt_ioctl_flash_t, update_part>(QVT_IOCMD_FLASH_UPDATE_PART, kNeedsFn),
    row<qvt_ioctl_flash_t, read_part>(QVT_IOCMD_FLASH_READ_PART, kNeedsFn),
    row<qvt_ioctl_gen_t, optrom_enable>(QVT_IOCMD_FLASH_ENABLE_OPTROM, kNeedsFn),
    row<qvt_ioctl_gen_t, optrom_disable>(QVT_IOCMD_FLASH_DISABLE_OPTROM, kNeedsFn),
};

}  // namespace

// A const object at namespace scope is local to its source file by default; extern lets other
// files link to the table.
extern const AreaRows flash_area = {kRows, sizeof kRows / sizeof kRows[0]};

}  // namespace qvtsim
