// LUN mask table of a port. The LUN texts listed are the ones the setter
// reads, so a listed entry can be removed by passing its texts back.
#include "AgtLibLunMask.h"

#include <cstring>
#include <string>

#include "AgtLibCommon.h"
#include "AgtLibInventory.h"
#include "AgtLibLog.h"
#include "AgtLibLookup.h"
#include "AgtLibPortRef.h"
#include "AgtLibPortSettings.h"
#include "AgtLibResult.h"
#include "qvt_fcpim_records.h"
#include "qvtl_fcpim.h"

namespace {

// The state value that marks a table slot as used. The lister skips slots with any other value.
const uint8_t kEntryInUse = 1;

// Turns a LUN text into the driver's `lun_t` by way of a 64-bit value copied byte for byte.
// `hba_getLunMaskData` makes the same trip backwards, so the two conversions must change together
// or listed texts would no longer name their entries.
lun_t parseLun(const char *text)
{
    uint64_t raw = 0;
    convertStringToLun(text, 0, &raw);
    lun_t lun;
    memcpy(&lun, &raw, sizeof lun);
    return lun;
}

}  // namespace

bool hba_hasLunMaskPort(const std::string &indexStr)
{
    // The temporary reference lives only until the end of this statement. It uses the same lookup
    // kind as `hba_getLunMaskData`, so both resolve a given text in the same way.
    return static_cast<bool>(AgtPortRef(AgtPortBy::IndexOrEth, indexStr));
}

int hba_setLunMaskParam(int action, const char *indexStr, const char *lpwwn, const char *rpwwn,
                        const char *lun)
{
    // All four texts must be non-null even for a clear, which uses only `indexStr`. A caller that
    // clears the table can pass empty strings for the rest.
    if (indexStr == nullptr || lpwwn == nullptr || rpwwn == nullptr || lun == nullptr)
        return AGT_LIB_INVALID_INPUT_ERROR;
    AgtPortRef port(AgtPortBy::IndexExact, indexStr);
    qvtl_t *h = port.handle();
    if (h == nullptr) {
        AGT_LOG(AGT_LOG_TRACE, "hba_setLunMaskParam - pQvtl is null. Should not hit this.");
        return AGT_LIB_PORT_NOT_FOUND;
    }
    qvt_status_t st;
    if (action == AGT_LUNMASK_CLEAR) {
        // Clearing works on the whole table, so the WWN and LUN texts are not even parsed.
        st = qvtl_fcpim_lunmask_clear(h);
        if (st != QVT_STATUS_OK)
            AGT_LOG(AGT_LOG_TRACE, "Clear Lun Mask Failed with Error: %s", agtStatusText(st));
    } else if (action == AGT_LUNMASK_ADD || action == AGT_LUNMASK_DELETE) {
        // Add and delete build their key from the texts in the same way, so deleting with the
        // texts used for adding addresses the same entry.
        wwn_t local = 0;
        wwn_t remote = 0;
        get_qvtl_wwn_from_str(lpwwn, &local);
        get_qvtl_wwn_from_str(rpwwn, &remote);
        const lun_t entryLun = parseLun(lun);
        if (action == AGT_LUNMASK_ADD) {
            st = qvtl_fcpim_lunmask_add(h, 0, &local, remote, entryLun);
            if (st != QVT_STATUS_OK)
                AGT_LOG(AGT_LOG_TRACE, "Add Lun Mask Failed with Error: %s", agtStatusText(st));
            else
                AGT_LOG(AGT_LOG_TRACE, "Adding lun mask successful\n");
        } else {
            st = qvtl_fcpim_lunmask_delete(h, 0, &local, remote, entryLun);
            if (st != QVT_STATUS_OK)
                AGT_LOG(AGT_LOG_TRACE, "Delete Lun Mask Failed with Error: %s", agtStatusText(st));
        }
    } else {
        // Leaving here also keeps `st` from being read without a value, since only the three known
        // actions assign it.
        return AGT_LIB_INVALID_INPUT_ERROR;
    }
    AGT_LOG(AGT_LOG_TRACE, "hba_setLunMaskData End\n");
    return st;
}

int hba_getLunMaskData(const std::string &indexStr, std::list<lunMaskList_t> &list)
{
    AGT_LOG(AGT_LOG_TRACE, "hba_getLunMaskData BEGIN");
    AgtPortRef port(AgtPortBy::IndexOrEth, indexStr);
    qvtl_t *h = port.handle();
    if (h == nullptr) {
        AGT_LOG(AGT_LOG_TRACE, "Return error. Could not get QVTL HANDLE ");
        AGT_LOG(AGT_LOG_DEBUG, "hba_getLunMaskData END");
        return 1;
    }
    // Zeroed first, so a slot the query does not fill has state 0 and is skipped below.
    qvt_ioctl_fcpim_lunmask_query_t table{};
    const qvt_status_t st = qvtl_fcpim_lunmask_query(h, &table);
    if (st != QVT_STATUS_OK) {
        AGT_LOG(AGT_LOG_ERROR, " qvtl_fcpim_lunmask_query failed with code = %d", st);
        return st;
    }
    for (const qvt_lun_mask_t &packed : table.lun_mask.lun_list) {
        // The table is packed: each entry is read through an aligned copy.
        qvt_lun_mask_t entry;
        memcpy(&entry, &packed, sizeof entry);
        // Skips the slot instead of ending the loop, so used entries that follow an unused one are
        // still listed.
        if (entry.state != kEntryInUse)
            continue;
        lunMaskList_t item{};
        wwn_to_str(entry.lp_wwn, item.lp_wwn, sizeof item.lp_wwn);
        wwn_to_str(entry.rp_wwn, item.rp_wwn, sizeof item.rp_wwn);
        // The reverse of `parseLun`: the LUN bytes are copied into a 64-bit value and then
        // formatted as text.
        uint64_t raw = 0;
        memcpy(&raw, &entry.lun, sizeof raw);
        convertLunToString(raw, item.lun, sizeof item.lun);
        list.push_back(item);
    }
    return AGT_LIB_OK;
}
