// Boot over SAN as the adapter stores it. Only a busy adapter is asked
// again; every other failure is answered at once.
#include "AgtLibBootOverSan.h"

#include <cstring>

#include "AgtLibCommon.h"
#include "AgtLibInventory.h"
#include "AgtLibLog.h"
#include "AgtLibLookup.h"
#include "AgtLibPortRef.h"
#include "AgtLibPortSettings.h"
#include "AgtLibResult.h"
#include "FixedText.h"
#include "qvt_boot_records.h"
#include "qvtl_bios.h"
#include "qvtl_platform.h"

namespace {

// With the wait below, a port that stays busy holds the caller for about 15 seconds: three waits
// of 5 seconds each.
const int kBusyTries = 3;
const unsigned kBusyWaitSeconds = 5;
const uint8_t kNeverWritten = 255;

// A WWN of all zero bits or all one bits marks a slot without a boot target. Both LUN loops use
// this test, so the two lists skip the same slots.
bool usableSlot(wwn_t wwn)
{
    return wwn != 0 && wwn != ~wwn_t(0);
}

// Turns one stored slot into the record shown to the caller. The mark tells the sources apart:
// "true" for pre-boot slots, "false" for a mezzanine card's own slots, empty for a standalone
// card.
bosBootLun_t bootLun(const qvt_boot_bootlun_t &slot, const char *preBootMark)
{
    bosBootLun_t entry{};
    const wwn_t pwwn = slot.pwwn;  // the record is packed to 4 bytes
    wwn_to_str(pwwn, entry.rwwn_str, sizeof entry.rwwn_str);
    uint64_t lun = 0;
    // memcpy takes the eight bytes as they lie in the packed record, without an alignment demand
    // and without swapping their order.
    memcpy(&lun, &slot.lun, sizeof lun);
    convertLunToString(lun, entry.lun, sizeof entry.lun);
    agtCopyText(entry.isPreBootConfigured, preBootMark);
    return entry;
}

// The stored configuration, asked again while the adapter is busy.
qvt_status_t queryBootConfig(qvtl_t *h, qvt_boot_cfg_t &boot)
{
    // The caller must keep its port reference for the whole loop, waits included, since the same
    // handle is used for each try.
    AGT_ASSERT_HANDLE_HELD();
    qvt_status_t st = QVT_STATUS_OK;
    for (int attempt = 0; attempt < kBusyTries; ++attempt) {
        // Cleared before each try, so that nothing a busy answer may have written mixes with the
        // next one.
        boot = qvt_boot_cfg_t{};
        st = qvtl_bios_query(h, &boot);
        if (st == QVT_STATUS_OK)
            return st;
        AGT_LOG(AGT_LOG_ERROR, "qvtl_bios_query is failed with %d - %s", st, agtStatusText(st));
        if (st != QVT_STATUS_DEVBUSY)
            return st;
        AGT_LOG(AGT_LOG_INFO, "Retrying qvtl_bios_query");
        qvtl_pf_sleep(kBusyWaitSeconds);
    }
    // Reached only when the last try was busy too. The record is emptied again, and the caller
    // gets it together with QVT_STATUS_DEVBUSY.
    boot = qvt_boot_cfg_t{};
    return st;
}

}  // namespace

// Appends to the LUN list and never clears it. hba_getBootOverSanAttributes relies on this to have
// the pre-boot LUNs follow the card's own.
int hba_getPreBootCreatedBOSAttributes(qvtl_t *handle, bosCfg_t *cfg)
{
    if (handle == nullptr || cfg == nullptr) {
        AGT_LOG(AGT_LOG_ERROR, "Invalid Input");
        return AGT_LIB_INVALID_INPUT_ERROR;
    }
    qvt_boot_pbc_t pbc{};
    const qvt_status_t st = qvtl_bios_pbc_query(handle, &pbc);
    if (st != QVT_STATUS_OK) {
        AGT_LOG(AGT_LOG_ERROR, "qvtl_bios_pbc_query is failed with %d - %s", st, agtStatusText(st));
        cfg->isPreboot = false;
        return st;
    }
    cfg->isPreboot = true;
    // Only the value 1 counts as enabled. Otherwise the speed and the LUN list keep what they
    // held, although isPreboot is already true.
    cfg->prebootBosEnable = pbc.enable == 1;
    if (cfg->prebootBosEnable) {
        cfg->prebootBosSpeed = getSpeedValueFromEnum(static_cast<qvt_port_speed_t>(pbc.speed));
        for (const qvt_boot_bootlun_t &slot : pbc.pblun)
            if (usableSlot(slot.pwwn))
                cfg->preBootBosBootLun.push_back(bootLun(slot, "true"));
    }
    return AGT_LIB_OK;
}

