// Flash partition commands: the partition table, read, write, erase and the
// option ROM switch. Contents live in the adapter's state; a test can make
// reads come back with their first byte changed ("flash_readback_flip").
#include <string.h>

#include "qvt_flash_records.h"
#include "qvt_status.h"
#include "../sim_adapter_state.h"
#include "../sim_commands.h"

namespace qvtsim {

namespace {

uint32_t get_attr(Command &c)
{
    if (!c.adapter)
        return QVT_STATUS_NODEV;
    Json::Value &parts = flash_state(*c.adapter)["parts"];
    qvt_flash_attr_t &a = c.rec<qvt_ioctl_flash_attr_t>().attr;
    memset(&a, 0, sizeof a);
    a.status = uint_of((*c.adapter)["flash_status"], QVT_FLASH_STATUS_GOOD);
    for (const Json::Value &p : parts) {
        if (a.npart >= QVT_FLASH_PART_MAX)
            break;
        qvt_flash_part_attr_t &e = a.part[a.npart++];
        e.part_type = p["type"].asUInt();
        e.part_instance = p["instance"].asUInt();
        e.part_off = p["off"].asUInt();
        e.part_size = p["size"].asUInt();
        e.part_len = (uint32_t)(p["data"].asString().size() / 2);
        e.part_status = e.part_len ? QVT_FLASH_STATUS_GOOD : QVT_FLASH_STATUS_EMPTY;
    }
    c.changed = true;  // the table may have been created
    return QVT_STATUS_OK;
}

// The partition a read, write or erase names; null with the status.
Json::Value *addressed_part(Command &c, uint32_t *st)
{
    *st = QVT_STATUS_OK;
    if (!c.adapter) {
        *st = QVT_STATUS_NODEV;
        return nullptr;
    }
    const qvt_ioctl_flash_t &r = c.rec<qvt_ioctl_flash_t>();
    Json::Value *part = flash_part(*c.adapter, r.type, r.instance);
    c.changed = true;
    if (!part)
        *st = QVT_STATUS_EINVAL;
    else if (r.bufsz < 0 || (uint32_t)r.bufsz > (*part)["size"].asUInt())
        *st = QVT_STATUS_FLASH_BAD_LEN;
    return *st == QVT_STATUS_OK ? part : nullptr;
}

uint32_t update_part(Command &c)
{
    uint32_t st;
    Json::Value *part = addressed_part(c, &st);
    if (!part)
        return st;
    const qvt_ioctl_flash_t &r = c.rec<qvt_ioctl_flash_t>();
    const uint8_t *data = data_area(c, sizeof r, r.buf_ptr, (size_t)r.bufsz);
    if (!data && r.bufsz)
        return QVT_STATUS_EINVAL;
    flash_write(*part, data, (size_t)r.bufsz);
    return QVT_STATUS_OK;
}

uint32_t read_part(Command &c)
{
    uint32_t st;
    Json::Value *part = addressed_part(c, &st);
    if (!part)
        return st;
    const qvt_ioctl_flash_t &r = c.rec<qvt_ioctl_flash_t>();
    uint8_t *out = data_area(c, sizeof r, r.buf_ptr, (size_t)r.bufsz);
    if (!out && r.bufsz)
        return QVT_STATUS_EINVAL;
    std::vector<uint8_t> data = flash_read(*part, (size_t)r.bufsz);
    if (!data.empty() && c.state["control"]["flash_readback_flip"].asBool())
        data[0] ^= 0xFF;
    if (!data.empty())
        memcpy(out, data.data(), data.size());
    return QVT_STATUS_OK;
}

uint32_t erase_part(Command &c)
{
    uint32_t st;
    Json::Value *part = addressed_part(c, &st);
    if (!part)
        return st;
    (*part)["data"] = "";
    return QVT_STATUS_OK;
}

uint32_t optrom(Command &c, bool on)
{
    if (!c.adapter)
        return QVT_STATUS_NODEV;
    (*c.adapter)["optrom_enabled"] = on;
    c.changed = true;
    return QVT_STATUS_OK;
}

uint32_t optrom_enable(Command &c)
{
    return optrom(c, true);
}
uint32_t optrom_disable(Command &c)
{
    return optrom(c, false);
}

}  // namespace

const HandlerEntry flash_handlers[] = {
    {QVT_IOCMD_FLASH_GET_ATTR, get_attr},
    {QVT_IOCMD_FLASH_ERASE_PART, erase_part},
    {QVT_IOCMD_FLASH_UPDATE_PART, update_part},
    {QVT_IOCMD_FLASH_READ_PART, read_part},
    {QVT_IOCMD_FLASH_ENABLE_OPTROM, optrom_enable},
    {QVT_IOCMD_FLASH_DISABLE_OPTROM, optrom_disable},
};
const size_t flash_handlers_len = sizeof flash_handlers / sizeof flash_handlers[0];

}  // namespace qvtsim
