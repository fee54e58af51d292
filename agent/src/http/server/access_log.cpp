#include "access_log.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

// The name of the older file number n ("NAME.n").
std::string olderName(const char *path, uint32 n)
{
    return std::string(path) + "." + std::to_string(n);
}

// Moves the file written to "NAME.1" (the older ones one up, the oldest beyond the count
// dropped) and goes on in a fresh file. The fresh file is opened first: when it cannot be had
// (no descriptor left, say), nothing moves and the log goes on in the same file, to try again
// with the next line. Under the lock.
void rotate(TAccessLog *log)
{
    const std::string fresh = std::string(log->path) + ".new";
    TFile next;
    if (!FileOpenCreate(&next, fresh.c_str(), O_WRONLY | O_APPEND | O_TRUNC))
        return;
    for (uint32 n = log->files - 1; n >= 2; n--)
        rename(olderName(log->path, n - 1).c_str(), olderName(log->path, n).c_str());
    if (log->files >= 2)
        rename(log->path, olderName(log->path, 1).c_str());
    if (rename(fresh.c_str(), log->path) != 0) {
        FileClose(&next);
        unlink(fresh.c_str());
        return;
    }
    FileClose(&log->file);
    log->file = next;
    log->size = 0;
}

// path from the working directory of now (owned), so that a rotation finds the files wherever
// the process has moved since; null when out of memory or without a working directory.
char *absolute(const char *path)
{
    if (path[0] == '/')
        return strdup(path);
    char *here = getcwd(nullptr, 0);
    if (!here)
        return nullptr;
    std::string full = std::string(here) + "/" + path;
    free(here);
    return strdup(full.c_str());
}

// Writes all of data, going on after a partial write; FALSE when the file refuses more.
boolean writeWhole(TFile file, const char *data, uint64 length, uint64 *written)
{
    *written = 0;
    while (*written < length) {
        ssize_t n = write(file, data + *written, length - *written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return FALSE;
        *written += uint64(n);
    }
    return TRUE;
}

}  // namespace

void AccessLogInit(TAccessLog *log)
{
    pthread_mutex_init(&log->lock, nullptr);
    log->file = -1;
    log->path = nullptr;
    log->filesize = ACCESS_LOG_DEFAULT_FILE_SIZE;
    log->files = ACCESS_LOG_DEFAULT_FILES;
    log->size = 0;
}

boolean AccessLogOpen(TAccessLog *log, const char *path)
{
    AccessLogClose(log);
    pthread_mutex_lock(&log->lock);
    log->path = absolute(path);
    if (!log->path || !FileOpenCreate(&log->file, path, O_WRONLY | O_APPEND)) {
        free(log->path);
        log->path = nullptr;
        log->file = -1;
    } else {
        log->size = FileSize(&log->file);
    }
    boolean opened = log->file >= 0;
    pthread_mutex_unlock(&log->lock);
    return opened;
}

void AccessLogWrite(TAccessLog *log, const char *data, uint64 length)
{
    pthread_mutex_lock(&log->lock);
    if (log->file >= 0) {
        if (log->size > 0 && log->size + length > log->filesize)
            rotate(log);
        uint64 written;
        writeWhole(log->file, data, length, &written);
        log->size += written;
    }
    pthread_mutex_unlock(&log->lock);
}

void AccessLogClose(TAccessLog *log)
{
    pthread_mutex_lock(&log->lock);
    if (log->file >= 0)
        FileClose(&log->file);
    free(log->path);
    log->path = nullptr;
    log->size = 0;
    pthread_mutex_unlock(&log->lock);
}

boolean AccessLogIsOpen(TAccessLog *log)
{
    pthread_mutex_lock(&log->lock);
    boolean open = log->file >= 0;
    pthread_mutex_unlock(&log->lock);
    return open;
}
