// Feeds arbitrary text to every parser and validator of the console's text
// forms; the sanitizers catch any read past the text or overflow.
#include "AgtLibCommon.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string text(reinterpret_cast<const char *>(data), size);
    const char *cstr = text.c_str();

    validateWWN(text);
    validateMAC(text);
    validateHexString(text, 0);
    if (validatePciFn(text) && getPciFn(text) == -1 && text.compare(text.size() - 2, 2, "-1") != 0)
        __builtin_trap();  // a valid text must give its function number

    uint8_t bytes[8];
    get_raw_wwn_from_str(cstr, bytes);
    get_64bit_from_hexString(cstr, bytes);
    uint64_t lun;
    convertStringToLun(cstr, static_cast<uint32_t>(size), &lun);

    char buf[24];
    convertLunToString(lun, buf, sizeof buf);
    wwn_to_str(bytes, buf, sizeof buf);
    return 0;
}
