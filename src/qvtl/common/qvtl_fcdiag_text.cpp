// Texts of the reject codes of fabric diagnostics replies.
#include <stdio.h>

#include <cstddef>

#include "qvtl_fcdiag.h"

namespace {

// Turns a reject code into a message in the caller's buffer. LS_RJT and CT codes are searched for
// in tables of code and text pairs, while a trace-route code is the index into a plain array. A
// code without an entry gets a fallback text, which holds the number for LS_RJT and trace route
// but not for CT. The tables are constant and there is no other state, so calls do not affect each
// other.
struct CodeText {
    uint8_t code;
    const char *text;
};

// The text of `code` in `table`, or null.
template <size_t N>
const char *find(const CodeText (&table)[N], uint8_t code)
{
    // The array size is deduced, so a new row needs no count to be changed. Rows need no order,
    // but with duplicate codes the first one wins.
    for (const CodeText &row : table)
        if (row.code == code)
            return row.text;
    return nullptr;
}

// Writes `text` bounded by the buffer.
void put(char *buf, const char *text)
{
    // The "%s" keeps a percent sign in a text from being read as a format.
    if (buf)
        snprintf(buf, QVTL_FCDIAG_TEXT_SIZE, "%s", text);
}

// Codes between the rows, such as 2, have no text and end in the numbered fallback.
const CodeText kLsRjtReason[] = {
    {1, "Invalid ELS command code"},
    {3, "Logical error"},
    {5, "Logical busy"},
    {7, "Protocol error"},
    {9, "Unable to perform command request"},
    {11, "Command not supported"},
};

const CodeText kLsRjtExpl[] = {
    {0, "No additional Info"},
    {1, "sparams err options"},
    {3, "sparams err initiator ctl"},
    {5, "sparams err recvr ctl"},
    {7, "sparams err rx_sz"},
    {9, "sparams err concurrent seq"},
    {11, "sparams err credit"},
    {13, "Invalid port name"},
    {14, "Invalid node fabric name"},
    {15, "Invalid common srvc params"},
    {17, "Invalid associator header"},
    {19, "Associator header requrired"},
    {21, "Invalid originator S_ID"},
    {23, "Invalid OXID/RXID combination"},
    {25, "Command already in progress"},
    {30, "Login required"},
    {31, "Invalid N_Port ID"},
    {41, "Insufficient resources"},
    {44, "Command not supported"},
    {45, "Invalid payload length"},
};

// The position is the code, so a new text belongs at the end: inserting one would shift the
// meaning of all later codes. Code 3 gives "Maximum hop count reached" and code 10 the last text.
const char *const ftrace_str_errlist[] = {
    "Command Completed Successfully",   "Command not supported in the next Switch",
    "No response from the next Switch", "Maximum hop count reached",
    "Source Port not in Fabric",        "Destination Port not in Fabric",
    "Devices not in Common Zone",       "No Route between Designated ports",
    "No Additional Explanation",        "Fabric Busy",
    "Fabric Build in progress",
};
const size_t kFtraceErrCount = sizeof ftrace_str_errlist / sizeof ftrace_str_errlist[0];

// Of the high codes just 255 is listed; 254, for one, is reported as unknown.
const CodeText kCtReason[] = {
    {1, "Invalid command code"},
    {2, "Invalid version level"},
    {3, "Logical error"},
    {4, "Invalid CT_IU Size"},
    {5, "Logical busy"},
    {7, "Protocol error"},
    {9, "Unable to perform command request"},
    {11, "Command not supported"},
    {13, "Server Not Available"},
    {14, "Session Could not be Established"},
    {255, "Vendor Specific"},
};

const CodeText kCtExpl[] = {
    {0, "No additional explanation"},
    {1, "Port Identifier not registered"},
    {2, "Port Name not registered"},
    {3, "Node Name not registered"},
    {4, "Class of Service not registered"},
    {5, "IP Address (Node) not registered"},
    {6, "Initial Process Associator not registered"},
    {7, "FC-4 TYPEs not registered"},
    {8, "Symbolic Port Name not registered"},
    {9, "Symbolic Node Name not registered"},
    {10, "Port Type not registered"},
    {11, "IP Address (Port) not registered"},
    {12, "Fabric Port Name not registered"},
    {13, "Hard Address not registered"},
    {14, "Obsolete"},
    {15, "FC-4 Features not registered"},
    {16, "Access denied"},
    {17, "Unacceptable Port Identifier"},
    {18, "Data base empty"},
    {19, "No object registered in the specified scope"},
    {20, "Domain ID not present"},
    {21, "Port number not present"},
    {22, "No device attached"},
};

}  // namespace

void qvtl_ls_rjt_reason(uint8_t code, char *buf)
{
    // put checks `buf` for itself, but the fallback formats directly and needs its own test. Code
    // 2 gives "Unknown reason code (2)".
    if (const char *text = find(kLsRjtReason, code))
        put(buf, text);
    else if (buf)
        snprintf(buf, QVTL_FCDIAG_TEXT_SIZE, "Unknown reason code (%d)", code);
}

void qvtl_ls_rjt_reason_expl(uint8_t code, char *buf)
{
    if (const char *text = find(kLsRjtExpl, code))
        put(buf, text);
    else if (buf)
        snprintf(buf, QVTL_FCDIAG_TEXT_SIZE, "Unknown reason expl (%d)", code);
}

void qvtl_ftrc_strc_rjt_reason_expl(uint8_t code, char *buf)
{
    // Codes 0 to 10 come from the array, 11 to 239 are unknown and 240 to 255 are vendor specific;
    // 240 prints as 0xf0. The null test sits between so that both formatting branches have a
    // buffer.
    if (code < kFtraceErrCount)
        put(buf, ftrace_str_errlist[code]);
    else if (!buf)
        return;
    else if (code < 240)
        snprintf(buf, QVTL_FCDIAG_TEXT_SIZE, "Unknown Reason Code : 0x%x", code);
    else
        snprintf(buf, QVTL_FCDIAG_TEXT_SIZE, "Vendor Specific Error : 0x%x", code);
}

void qvtl_fcct_rjt_reason(uint8_t code, char *buf)
{
    // Code 6 is not in the table, so find returns null and the fixed text is used.
    const char *text = find(kCtReason, code);
    put(buf, text ? text : "Unknown Reason Code");
}

void qvtl_fcct_rjt_reason_expl(uint8_t code, char *buf)
{
    // The table runs from 0 to 22 without gaps, so the fallback starts at 23.
    const char *text = find(kCtExpl, code);
    put(buf, text ? text : "Unknown Explanation");
}
