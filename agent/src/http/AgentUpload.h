// Uploaded files (boot-code images, driver packages): the rule for their
// names and the streaming of a request body into the private directory.
#ifndef AGENT_SRC_HTTP_AGENTUPLOAD_H
#define AGENT_SRC_HTTP_AGENTUPLOAD_H

#include <sys/types.h>

#include <string>

#include "AgentUploadSpace.h"
#include "server.h"

// True for an upload file name: 1-255 bytes, not beginning with ".", without
// "/" and without control characters (NUL included). Blanks, brackets and
// other punctuation are allowed: the name only ever becomes one path
// component inside the private directory.
bool isValidUploadName(const std::string &name);

// Which file an upload stored: another upload of the same name may replace
// it while it is in use.
struct StoredUpload {
    dev_t device = 0;
    ino_t inode = 0;
};

// Receives the length bytes of the body of r into a new file called name
// in the private directory: streamed through a private temporary file beside
// it that only takes the name once the whole body arrived, with the room
// that room holds for it (which then counts the file instead). Returns 0 and
// fills *stored, or the HTTP status of the failure (400 for a short or slow
// body, 500 for a local failure); then nothing is left behind and the
// connection is marked to close.
uint16 receiveUpload(TSession *r, const std::string &name, uint64 length, UploadSpaceClaim *room,
                     StoredUpload *stored);

// Removes the upload called name when it is still the file stored (one that
// a later upload of the same name put there stays for that upload), and
// gives its room back.
void removeStoredUpload(const std::string &name, const StoredUpload &stored);

#endif
