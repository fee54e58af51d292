// The server configuration file and the MIME types file.
#pragma once

#include "server_types.h"

#include <cstdio>

struct TServer;

// Reads the configuration into the server record. FALSE if the file cannot be opened (the
// record keeps its defaults); TRUE at its end. A bad value prints its message and ends the
// process with exit status 1.
boolean ConfReadServerFile(const char *filename, TServer *srv);
// Reads a MIME types file into the MIME table; FALSE if it cannot be opened.
boolean ConfReadMIMETypes(const char *filename);
// One line without comment and line end (at most size - 1 characters kept, the rest of a
// longer line skipped). FALSE only at the end of the file with nothing read.
boolean ConfReadLine(FILE *file, char *buffer, uint32 size);
// Skips blanks and tabs; TRUE if a character follows.
boolean ConfNextToken(char **cursor);
// As GetToken.
char *ConfGetToken(char **cursor);
// Decimal number at the start of text within [minimum, maximum] (any number when equal).
boolean ConfReadInt(const char *text, int32 *number, int32 minimum, int32 maximum);
// A size as log4j's MaxFileSize writes it: a decimal number of 1 to 2^31 - 1, then KB, MB or GB
// in any case (times 1024, 1024^2 or 1024^3) or nothing (bytes), then only blanks.
boolean ConfReadSize(const char *text, uint64 *bytes);
// "yes" or "no", ignoring case, with nothing after it.
boolean ConfReadBool(const char *text, boolean *flag);
