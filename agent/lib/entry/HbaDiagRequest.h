// Reading a diagnostics request and writing a test's text into a result,
// shared by the synchronous entry points and the queue's test runners.
#ifndef AGENT_LIB_HBADIAGREQUEST_H
#define AGENT_LIB_HBADIAGREQUEST_H

#include <json/json.h>

#include <string>

#include "AgtLibDiag.h"
#include "FixedText.h"
#include "JsonValues.h"

// A member holding text ("" when missing) or an unsigned number (0 when
// missing); a member of another JSON type throws JsonConversionError.
inline std::string agtDiagText(const Json::Value &request, const char *key)
{
    return jsonText(jsonMember(request, key));
}

inline unsigned agtDiagNumber(const Json::Value &request, const char *key)
{
    return jsonUInt(jsonMember(request, key));
}

// Stores the test's text as result["output"] when it is not empty.
inline void agtDiagKeepText(Json::Value &result, const hbaFcDiagInfo_t &info)
{
    const std::string text = agtFieldText(info.output);
    if (!text.empty())
        result["output"] = text;
}

#endif
