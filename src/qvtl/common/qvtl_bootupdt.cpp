// Boot-code update of one adapter or of all of them.
#include "qvtl_bootupdt.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>
#include <vector>

#include "qvt_ids.h"
#include "qvtl_discovery.h"
#include "qvtl_flash.h"
#include "qvtl_ioc.h"
#include "qvtl_optrom.h"
#include "qvtl_vpd.h"

namespace {

// Guards g_busy alone and is held just for an insert or erase, not across flash writes, so
// different adapters can be updated at once.
std::mutex g_busy_mutex;
std::set<int> g_busy;  // adapter ids being updated

template <size_t N>
bool in_set(const uint32_t (&set)[N], uint32_t v)
{
    for (uint32_t x : set)
        if (x == v)
            return true;
    return false;
}

bool accepted_devid(uint16_t devid)
{
    for (uint16_t id : QVT_BOOT_ACCEPTED_DEVICE_IDS)
        if (id == devid)
            return true;
    return false;
}

qvt_status_t write_part(qvtl_t *h, uint32_t type, uint8_t instance, const uint8_t *data,
                        size_t size)
{
    if (size > UINT32_MAX)
        return QVT_STATUS_FLASH_BAD_LEN;
    return qvtl_flash_update_part(h, type, instance, data, QVT_FALSE, (uint32_t)size);
}

// An option ROM or overlay: patched (ROMs only) and byte-swapped in a copy.
qvt_status_t write_swapped(qvtl_t *h, uint32_t type, const IMAGEFILE_DATA_T &img, bool patch,
                           qvt_boolean_t primary, uint16_t devid, qvtl_optrom_version *ver)
{
    // The package is const and shared by the update threads, so patching and swapping happen on a
    // private copy, patched for this adapter's device id.
    std::vector<uint8_t> copy(img.ibuf);
    if (patch) {
        qvt_status_t st =
            qvtl_update_device_id_chksum(copy.data(), copy.size(), devid, primary, ver);
        if (st != QVT_STATUS_OK)
            return st;
    }
    // Swapping comes after patching, because the patch expects the ROM image in the byte order the
    // package stores it in.
    qvtl_swap_words(copy.data(), copy.size());
    return write_part(h, type, 0, copy.data(), copy.size());
}

// Rewrites the VPD partition after the option ROM (VPD-refresh card types).
qvt_status_t refresh_vpd(qvtl_t *h, const qvt_adapter_attr_t &ad, const qvtl_optrom_version &ver)
{
    if (!in_set(QVT_CARD_TYPES_VPD_REFRESH, ad.card_type))
        return QVT_STATUS_OK;
    const bool trelmo = ad.card_type == QVT_CARD_TYPE_TRELMO;
    if (!trelmo && ad.vpd.len == 0)
        return QVT_STATUS_OK;
    uint8_t vpd[QVTL_VPD_IMAGE_SIZE];
    // The template image is the base when a QVT_CARD_TYPE_TRELMO card has a VPD version other than
    // 3 or no VPD at all; other card types without a VPD have already returned above. The template
    // then gets the adapter's own serial number at offset 201. In all other cases the VPD read
    // from the adapter is the base.
    if ((trelmo && ad.vpd.version != 3) || ad.vpd.len == 0) {
        memcpy(vpd, orva_vpd_bin, sizeof vpd);
        memcpy(vpd + 201, ad.serial_num, sizeof ad.serial_num);
    } else {
        memcpy(vpd, ad.vpd.data, sizeof vpd);
    }
    qvtl_vpd_refresh_image(vpd, trelmo, ver);
    // The swap runs last, on the finished image, and is skipped for QVT_CARD_TYPE_TRELMO, whose
    // image is written as built.
    if (!trelmo)
        qvtl_swap_words(vpd, sizeof vpd);
    return write_part(h, QVT_FLASH_PART_VPD, 0, vpd, sizeof vpd);
}

// Writes the card's members one after another and returns at the first failure, so the later
// partitions stay untouched. An empty name, or a name that no member bears, skips that step
// without an error.
qvt_status_t flash_block(qvtl_t *h, uint16_t devid, const CARD_DATA_T &card,
                         const qvtl_boot_package &pkg, const qvt_adapter_attr_t &ad)
{
    qvtl_optrom_version ver;
    qvtl_optrom_version_reset(&ver);
    const IMAGEFILE_DATA_T *img;
    qvt_status_t st = QVT_STATUS_OK;
    if (card.firmware_name[0] && (img = qvtl_boot_find_image(pkg, card.firmware_name)) &&
        (st = write_part(h, QVT_FLASH_PART_FWIMG, 0, img->ibuf.data(), img->ibuf.size())) !=
            QVT_STATUS_OK)
        return st;
    if (card.option_rom_name[0] && (img = qvtl_boot_find_image(pkg, card.option_rom_name))) {
        st = write_swapped(h, QVT_FLASH_PART_OPTROM, *img, true, QVT_TRUE, devid, &ver);
        // ver was reset above and has passed through the primary ROM's patch only, so the refresh
        // has to run here, before the second ROM's patch receives the same ver.
        if (st == QVT_STATUS_OK)
            st = refresh_vpd(h, ad, ver);
        if (st != QVT_STATUS_OK)
            return st;
    }
    if (card.option_rom_2_name[0] && (img = qvtl_boot_find_image(pkg, card.option_rom_2_name)) &&
        (st = write_swapped(h, QVT_FLASH_PART_OPTROM2, *img, true, QVT_FALSE, devid, &ver)) !=
            QVT_STATUS_OK)
        return st;
    if (card.boot_overlay_name[0] && (img = qvtl_boot_find_image(pkg, card.boot_overlay_name)) &&
        (st = write_swapped(h, QVT_FLASH_PART_BOOTOVL, *img, false, QVT_FALSE, devid, &ver)) !=
            QVT_STATUS_OK)
        return st;
    if (card.pxe_overlay_name[0] && (img = qvtl_boot_find_image(pkg, card.pxe_overlay_name)) &&
        (st = write_swapped(h, QVT_FLASH_PART_PXEOVL, *img, false, QVT_FALSE, devid, &ver)) !=
            QVT_STATUS_OK)
        return st;
    if (card.fw_config_name[0] && (img = qvtl_boot_find_image(pkg, card.fw_config_name))) {
        // The same image goes to each listed instance: PORT=0,1 gives two writes, to instances 0
        // and 1. The parser stores {0} when there is no PORT line, so at least one write is made.
        for (uint8_t port : card.port)
            if ((st = write_part(h, QVT_FLASH_PART_FWCFG, port, img->ibuf.data(),
                                 img->ibuf.size())) != QVT_STATUS_OK)
                return st;
    }
    if (card.asic_block_name[0] && (img = qvtl_boot_find_image(pkg, card.asic_block_name)) &&
        (st = write_part(h, QVT_FLASH_PART_ASIC, 0, img->ibuf.data(), img->ibuf.size())) !=
            QVT_STATUS_OK)
        return st;
    return qvtl_flash_enable_optrom(h);
}

// One slot of the parallel update.
struct UpdateSlot {
    uint32_t ad_id = 0;
    int image_count = 0;
    int card_count = 0;
    uint32_t thread_sts = 0;
    // Starts as a failure, so a thread that cannot be started or returns early reports one.
    qvt_status_t code = QVT_STATUS_FAILED;
    // Adapter id after a successful update, else 0; ids start at 1, so 0 is free to mean failure.
    uintptr_t ret = 0;
};

// Runs on its own thread and writes only to its own slot, so the slots need no lock; the starting
// thread reads them after join().
void update_adapter_flash(UpdateSlot *slot, const qvtl_boot_package *pkg)
{
    qvtl_adapter_t *ad = qvtl_adapter_get_by_idx((int)slot->ad_id);
    qvtl_t *h = ad ? qvtl_adapter_get_first_ioc(ad) : nullptr;
    if (!h)
        return;
    qvt_ioc_attr_t attr;
    if (qvtl_ioc_get_attr(h, &attr) != QVT_STATUS_OK)
        return;
    slot->code =
        qvtl_boot_flash_data(h, attr.pci_attr.device_id, attr.adapter_attr.card_type, *pkg);
    slot->ret = slot->code == QVT_STATUS_OK ? slot->ad_id : 0;
}

}  // namespace

