// The default handler: static files, byte ranges, If-Modified-Since, default documents,
// directory redirects and generated directory listings, all inside the document directory.
#pragma once

#include "date.h"
#include "server_types.h"
#include "session.h"

// Serves the request from the server's document directory. TRUE when it answered or set a
// status; FALSE for a path that is neither a directory nor a regular file (the loop answers 404).
boolean ServerDefaultHandlerFunc(TSession *r);
// Answers every method but GET and HEAD as the default handler does: OPTIONS with the
// allowed methods, anything else 405. TRUE when it answered; FALSE for GET and HEAD.
boolean ServerAnswerOtherMethods(TSession *r);
// Sends one file (date: its modification time, UTC). Always TRUE.
boolean ServerFileHandler(TSession *r, const char *filename, TDate *date);
// Sends the listing of one directory (date: its modification time, UTC). Always TRUE.
boolean ServerDirectoryHandler(TSession *r, const char *path, TDate *date);
// Listing orders for qsort over TDirEntry pointers: directories first, then by name / by date.
int cmpfilenames(const void *a, const void *b);
int cmpfiledates(const void *a, const void *b);

// Listing of an open directory; takes over the descriptor. Always TRUE.
boolean ServerDirectoryHandlerFd(TSession *r, int fd, TDate *date);

// Opens a path relative to the document directory; its "." and ".." segments are resolved as
// text and may not climb above the directory (EACCES). Symbolic links are followed, wherever
// they lead. The descriptor is close-on-exec; -1 with errno set on failure.
int ServerOpenInRoot(TServer *srv, const char *relative, int flags);
