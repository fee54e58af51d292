/*
 * Resolves an index text to an adapter handle by its length and fills a caller's output text
 * within a bound, first refusing texts that C strings would cut.
 */
#include "AgtLibDiagIndex.h"

#include <cstring>

#include "AgtLibLookup.h"
#include "FixedText.h"

namespace {

const size_t kIndexBuffer = 32;

}  // namespace

std::string agtDiagIndex(const std::string &indexStr)
{
    // An embedded NUL would make the c_str() lookups see a shorter name. A text of 31 characters
    // passes; 32 leaves no room for the terminator.
    if (indexStr.size() >= kIndexBuffer || memchr(indexStr.data(), '\0', indexStr.size()))
        return std::string();
    return indexStr;
}

qvtl_t *agtDiagPortHandle(const std::string &indexStr, bool ethFallback)
{
    const std::string index = agtDiagIndex(indexStr);
    if (index.size() != 17)
        return get_qvtl_handler_by_pwwn(index.c_str());
    qvtl_t *h = get_fc_qvtl_handler_by_mac(index.c_str());
    if (h == nullptr && ethFallback)
        h = get_eth_qvtl_handler_by_mac(index.c_str());
    return h;
}

void agtDiagSetText(hbaFcDiagInfo_t *info, const std::string &text, size_t bound)
{
    if (info == nullptr)
        return;
    if (bound > sizeof info->output)
        bound = sizeof info->output;
    agtCopyBounded(info->output, bound, text.data(), text.size());
}
