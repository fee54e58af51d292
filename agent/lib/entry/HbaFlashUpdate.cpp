#include "HbaFlashUpdate.h"

#include <cstdio>
#include <string>

#include "AgtLibEntry.h"
#include "AgtLibLog.h"
#include "AgtLibLookup.h"
#include "AgtLibResult.h"
#include "AgtLibUploadPath.h"
#include "JsonValues.h"
#include "qvtl_bootupdt.h"
#include "qvtl_flash.h"
#include "qvtl_status.h"

namespace {

void putText(char *buf, uint32_t len, const std::string &text)
{
    if (buf != nullptr && len > 0)
        snprintf(buf, len, "%s", text.c_str());
}

}  // namespace

int hba_flashUpgrade(char *wwn, char *file, uint32_t size, int flag, char *pErrStr, uint32_t len)
{
    AgtInventoryReadGuard inventory;
    bool isMac = false;
    const std::string key = agtIndexKey(wwn, &isMac);
    qvtl_t *h =
        isMac ? get_qvtl_handler_by_amac(key.c_str()) : get_qvtl_handler_by_awwn(key.c_str());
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
        st = QVT_STATUS_EFOPEN;
    } else if (flag == 0) {
        uint16_t updateStatus = 0;
        qvt_status_t bootStatus[QVTL_BOOT_MAX_ADAPTERS];
        st = qvtl_boot_fwupdate(h, file, 0, &updateStatus, bootStatus);
    } else {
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

Json::Value adapterUpdateFlash(const Json::Value &request)
{
    return agtGuardedEntry("adapterUpdateFlash", [&] {
        Json::Value result;
        const Json::Value &index = jsonMember(request, "indexStr");
        const Json::Value &file = jsonMember(request, "file");
        if (index.isNull() || file.isNull()) {
            result["status"] = -1;
            result["message"] = "Missing either Index or file";
            return result;
        }
        std::string indexText = jsonText(index);
        std::string fileText = jsonText(file);
        char text[128] = "";
        int rc = hba_flashUpgrade(&indexText[0], &fileText[0], 0, 0, text, sizeof text);
        result["status"] = rc;
        result["message"] = std::string(text);
        return result;
    });
}
