// File and directory layer of the server. Every descriptor is opened close-on-exec.
#pragma once

#include "server_types.h"

#include <ctime>
#include <dirent.h>
#include <sys/stat.h>

typedef int TFile;

struct TDirEntry {
    char name[256];
    uint32 attrib;  // bit 0: directory
    uint64 size;
    time_t time;  // modification time, seconds since the epoch
};

struct TDirScan {
    char path[256];
    DIR *handle;
};

const uint32 FILE_ATTRIB_DIRECTORY = 1;

// Opens name with the given flags; FALSE with errno set on failure.
boolean FileOpen(TFile *file, const char *name, int flags);
// Opens name with flags plus O_CREAT, permission 0600.
boolean FileOpenCreate(TFile *file, const char *name, int flags);
// One write; TRUE only if the whole length was written.
boolean FileWrite(TFile *file, const void *data, uint32 length);
// One read; the byte count or -1.
int32 FileRead(TFile *file, void *buffer, uint32 length);
boolean FileSeek(TFile *file, uint64 offset, int whence);
uint64 FileSize(TFile *file);
boolean FileClose(TFile *file);
boolean FileStat(const char *name, struct stat *status);
// Opens the directory and reads its first entry. FALSE if it cannot be opened or is empty.
boolean FileFindFirst(TDirScan *scan, const char *path, TDirEntry *entry);
// Reads the next entry with its directory bit, size and date; FALSE at the end.
boolean FileFindNext(TDirScan *scan, TDirEntry *entry);
void FileFindClose(TDirScan *scan);
// Fills entry for the name in the open directory dirfd: the name, and from its status (links
// followed) the directory bit, size and date. An entry whose status cannot be read (a dangling
// link, an entry removed meanwhile) is listed as an empty file of 1970.
void FileEntryFill(TDirEntry *entry, int dirfd, const char *name);
