// The FC driver's bsg command numbers of the library's command codes.
#include "qvtl_bsg_map.h"

#include "qvt_ids.h"

// Pure data, laid out as tables by hand.
// clang-format off

const qvtl_bsg_cmd_map_entry qvtl_bsg_cmd_map[] = {
    {0xC0084303, 1},   {0xC0084304, 2},   {0xC6604306, 3},   {0xC2104307, 4},   {0xC0504308, 5},
    {0xC018430C, 6},   {0xC0084309, 7},   {0xC008430D, 8},   {0xC048430A, 9},   {0xC048430B, 10},
    {0xC0084310, 11},  {0xC048B001, 12},  {0xC010B002, 13},  {0xC0084334, 14},  {0xC0084335, 15},
    {0xC1804336, 16},  {0xC0184337, 17},  {0xC008433A, 18},  {0xC010433B, 19},  {0xC010433C, 20},
    {0xC010433D, 21},  {0xC008433F, 22},  {0xC010433E, 23},  {0xC0084345, 24},  {0xC0084346, 25},
    {0xC00C4347, 26},  {0xC170B101, 27},  {0xC020B105, 28},  {0xC108B103, 29},  {0xC010B104, 30},
    {0xC120B102, 31},  {0xC168B205, 32},  {0xC028B206, 33},  {0xC120B203, 34},  {0xC018B204, 35},
    {0xC020B207, 36},  {0xC178B305, 37},  {0xC158B306, 38},  {0xC010B307, 39},  {0xC018BE01, 40},
    {0xC008B701, 41},  {0xC008B702, 42},  {0xC00CB703, 43},  {0xC008B801, 44},  {0xC118B803, 45},
    {0xC008B804, 46},  {0xC028B805, 47},  {0xC028BB01, 48},  {0xC128BB02, 49},  {0xC018BB03, 50},
    {0xC048BB04, 51},  {0xC238430E, 52},  {0xC008C103, 53},  {0xC008C104, 54},  {0xC018435E, 55},
    {0xC018435F, 56},  {0xC0184363, 57},  {0xC010430F, 58},  {0xC0104344, 59},  {0xC0084357, 60},
    {0xC0084358, 61},  {0xC018C303, 62},  {0xC018434B, 63},  {0xC018434C, 64},  {0xC008434A, 65},
    {0xC00C434E, 66},  {0xC00C434F, 67},  {0xC4104352, 68},  {0xC0184353, 69},  {0xC0184354, 70},
    {0xC0184355, 71},  {0xC0184314, 72},  {0xC0384316, 73},  {0xC0304317, 74},  {0xC0204318, 75},
    {0xC0184319, 76},  {0xC100431B, 77},  {0xC018431C, 78},  {0xC014431D, 79},  {0xC008431F, 80},
    {0xC024435C, 81},  {0xC028435D, 82},  {0xC018435A, 83},  {0xC018435B, 84},  {0xC02C4369, 85},
    {0xC020432B, 86},  {0xC020432A, 87},  {0xC0084329, 88},  {0xC008432C, 89},  {0xC008432E, 90},
    {0xC008432F, 91},  {0xC010432D, 92},  {0xC170C101, 96},  {0xC008C102, 97},  {0xC098B901, 98},
    {0xC098B902, 99},  {0xC090B903, 100}, {0xC0104350, 101}, {0xC0104351, 102}, {0xC008C201, 103},
    {0xC008C202, 104}, {0xC048C203, 105}, {0xC008B601, 106}, {0xC008B602, 107}, {0xC018B603, 108},
    {0xC050B604, 109}, {0xC050B605, 110}, {0xC008B606, 111}, {0xC038B408, 112}, {0xC008B409, 113},
    {0xC008B807, 114}, {0xC008B808, 115}, {0xC008B80B, 116},
    {QVT_FCPIM_LUNMASK_QUERY_CMD_CODE, QVT_FCPIM_LUNMASK_QUERY_DRV_NUM},
    {0xC020B809, 118}, {0xC020B80A, 119}, {0xC0104320, 120}, {0xC0084321, 121}, {0xC00CB607, 122},
    {0xC010B80C, 123}, {0xC010B80D, 124}, {0xC050436E, 125}, {0xC050436F, 126}, {0xD0144370, 127},
    {0xD0144371, 128}, {0xC00C4372, 129}, {0xC0804322, 130}, {0xC0104323, 131},
};
// The header declares the array without a size, so other sources cannot apply sizeof to it and
// need this count.
const size_t qvtl_bsg_cmd_map_len = sizeof qvtl_bsg_cmd_map / sizeof qvtl_bsg_cmd_map[0];
// Stops the build when a row is added or lost by accident, so the number has to change together
// with the table. It does not notice a duplicated code or a wrong number.
static_assert(sizeof qvtl_bsg_cmd_map / sizeof qvtl_bsg_cmd_map[0] == 128, "128 ordinary codes");

// These codes have no driver number. A code listed here is never looked up in the table above,
// because the mapping function tests this list first.
const uint32_t qvtl_bsg_special_codes[] = {
    0xC050BA01, // SCSI command (SCSI generic)
    0xC060BA02, // ELS/CT pass-through
    0xC0204311, // register read (debugfs)
    0xC0184313, // register write (debugfs)
    0xC0204325, // driver trace (debugfs)
    0xC0204327, // firmware trace (debugfs)
    0xC0204328, // saved firmware trace (debugfs)
    0xC140B301, // NPIV virtual port create (sysfs)
    0xC018B302, // NPIV virtual port delete (sysfs)
};
// Computed from the array, so a code added above is picked up by the scan without another change.
const size_t qvtl_bsg_special_codes_len = sizeof qvtl_bsg_special_codes / sizeof qvtl_bsg_special_codes[0];

// Compares the full 32-bit code in a linear scan, which is enough for so short a list.
bool qvtl_bsg_is_special(uint32_t code)
{
    for (size_t i = 0; i < qvtl_bsg_special_codes_len; i++)
        if (qvtl_bsg_special_codes[i] == code)
            return true;
    return false;
}

// Translates in place, so it must run once per code: a second call would look up the driver number
// as if it were a library code. The pointer is read at once and must not be null.
int qvtl_map_opensrc_iocmd_codes(uint32_t *code)
{
    // The result is 0 here as well as for a mapped code. A caller that has to tell the two apart
    // must ask qvtl_bsg_is_special, and do so before the code is replaced.
    if (qvtl_bsg_is_special(*code))
        return 0;
    // The number comes from the row and not from its position, since the numbering has gaps:
    // 0xC0084303 becomes 1, but 0xC170C101, the row right after number 92, becomes 96. Rows can
    // therefore be reordered freely as long as each code appears once.
    for (size_t i = 0; i < qvtl_bsg_cmd_map_len; i++) {
        if (qvtl_bsg_cmd_map[i].code == *code) {
            *code = qvtl_bsg_cmd_map[i].number;
            return 0;
        }
    }
    // Note the sense of the result: nonzero means the code was not found, and *code still holds
    // the caller's value.
    return 1;
}
// clang-format on
