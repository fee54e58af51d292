// Blank-separated token readers of the request parser.
#pragma once

// Moves the cursor over blanks and tabs.
void NextToken(char **cursor);
// Returns the token at the cursor (ended by blank, tab, CR, LF or the end of the text) and
// terminates it in place, moving the cursor past its separator. Null (cursor unchanged) when
// the token is empty.
char *GetToken(char **cursor);
