// Feeds raw bytes through the request loop of one connection (request reading and parsing,
// header folding, pipelining, bodies, ranges, dates, the default handler's refusals and the
// response writer) over an in-memory transport, and through the query, range and date
// decoders directly. The decoders keep their promises: a query gives at most one field per
// "&"-separated part, each with a name; a valid range lies within the file and reads back the
// same from its own "first-last" text; a decoded date prints as an RFC 1123 date that decodes
// to the same moment, and as a log date within its buffer.
#include "memory_transport.h"

#include "../common/FuzzPromise.h"

#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

using qvttest::brokenPromise;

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
    const char *query = text.c_str();
    const size_t parts = 1 + std::count(query, query + strlen(query), '&');
    if (fields.size > parts)
        brokenPromise("a query gives at most one field per part", text);
    for (uint16 i = 0; i < fields.size; i++)
        if (!fields.item[i].name || !fields.item[i].name[0] || !fields.item[i].value)
            brokenPromise("each query field has a name and a value", text);
    TableFree(&fields);

    uint64 first, last;
    const uint64 sizes[] = {0, 1, 300, UINT64_MAX};
    for (uint64 fileSize : sizes) {
        copy = text.c_str();
        if (!RangeDecode(&copy[0], fileSize, &first, &last))
            continue;
        if (fileSize == 0 || first > last || last > fileSize - 1)
            brokenPromise("a valid range lies within the file", text);
        char again[48];
        snprintf(again, sizeof again, "%" PRIu64 "-%" PRIu64, (uint64_t)first, (uint64_t)last);
        uint64 first2, last2;
        if (!RangeDecode(again, fileSize, &first2, &last2) || first2 != first || last2 != last)
            brokenPromise("a range reads back the same from its own text", text);
    }

    TDate date;
    if (DateDecode(text.c_str(), &date)) {
        char out[DATE_TEXT_SIZE];
        if (DateToString(&date, out)) {
            TDate again;
            char out2[DATE_TEXT_SIZE];
            if (strlen(out) != 29 || !DateDecode(out, &again) || DateCompare(&date, &again) != 0 ||
                !DateToString(&again, out2) || strcmp(out, out2) != 0)
                brokenPromise("a date prints as a date that decodes to the same moment", text);
        }
        memset(out, 'x', sizeof out);
        if (DateToLogString(&date, out) && memchr(out, '\0', sizeof out) == nullptr)
            brokenPromise("a log date ends within its buffer", text);
    }
    return 0;
}
