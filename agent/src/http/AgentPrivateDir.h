// The daemon's private directory "private" (mode 0700, beside the document
// root, never served as static files): uploaded files and the support-data
// archive live there.
#ifndef AGENT_SRC_HTTP_AGENTPRIVATEDIR_H
#define AGENT_SRC_HTTP_AGENTPRIVATEDIR_H

#include <string>

// The support-data archive's name in the private directory.
extern const char kSupportArchiveName[];

// Makes "private" under the working directory (or tightens an existing one
// to 0700), removes whatever an earlier run left in it, remembers its
// absolute path and takes the uploads' tally of it (AgentUploadSpace.h). Returns false, after a message on
// standard output, when it cannot, or when it would lie inside documentRoot
// (where static files would serve it without authentication); uploads and
// the support-data download then fail with an error answer.
bool agentPreparePrivateDir(const char *documentRoot);

// Absolute path of the private directory, or "" when it is not usable.
const std::string &agentPrivateDir();

#endif
