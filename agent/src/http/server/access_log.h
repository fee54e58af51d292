// The access log: one line per request, appended, and bounded the way the
// agent's own log is (log4j's rolling file): when a line would take the file
// past its size, the file becomes "NAME.1", the older ones move one up
// ("NAME.1" to "NAME.2" and so on) and the oldest beyond the count is dropped,
// so the files hold at most size × count bytes (a single line longer than
// the size gets a file of its own).
//
// One writer at a time, under the log's lock: each line goes whole into one
// file, and no line is lost or split by a rotation.
#pragma once

#include "file.h"
#include "server_types.h"

#include <pthread.h>

// Bytes a file of the access log holds at most, unless the configuration says otherwise.
const uint64 ACCESS_LOG_DEFAULT_FILE_SIZE = 20 * 1024 * 1024;
// Files of the access log kept (the one written included), unless the configuration says
// otherwise.
const uint32 ACCESS_LOG_DEFAULT_FILES = 5;
// Files kept at most, whatever the configuration says.
const uint32 ACCESS_LOG_MAX_FILES = 1000;

struct TAccessLog {
    pthread_mutex_t lock;  // guards every field below once the log is shared
    TFile file;            // the file written, -1 for none
    char *path;            // its name (owned), null for none
    uint64 filesize;       // bytes a file holds at most (at least 1)
    uint32 files;          // files kept, 1 to ACCESS_LOG_MAX_FILES
    uint64 size;           // bytes in the file written
};

// A closed log with the default limits.
void AccessLogInit(TAccessLog *log);
// Opens path (from the working directory of now) for appending, 0600 when created, in place of
// the file written so far; the bytes it holds already count towards its size. FALSE, the log
// then closed, when it cannot be opened.
boolean AccessLogOpen(TAccessLog *log, const char *path);
// Appends length bytes (one or more whole lines) as one piece, rotating first when they would
// take the file past its size. Nothing when the log is closed.
void AccessLogWrite(TAccessLog *log, const char *data, uint64 length);
// Closes the file; the limits stay.
void AccessLogClose(TAccessLog *log);
// TRUE while a file is open: a line written now would go out.
boolean AccessLogIsOpen(TAccessLog *log);
