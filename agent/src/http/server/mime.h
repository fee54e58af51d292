// Process-wide table of MIME types by file-name extension. Filled during start-up only,
// read by every connection thread afterwards without a lock.
#pragma once

#include "file.h"
#include "server_types.h"

// Empties the table.
void MIMETypeInit();
// Maps the extension (without dot) to the type; a later mapping of the extension wins.
// FALSE (table unchanged) when memory runs out.
boolean MIMETypeAdd(const char *type, const char *extension);
// Type of the extension ignoring case, or null.
const char *MIMETypeFromExt(const char *extension);
// Type by the name's extension, else "application/octet-stream".
const char *MIMETypeFromFileName(const char *name);
// Type by the extension, else "text/plain" or "application/octet-stream" by the first bytes.
const char *MIMETypeGuessFromFile(const char *path);
// MIMETypeGuessFromFile for a file the caller has open; reads without moving its offset.
const char *MIMETypeGuessFromOpenFile(const char *name, TFile file);
