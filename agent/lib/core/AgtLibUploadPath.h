// The files the agent library takes from the daemon's uploads: a regular
// file (not a symbolic link) directly in private/ of the working directory,
// where the daemon stores them.
#ifndef AGENT_LIB_AGTLIBUPLOADPATH_H
#define AGENT_LIB_AGTLIBUPLOADPATH_H

// The daemon's private directory, relative to the working directory: its
// uploads, and the scratch folders of support data, which its start removes.
extern const char kAgtPrivateDir[];

// True when `path` names such a file. Never throws; false for null.
bool agtIsUploadedFile(const char *path);

#endif
