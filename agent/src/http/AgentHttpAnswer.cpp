#include "AgentHttpAnswer.h"

#include "session.h"

bool answerChunked(TSession *r, uint16 status, const char *contentType, const std::string &body,
                   const char *cacheControl)
{
    ResponseChunked(r);
    ResponseContentType(r, contentType);
    if (cacheControl != nullptr)
        ResponseAddField(r, "Cache-Control", cacheControl);
    ResponseStatus(r, status);
    if (!ResponseWrite(r))
        return false;
    // An empty chunk would end the body early; nothing is written for it.
    if (!body.empty() && !HTTPWrite(r, body.data(), static_cast<uint32>(body.size())))
        return false;
    return HTTPWriteEnd(r) == TRUE;
}

bool answerWithLength(TSession *r, uint16 status, const std::string &text)
{
    ResponseStatus(r, status);
    ResponseContentLength(r, text.size());
    return ResponseWriteWithBody(r, text.data(), static_cast<uint32>(text.size())) == TRUE;
}
