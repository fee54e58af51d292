// What every JSON entry point of the library shares: the guard it runs its
// body in (AgtLibGuard.h) and the front door of its request: a table of the
// members it reads, each with its kind, the line logged when the member is
// malformed and that line's level, read by agtReadRequest into the checked
// values or the error object.
#ifndef AGENT_LIB_AGTLIBENTRY_H
#define AGENT_LIB_AGTLIBENTRY_H

#include <json/json.h>

#include <cstddef>
#include <cstring>
#include <string>

#include "AgtLibCommon.h"
#include "AgtLibGuard.h"
#include "AgtLibLog.h"
#include "FixedText.h"
#include "HbaAgentError.h"
#include "IndexString.h"

// The text of a fixed-size record field (agtFieldText) as a JSON string,
// made from the field itself.
template <typename Byte, size_t N>
Json::Value agtFieldValue(const Byte (&field)[N])
{
    static_assert(sizeof(Byte) == 1, "a text field is an array of bytes");
    const char *text = reinterpret_cast<const char *>(field);
    return Json::Value(text, text + strnlen(text, N));
}

// Checks an index string by the 17-character rule (a MAC, else a WWN); on a
// bad text logs it with macLog at `level` or wwnLog at `wwnLevel`, writes
// ErrorBadMac or ErrorBadWwn into result and returns false. result is
// untouched otherwise. For texts that are not a request member of their own
// (the elements of a list); members go through agtReadRequest.
inline bool checkIndexStr(const std::string &s, Json::Value &result, const char *macLog,
                          const char *wwnLog, AgtLogLevel level, AgtLogLevel wwnLevel)
{
    if (s.size() == 17) {
        if (validateMAC(s) != 0) {
            AGT_LOG(level, macLog, s.c_str());
            updateErrorDetails(ErrorBadMac(), result);
            return false;
        }
    } else if (validateWWN(s) != 0) {
        AGT_LOG(wwnLevel, wwnLog, s.c_str());
        updateErrorDetails(ErrorBadWwn(), result);
        return false;
    }
    return true;
}

// The kinds of request member the front door reads.
enum class AgtField {
    Wwn,      // a WWN text; malformed: ErrorBadWwn
    Mac,      // a MAC text; malformed: ErrorBadMac
    Index,    // an index string: 17 characters a MAC, any other a WWN
    Text,     // any text, unchecked
    Integer,  // an integer, unchecked
};

// One member of a request, as a row of an entry point's table.
struct AgtRequestField {
    const char *member;
    AgtField kind;
    // The line logged (with the text for %s) when the member is malformed;
    // for Index, when it is a malformed MAC.
    const char *log = nullptr;
    AgtLogLevel level = AGT_LOG_WARN;
    const char *wwnLog = nullptr;  // Index: the line of a malformed WWN
    int wwnLevel = -1;             // Index: that line's level; -1 is `level`
    bool optional = false;         // a missing (null) member is not checked
    bool orElse = false;           // read only when the row before was missing
};

// The lines most entry points log for a malformed index, MAC or WWN.
constexpr const char *kAgtBadMacLine = "mac %s is not in proper format ";
constexpr const char *kAgtBadWwnLine = "wwn %s is not in proper format ";

// Rows of the common kinds.
constexpr AgtRequestField agtIndexField(const char *member, const char *macLog = kAgtBadMacLine,
                                        const char *wwnLog = kAgtBadWwnLine,
                                        AgtLogLevel level = AGT_LOG_WARN)
{
    return {
        .member = member, .kind = AgtField::Index, .log = macLog, .level = level, .wwnLog = wwnLog};
}
// An index row whose malformed-MAC and malformed-WWN lines have levels of
// their own.
constexpr AgtRequestField agtIndexFieldLevels(const char *member, const char *macLog,
                                              AgtLogLevel macLevel, const char *wwnLog,
                                              AgtLogLevel wwnLevel)
{
    AgtRequestField field = agtIndexField(member, macLog, wwnLog, macLevel);
    field.wwnLevel = wwnLevel;
    return field;
}
constexpr AgtRequestField agtWwnField(const char *member, const char *log = kAgtBadWwnLine,
                                      AgtLogLevel level = AGT_LOG_WARN)
{
    return {.member = member, .kind = AgtField::Wwn, .log = log, .level = level};
}

constexpr AgtRequestField agtMacField(const char *member, const char *log = kAgtBadMacLine,
                                      AgtLogLevel level = AGT_LOG_WARN)
{
    return {.member = member, .kind = AgtField::Mac, .log = log, .level = level};
}
// The row with its member optional (a missing one is not checked), or read
// only when the row before was missing.
constexpr AgtRequestField agtOptional(AgtRequestField field)
{
    field.optional = true;
    return field;
}
constexpr AgtRequestField agtOrElse(AgtRequestField field)
{
    field.optional = true;
    field.orElse = true;
    return field;
}

// One member as read: its text (text kinds) or number (Integer).
struct AgtRequestValue {
    bool present = false;  // the request had the member (not null)
    std::string text;
    int number = 0;

    bool isMac() const { return text.size() == kMacTextLength; }
    // Copies an index string into the record's MAC or WWN field.
    template <size_t M, size_t W>
    void copyIndexTo(char (&mac)[M], char (&wwn)[W]) const
    {
        if (isMac())
            agtCopyText(mac, text);
        else
            agtCopyText(wwn, text);
    }
};

// The members of a request in the order of its table, or the error object.
template <size_t N>
struct AgtRequest {
    AgtRequestValue value[N];
    Json::Value error;  // null while every member passed

    bool ok() const { return error.isNull(); }
    const AgtRequestValue &operator[](size_t i) const { return value[i]; }
};

// Reads one member into `out`. A malformed one is logged by its row and its
// error object written into `error`; false then. A member that is present
// but of another JSON type throws JsonConversionError, as every read does.
bool agtReadField(const Json::Value &request, const AgtRequestField &field, AgtRequestValue &out,
                  Json::Value &error);

// Reads the table's members from `request` in order and stops at the first
// malformed one (its error object in the result's `error`).
template <size_t N>
AgtRequest<N> agtReadRequest(const Json::Value &request, const AgtRequestField (&fields)[N])
{
    AgtRequest<N> r;
    for (size_t i = 0; i < N; ++i) {
        if (fields[i].orElse && i > 0 && r.value[i - 1].present)
            continue;
        if (!agtReadField(request, fields[i], r.value[i], r.error))
            break;
    }
    return r;
}

#endif
