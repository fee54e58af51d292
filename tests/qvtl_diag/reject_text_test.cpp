// Texts of the reject codes of fabric diagnostics replies.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "qvtl_fcdiag.h"

namespace {

TEST(RejectText, KnownAndUnknownCodes)
{
    // The codes sit at the edges of what has a text: 10 is named and 11 is not, 239 is unknown and
    // 240 vendor specific. The fallback differs by function: decimal for link service rejects,
    // hexadecimal for trace route, and no number for CT rejects. 255 has a text as a CT reason but
    // not as a link service reason.
    struct {
        void (*fn)(uint8_t, char *);
        uint8_t code;
        const char *text;
    } cases[] = {
        {qvtl_ls_rjt_reason, 1, "Invalid ELS command code"},
        {qvtl_ls_rjt_reason, 11, "Command not supported"},
        {qvtl_ls_rjt_reason, 2, "Unknown reason code (2)"},
        {qvtl_ls_rjt_reason, 255, "Unknown reason code (255)"},
        {qvtl_ls_rjt_reason_expl, 0, "No additional Info"},
        {qvtl_ls_rjt_reason_expl, 19, "Associator header requrired"},
        {qvtl_ls_rjt_reason_expl, 45, "Invalid payload length"},
        {qvtl_ls_rjt_reason_expl, 46, "Unknown reason expl (46)"},
        {qvtl_ftrc_strc_rjt_reason_expl, 0, "Command Completed Successfully"},
        {qvtl_ftrc_strc_rjt_reason_expl, 10, "Fabric Build in progress"},
        {qvtl_ftrc_strc_rjt_reason_expl, 11, "Unknown Reason Code : 0xb"},
        {qvtl_ftrc_strc_rjt_reason_expl, 239, "Unknown Reason Code : 0xef"},
        {qvtl_ftrc_strc_rjt_reason_expl, 240, "Vendor Specific Error : 0xf0"},
        {qvtl_ftrc_strc_rjt_reason_expl, 255, "Vendor Specific Error : 0xff"},
        {qvtl_fcct_rjt_reason, 4, "Invalid CT_IU Size"},
        {qvtl_fcct_rjt_reason, 255, "Vendor Specific"},
        {qvtl_fcct_rjt_reason, 6, "Unknown Reason Code"},
        {qvtl_fcct_rjt_reason, 0, "Unknown Reason Code"},
        {qvtl_fcct_rjt_reason_expl, 0, "No additional explanation"},
        {qvtl_fcct_rjt_reason_expl, 22, "No device attached"},
        {qvtl_fcct_rjt_reason_expl, 23, "Unknown Explanation"},
    };
    for (auto &c : cases) {
        char buf[QVTL_FCDIAG_TEXT_SIZE];
        // Filled with a letter and no terminator, so a function that wrote nothing or left its
        // text open could not match.
        memset(buf, 'x', sizeof buf);
        c.fn(c.code, buf);
        EXPECT_STREQ(buf, c.text) << (int)c.code;
        c.fn(c.code, nullptr);  // writes nothing
    }
}

// Every text of every code fits the 64-byte buffer, terminated, and
// nothing is written past it.
TEST(RejectText, BoundedByTheBuffer)
{
    void (*fns[])(uint8_t, char *) = {qvtl_ls_rjt_reason, qvtl_ls_rjt_reason_expl,
                                      qvtl_ftrc_strc_rjt_reason_expl, qvtl_fcct_rjt_reason,
                                      qvtl_fcct_rjt_reason_expl};
    // The loop counter is wider than the code it passes: a uint8_t would wrap from 255 to 0 and
    // the loop would not end.
    for (auto fn : fns)
        for (unsigned code = 0; code < 256; code++) {
            // Eight guard bytes follow the 64 the functions may use; they must still hold '#'
            // after the call.
            char buf[QVTL_FCDIAG_TEXT_SIZE + 8];
            memset(buf, '#', sizeof buf);
            fn((uint8_t)code, buf);
            // strnlen returns 64 when no terminator lies within the buffer, so being less than 64
            // proves both the fit and the termination.
            EXPECT_LT(strnlen(buf, QVTL_FCDIAG_TEXT_SIZE), (size_t)QVTL_FCDIAG_TEXT_SIZE);
            EXPECT_GT(strlen(buf), 0u) << code;
            EXPECT_EQ(std::string(buf + QVTL_FCDIAG_TEXT_SIZE, 8), std::string(8, '#'));
        }
}

}  // namespace
