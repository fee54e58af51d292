#ifndef QVTL_FCDIAG_H
#define QVTL_FCDIAG_H

// Fabric diagnostics: the texts of the reject codes that ELS, CT and
// trace-route replies carry.

#include <cstdint>

// Size of the caller's buffer each text function writes into: the message is
// cut to QVTL_FCDIAG_TEXT_SIZE - 1 characters and always terminated.
#define QVTL_FCDIAG_TEXT_SIZE 64

// Each writes the message of `code` into `buf` (at least
// QVTL_FCDIAG_TEXT_SIZE bytes); a null `buf` is left alone.
void qvtl_ls_rjt_reason(uint8_t code, char *buf);              // LS_RJT reason
void qvtl_ls_rjt_reason_expl(uint8_t code, char *buf);         // LS_RJT explanation
void qvtl_ftrc_strc_rjt_reason_expl(uint8_t code, char *buf);  // trace-route reject
void qvtl_fcct_rjt_reason(uint8_t code, char *buf);            // CT reject reason
void qvtl_fcct_rjt_reason_expl(uint8_t code, char *buf);       // CT explanation

#endif  // QVTL_FCDIAG_H
