/*
 * Writes an uploaded file to an adapter's flash through one of two driver calls and reports the
 * outcome as a code and, in most cases, as text. The checks run in a fixed order, adapter, flag,
 * then file, and the first that fails decides the result.
 */
#include "AgtLibFlashUpdate.h"

#include <cstdio>
#include <string>

#include "AgtLibLog.h"
#include "AgtLibPortRef.h"
#include "AgtLibResult.h"
#include "AgtLibUploadPath.h"
#include "qvtl_bootupdt.h"
#include "qvtl_flash.h"
#include "qvtl_status.h"

namespace {

// Does nothing for a null or zero-length buffer. Otherwise the text is cut to fit with its closing
// zero: a len of 8 keeps at most 7 characters.
void putText(char *buf, uint32_t len, const std::string &text)
{
    if (buf != nullptr && len > 0)
        snprintf(buf, len, "%s", text.c_str());
}

}  // namespace

int hba_flashUpgrade(char *wwn, char *file, uint32_t size, int flag, char *pErrStr, uint32_t len)
{
    AgtPortRef adapter(AgtPortBy::Adapter, wwn);
    qvtl_t *h = adapter.handle();
    const std::string index = wwn != nullptr ? wwn : "";
    if (h == nullptr) {
        std::string text = "Unable to find the Adapter " + index;
        AGT_LOG(AGT_LOG_ERROR, "%s", text.c_str());
        putText(pErrStr, len, text);
        return AGT_LIB_ADAPTER_NOT_FOUND;
    }
    if (flag != 0 && flag != 1) {
        AGT_LOG(AGT_LOG_ERROR, "Invalid flag for flash upgrade");
        return AGT_LIB_INVALID_INPUT_ERROR;
    }
    qvt_status_t st;
    if (!agtIsUploadedFile(file)) {
        AGT_LOG(AGT_LOG_ERROR, "flash upgrade: %s is not an uploaded file",
                file != nullptr ? file : "(null)");
        // Set as a status instead of returned at once, so that the common tail below also writes
        // it to pErrStr.
        st = QVT_STATUS_EFOPEN;
    } else if (flag == 0) {
        uint16_t updateStatus = 0;
        qvt_status_t bootStatus[QVTL_BOOT_MAX_ADAPTERS];
        st = qvtl_boot_fwupdate(h, file, 0, &updateStatus, bootStatus);
    } else {
        // The claim lives until the end of this branch and so covers the whole write; when it is
        // not held, nothing is written.
        QvtlUpdateClaim claim(h);
        st = claim.held() ? qvtl_flash_update_part(h, QVT_FLASH_PART_FWIMG, 0, file, QVT_TRUE, size)
                          : QVT_STATUS_DEVBUSY;
    }
    putText(pErrStr, len, index + " ; " + qvtl_status_to_string(st) + " ");
    if (st != QVT_STATUS_OK)
        AGT_LOG(AGT_LOG_ERROR, "qvtl_boot_fwupdate is failed for %s: %s. flag=%d", index.c_str(),
                qvtl_status_to_string(st), flag);
    return static_cast<int>(st);
}
