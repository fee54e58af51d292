// Bandwidth texts: a percentage, gigabits or megabits per second, turned
// into the library's unit of 100 Mbit/s.
#include <cstring>

#include "qvtl_pcifn.h"

namespace {

const uint64_t kMaxMbps = 10000;  // 100 units: 10 Gbit/s

bool is_digit(char ch)
{
    return ch >= '0' && ch <= '9';
}

}  // namespace

qvt_status_t qvtl_convert_bw(qvtl_t *, const char *text, uint32_t *bw_ret)
{
    if (!text || !bw_ret)
        return QVT_STATUS_FAILED;
    size_t len = strlen(text);
    bool percent = false;
    uint64_t mult = 1;  // Mbit/s per unit of the text
    if (len > 0) {
        switch (text[len - 1]) {
        case '%':
            percent = true;
            len--;
            break;
        case 'G':
            mult = 1000;
            len--;
            break;
        case 'M':
            len--;
            break;
        default:
            break;
        }
    }
    if (len == 0)
        return QVT_STATUS_INVALID_BW;

    // The integer part, bounded as it is read: anything past the largest
    // bandwidth cannot become valid again.
    uint64_t value = 0;
    size_t i = 0;
    for (; i < len && is_digit(text[i]); i++) {
        value = value * 10 + (uint64_t)(text[i] - '0');
        if (value > kMaxMbps)
            return QVT_STATUS_INVALID_BW;
    }
    value *= mult;
    if (i < len) {
        // A fraction: not in a percentage, not last, at most mult / 10
        // digits; digits below one Mbit/s are truncated.
        if (percent || text[i] != '.' || i + 1 == len || len - i - 1 > mult / 10)
            return QVT_STATUS_INVALID_BW;
        uint64_t scale = mult;
        for (i++; i < len; i++) {
            if (!is_digit(text[i]))
                return QVT_STATUS_INVALID_BW;
            scale /= 10;
            value += (uint64_t)(text[i] - '0') * scale;
        }
    }
    if (!percent) {
        if (value % 100 != 0)
            return QVT_STATUS_INVALID_BW;
        value /= 100;
    }
    if (value > 100)
        return QVT_STATUS_INVALID_BW;
    *bw_ret = (uint32_t)value;
    return QVT_STATUS_OK;
}
