// Whole answers of the daemon's URL handlers: a body already in memory sent
// streamed (chunked) or with its length announced.
#ifndef AGENT_SRC_HTTP_AGENTHTTPANSWER_H
#define AGENT_SRC_HTTP_AGENTHTTPANSWER_H

#include <string>

#include "server.h"

// Answers r with status and body as a streamed (chunked) body of contentType,
// with the field "Cache-Control: <cacheControl>" when cacheControl is given.
// Returns false when the connection failed while writing.
bool answerChunked(TSession *r, uint16 status, const char *contentType, const std::string &body,
                   const char *cacheControl = nullptr);

// Answers r with status and text as a body of announced length (the body is
// left out for HEAD). Returns false when the connection failed while writing.
bool answerWithLength(TSession *r, uint16 status, const std::string &text);

#endif
