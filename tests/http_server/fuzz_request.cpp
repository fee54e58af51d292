// Feeds raw bytes through the request loop of one connection (request reading and parsing,
// header folding, pipelining, bodies, ranges, dates, the default handler's refusals and the
// response writer) over an in-memory transport, and through the query, range and date
// decoders directly.
#include "memory_transport.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

namespace {

// A body-reading handler, so that body limits and query splitting of bodies are reached.
boolean formHandler(TSession *r)
{
    if (r->method != m_post)
        return FALSE;
    if (!RequestQueryRead(r))
        return TRUE;
    TTable fields;
    TableInit(&fields);
    RequestQuerySplit(r->query, &fields);
    TableFree(&fields);
    ResponseStatus(r, 200);
    ResponseChunked(r);
    ResponseWrite(r);
    HTTPWriteString(r, "ok");
    return TRUE;
}

TServer *fuzzServer()
{
    static TServer *srv = [] {
        TServer *s = new TServer();
        ServerCreate(s, "HTTPServer", 80, "/nonexistent-document-root", nullptr, nullptr);
        ServerAddHandler(s, formHandler);
        return s;
    }();
    return srv;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const char *bytes = reinterpret_cast<const char *>(data);
    RunMemoryConnection(fuzzServer(), bytes, size, 0);
    RunMemoryConnection(fuzzServer(), bytes, size, 7);  // the same bytes arriving in small pieces

    std::string text(reinterpret_cast<const char *>(data), size);
    std::string copy = text.c_str();
    TTable fields;
    TableInit(&fields);
    RequestQuerySplit(&copy[0], &fields);
    TableFree(&fields);

    uint64 first, last;
    const uint64 sizes[] = {0, 1, 300, UINT64_MAX};
    for (uint64 fileSize : sizes) {
        copy = text.c_str();
        RangeDecode(&copy[0], fileSize, &first, &last);
    }

    TDate date;
    if (DateDecode(text.c_str(), &date)) {
        char out[DATE_TEXT_SIZE];
        DateToString(&date, out);
        DateToLogString(&date, out);
    }
    return 0;
}