int hba_getBootOverSanAttributes(bosCfg_t *cfg)
{
    if (cfg == nullptr) {
        AGT_LOG(AGT_LOG_ERROR, "Invalid Input");
        return AGT_LIB_INVALID_INPUT_ERROR;
    }
    // Declared ahead of the port reference because the lookup below sets it by reference. The MAC
    // wins when both addresses are filled in, and handle and flag are always looked up by the same
    // address.
    bool mezz = false;
    AgtPortRef port([&] {
        if (cfg->fcoe_mac_str[0] != '\0') {
            qvtl_t *fcoe = get_fc_qvtl_handler_by_mac(cfg->fcoe_mac_str);
            mezz = is_it_mezz_by_mac(cfg->fcoe_mac_str);
            return fcoe;
        }
        qvtl_t *fc = get_qvtl_handler_by_pwwn(cfg->wwn_str);
        mezz = is_it_mezz(cfg->wwn_str);
        return fc;
    });
    qvtl_t *h = port.handle();
    if (h == nullptr) {
        AGT_LOG(AGT_LOG_ERROR, "Port %s Not found",
                cfg->fcoe_mac_str[0] != '\0' ? cfg->fcoe_mac_str : cfg->wwn_str);
        return AGT_LIB_PORT_NOT_FOUND;
    }

    qvt_boot_cfg_t boot{};
    const qvt_status_t st = queryBootConfig(h, boot);
    // Any failure but busy leaves here before the caller's record has been touched.
    if (st != QVT_STATUS_OK && st != QVT_STATUS_DEVBUSY)
        return st;
    // Three busy answers: the empty configuration is reported with the
    // busy status, on mezzanine cards too.
    const bool busy = st == QVT_STATUS_DEVBUSY;
    // The version is meaningful only in a record that was really read; after busy answers it is
    // just a cleared field, hence the test of busy first.
    if (!busy && boot.version == kNeverWritten) {
        AGT_LOG(AGT_LOG_INFO, "Boot config not initialized");
        return mezz ? hba_getPreBootCreatedBOSAttributes(h, cfg) : AGT_LIB_BOOT_CONFIG_NOT_READ;
    }
    cfg->bosEnable = boot.enable == 1;
    // On a mezzanine card with its own configuration disabled, the pre-boot query takes over. Of
    // the card's own fields only bosEnable, now false, has been stored.
    if (mezz && !busy && !cfg->bosEnable)
        return hba_getPreBootCreatedBOSAttributes(h, cfg);
    cfg->bosOption = getConsoleBootOption(boot.bootopt);
    cfg->bosSpeed = getSpeedValueFromEnum(static_cast<qvt_port_speed_t>(boot.speed));
    cfg->bosTopology = boot.topology;
    cfg->bootUpDelay = boot.bootup_delay;
    // Must come before the pre-boot call below, which appends: clearing later would drop its LUNs,
    // and not clearing would repeat old ones when a record is reused.
    cfg->bosBootLun.clear();
    for (const qvt_boot_bootlun_t &slot : boot.blun)
        if (usableSlot(slot.pwwn))
            cfg->bosBootLun.push_back(bootLun(slot, mezz ? "false" : ""));
    // The result is ignored because the card's own configuration has already been read and its
    // status is the answer. A failed pre-boot query still shows in the record as isPreboot false.
    if (mezz && !busy)
        (void)hba_getPreBootCreatedBOSAttributes(h, cfg);
    return st;
}
