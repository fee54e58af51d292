/*
 * Sends a body already in memory through the session's response calls and reports their TRUE as
 * true.
 */
#include "AgentHttpAnswer.h"

#include "session.h"

bool answerChunked(TSession *r, uint16 status, const char *contentType, const std::string &body,
                   const char *cacheControl)
{
    return ResponseSendChunked(r, status, contentType, cacheControl, body.data(),
                               static_cast<uint32>(body.size())) == TRUE;
}

bool answerWithLength(TSession *r, uint16 status, const std::string &text)
{
    // Status and length are set before the body is written, because HTTP headers precede it.
    ResponseStatus(r, status);
    ResponseContentLength(r, text.size());
    return ResponseWriteWithBody(r, text.data(), static_cast<uint32>(text.size())) == TRUE;
}