// A null handle claims id 0. The insert reports false when the id is already in the set, which is
// how a second claim on one adapter is refused.
QvtlUpdateClaim::QvtlUpdateClaim(const qvtl_t *h) : m_adapter(h ? h->ad_id : 0), m_held(false)
{
    std::lock_guard<std::mutex> lock(g_busy_mutex);
    m_held = g_busy.insert(m_adapter).second;
}

QvtlUpdateClaim::~QvtlUpdateClaim()
{
    // A refused claim must not erase the id: that would drop the mark of the update still running.
    if (!m_held)
        return;
    std::lock_guard<std::mutex> lock(g_busy_mutex);
    g_busy.erase(m_adapter);
}

qvt_status_t qvtl_boot_flash_data(qvtl_t *h, uint16_t devid, uint32_t cardtype,
                                  const qvtl_boot_package &pkg)
{
    if (!h)
        return QVT_STATUS_EINVAL;
    // Lives until the function returns, so the mark covers the checks and all flash writes and is
    // dropped on failure too.
    QvtlUpdateClaim claim(h);
    if (!claim.held())
        return QVT_STATUS_DEVBUSY;
    if (in_set(QVT_CARD_TYPES_PORT_RESTRICTED, cardtype) && qvtl_ioc_get_port_id(h) != 0)
        return QVT_STATUS_BOOT_UPDATE_PORT1;
    qvt_ioc_attr_t attr;
    qvt_status_t st = qvtl_ioc_get_attr(h, &attr);
    if (st != QVT_STATUS_OK)
        return st;
    // The first block with this card type is used; later ones with the same type are ignored.
    for (const CARD_DATA_T &card : pkg.cards)
        if (card.card_type == cardtype)
            return flash_block(h, devid, card, pkg, attr.adapter_attr);
    return QVT_STATUS_CARDTYPE_MISSING;
}

