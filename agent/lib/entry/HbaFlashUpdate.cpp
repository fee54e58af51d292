/*
 * Answers a JSON flash request with one hba_flashUpgrade call: the index and file texts go in, and
 * its return code and text come back as "status" and "message".
 */
#include "HbaFlashUpdate.h"

#include <string>

#include "AgtLibEntry.h"
#include "AgtLibLog.h"
#include "JsonValues.h"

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
        // The call takes writable char pointers, so the texts are copied into local strings that
        // outlive it.
        std::string indexText = jsonText(index);
        std::string fileText = jsonText(file);
        char text[128] = "";
        int rc = hba_flashUpgrade(&indexText[0], &fileText[0], 0, 0, text, sizeof text);
        result["status"] = rc;
        result["message"] = std::string(text);
        return result;
    });
}
