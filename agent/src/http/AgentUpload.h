// Uploaded files (boot-code images, driver packages): the rule for their
// names and the streaming of a request body into the private directory.
#ifndef AGENT_SRC_HTTP_AGENTUPLOAD_H
#define AGENT_SRC_HTTP_AGENTUPLOAD_H

#include <string>

#include "server.h"

// Name prefix of an upload's temporary file in the private directory (an
// upload name never begins with ".", so it cannot clash).
extern const char kUploadTempPrefix[];

// True for an upload file name: 1-255 bytes, not beginning with ".", without
// "/" and without control characters (NUL included). Blanks, brackets and
// other punctuation are allowed: the name only ever becomes one path
// component inside the private directory.
bool isValidUploadName(const std::string &name);

// Receives the length bytes of the body of r into a new file at target:
// streamed through a private temporary file beside it that only becomes
// target once the whole body arrived. Returns 0, or the HTTP status of the
// failure (400 for a short or slow body, 500 for a local failure); then
// nothing is left behind and the connection is marked to close.
uint16 receiveUpload(TSession *r, const std::string &target, uint64 length);

#endif