qvt_status_t qvtl_update_adapter_thread(const qvtl_boot_package &pkg, uint16_t *status,
                                        qvt_status_t err_code[QVTL_BOOT_MAX_ADAPTERS])
{
    int count = qvtl_adapter_get_count();
    if (count > QVTL_BOOT_MAX_ADAPTERS) {
        printf("Adapter count exceeds the maximum!\n");
        fflush(stdout);
        return QVT_STATUS_FAILED;
    }
    UpdateSlot slots[QVTL_BOOT_MAX_ADAPTERS];
    for (int i = 0; i < QVTL_BOOT_MAX_ADAPTERS; i++) {
        slots[i].ad_id = (uint32_t)i + 1;
        slots[i].image_count = (int)pkg.images.size();
        slots[i].card_count = (int)pkg.cards.size();
        if (err_code)
            err_code[i] = QVT_STATUS_FAILED;
    }
    std::vector<std::thread> threads(QVTL_BOOT_MAX_ADAPTERS);
    for (int i = 0; i < count; i++) {
        try {
            // The threads hold pointers into slots and to pkg, so both must outlive them; the loop
            // below joins every started thread before the function returns.
            threads[i] = std::thread(update_adapter_flash, &slots[i], &pkg);
        } catch (const std::system_error &e) {
            slots[i].thread_sts = (uint32_t)e.code().value();
        }
    }
    uint16_t mask = 0;
    for (int i = 0; i < QVTL_BOOT_MAX_ADAPTERS; i++) {
        if (threads[i].joinable())
            threads[i].join();
        if (err_code)
            err_code[i] = slots[i].code;
        // Adapter id 3 sets bit 2, giving 0x0004; id 16 sets bit 15, the highest the 16-bit mask
        // holds.
        if (slots[i].ret != 0)
            mask = (uint16_t)(mask | (1u << (slots[i].ret - 1)));
    }
    if (status)
        *status = mask;
    return QVT_STATUS_OK;
}

qvt_status_t qvtl_boot_fwupdate(qvtl_t *h, const char *fwimgfile, uint16_t devid, uint16_t *status,
                                qvt_status_t err_code[QVTL_BOOT_MAX_ADAPTERS])
{
    qvt_status_t st = QVT_STATUS_OK;
    qvt_ioc_attr_t attr;
    memset(&attr, 0, sizeof attr);
    if (h)
        st = qvtl_ioc_get_attr(h, &attr);
    uint32_t cardtype = 0;
    if (devid != 0) {
        if (!accepted_devid(devid))
            st = QVT_STATUS_INVALID_DEVID;
    } else {
        if (h && st == QVT_STATUS_OK) {
            devid = attr.pci_attr.device_id;
            cardtype = attr.adapter_attr.card_type;
        }
        qvtl_boot_package pkg;
        st = qvtl_boot_load_package(fwimgfile, &pkg);
        if (st == QVT_STATUS_OK) {
            // Both returns bypass the err_code fill below: with a handle err_code is left alone,
            // and without one the threaded update handles it.
            if (h)
                return qvtl_boot_flash_data(h, devid, cardtype, pkg);
            return qvtl_update_adapter_thread(pkg, status, err_code);
        }
    }
    if (err_code)
        for (int i = 0; i < QVTL_BOOT_MAX_ADAPTERS; i++)
            err_code[i] = st;
    return st;
}
