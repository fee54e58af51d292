// Token and number readers of the request parser.
#pragma once

#include "server_types.h"

// Moves the cursor over blanks and tabs.
void NextToken(char **cursor);
// Returns the token at the cursor (ended by blank, tab, CR, LF or the end of the text) and
// terminates it in place, moving the cursor past its separator. Null (cursor unchanged) when
// the token is empty.
char *GetToken(char **cursor);

// Reads the decimal digits at the cursor and moves it past them. FALSE (cursor unchanged) when
// there is no digit or the number does not fit 64 bits. The one reader of the numbers of a
// request: lengths, ranges, ports and versions.
boolean ScanDecimal(const char **cursor, uint64 *value);
// The whole text as one decimal number: digits only, at least one, within 64 bits.
boolean ParseDecimal(const char *text, uint64 *value);
