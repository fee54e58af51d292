/*
 * Wraps the POSIX descriptor and directory calls and reduces their results to a boolean, a count
 * or a filled entry. A directory scan keeps its open handle in TDirScan: FileFindFirst opens it,
 * FileFindNext reads on from it and FileFindClose releases it. An empty directory also makes
 * FileFindFirst return FALSE but leaves the handle open, so FileFindClose is due then too.
 */
#include "file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

boolean FileOpen(TFile *file, const char *name, int flags)
{
    int fd;
    do {
        fd = open(name, flags | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    *file = fd;
    return fd >= 0;
}

boolean FileOpenCreate(TFile *file, const char *name, int flags)
{
    int fd = open(name, flags | O_CREAT | O_CLOEXEC, 0600);
    *file = fd;
    return fd >= 0;
}

boolean FileWrite(TFile *file, const void *data, uint32 length)
{
    // A short write gives FALSE although its first bytes are already in the file and the offset
    // has moved.
    ssize_t written = write(*file, data, length);
    return written >= 0 && uint32(written) == length;
}

int32 FileRead(TFile *file, void *buffer, uint32 length)
{
    ssize_t got;
    do {
        got = read(*file, buffer, length);
    } while (got < 0 && errno == EINTR);
    return got < 0 ? -1 : int32(got);
}

boolean FileSeek(TFile *file, uint64 offset, int whence)
{
    return lseek(*file, off_t(offset), whence) != off_t(-1);
}

uint64 FileSize(TFile *file)
{
    struct stat status;
    // 0 stands for an empty file and for a failed fstat alike.
    return fstat(*file, &status) == 0 ? uint64(status.st_size) : 0;
}

boolean FileClose(TFile *file)
{
    // The descriptor is forgotten even when close reports an error: Linux has released the number
    // by then, and a second close could hit another thread's file.
    int rc = close(*file);
    *file = -1;
    return rc == 0;
}

boolean FileStat(const char *name, struct stat *status)
{
    return stat(name, status) == 0;
}

boolean FileFindFirst(TDirScan *scan, const char *path, TDirEntry *entry)
{
    snprintf(scan->path, sizeof(scan->path), "%s", path);
    scan->handle = opendir(scan->path);  // glibc opens directories close-on-exec
    if (!scan->handle)
        return FALSE;
    return FileFindNext(scan, entry);
}

boolean FileFindNext(TDirScan *scan, TDirEntry *entry)
{
    // The entries "." and ".." come through like the others.
    struct dirent *de = readdir(scan->handle);
    if (!de)
        return FALSE;
    FileEntryFill(entry, dirfd(scan->handle), de->d_name);
    return TRUE;
}

void FileFindClose(TDirScan *scan)
{
    // The handle is null after a failed opendir or an earlier close.
    if (scan->handle)
        closedir(scan->handle);
    scan->handle = nullptr;
}

void FileEntryFill(TDirEntry *entry, int dirfd, const char *name)
{
    snprintf(entry->name, sizeof(entry->name), "%s", name);
    struct stat status;
    // Status relative to the open directory: no path to rebuild and nothing to cut.
    if (fstatat(dirfd, name, &status, 0) == 0) {
        entry->attrib = S_ISDIR(status.st_mode) ? FILE_ATTRIB_DIRECTORY : 0;
        entry->size = uint64(status.st_size);
        entry->time = status.st_mtime;
    } else {
        entry->attrib = 0;
        entry->size = 0;
        entry->time = 0;
    }
}
