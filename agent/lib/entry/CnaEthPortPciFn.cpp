// PCI function entry points: the class of one function and the state of a
// list of functions.
#include <cstdio>
#include <list>
#include <string>

#include "AgtLibEntry.h"
#include "AgtLibEthPort.h"
#include "CnaEthPort.h"
#include "JsonValues.h"

namespace {

// A member that must be present, not null and a JSON string.
bool isText(const Json::Value &v)
{
    // Null is not a string either, so this one test covers all three conditions.
    return v.isString();
}

// Writes ErrorModifyvNIC with the list holding the one line "<what>: <why>".
void writeModifyFailure(const std::string &what, const std::string &why, Json::Value &result)
{
    const std::string line = what + ": " + why;
    AGT_LOG(AGT_LOG_ERROR, "%s", line.c_str());
    ErrorModifyvNIC error;
    // The one-element list gives the line the same bracketed form as the failures of the vNIC
    // entry points.
    error.appendErrorString(getFormatedErrorString({line}));
    updateErrorDetails(error, result);
}

}  // namespace

// Checks the three members, the index format, the function number and the type in that order, then
// makes one adapter call. Each refusal comes before that call, so bad input changes nothing.
Json::Value setPciFnType(const Json::Value &request)
{
    return agtGuardedEntry("setPciFnType", [&] {
        Json::Value result;
        // Has to run before the asString calls below, which would turn a number such as 3 into "3"
        // and throw for an object. The first bad key in this order is the one logged.
        for (const char *key : {"indexStr", "pciFnNumber", "type"}) {
            if (!isText(jsonMember(request, key))) {
                AGT_LOG(AGT_LOG_ERROR, "No or bad input: %s", key);
                updateErrorDetails(ErrorBadValue(), result);
                return result;
            }
        }
        const auto req = agtReadRequest(
            request, {agtIndexField("indexStr", kAgtBadMacLine, kAgtBadWwnLine, AGT_LOG_ERROR)});
        if (!req.ok())
            return req.error;
        const std::string &index = req[0].text;
        const std::string fnText = request["pciFnNumber"].asString();
        const std::string type = request["type"].asString();
        const int fn = getPciFn(fnText);
        if (fn == kAgtNoPciFn) {
            char line[128];
            // The prefix takes 29 of the 127 usable characters, so at most 98 characters of the
            // client's text are kept. Unlike the adapter failure below, this line reaches the
            // client without brackets.
            snprintf(line, sizeof line, "Invalid PCI Function Number: %s", fnText.c_str());
            AGT_LOG(AGT_LOG_ERROR, "%s", line);
            ErrorModifyvNIC error;
            error.appendErrorString(line);
            updateErrorDetails(error, result);
            return result;
        }
        // A text that names no class is refused before anything is sent.
        qvi_pcifn_class_t cls;
        // cls serves this check alone; the adapter call below is given the type as text.
        if (!cnaPciFnClassOfType(type, cls)) {
            AGT_LOG(AGT_LOG_ERROR, "Unknown PCI function type: %s", type.c_str());
            updateErrorDetails(ErrorBadValue(), result);
            return result;
        }
        std::string failure;
        if (cna_setPciFunctionType(index, fn, type, failure) != 0) {
            writeModifyFailure(index, failure, result);
            return result;
        }
        result["status"] = 0;
        return result;
    });
}

// Checks and switches one element at a time. If the third element is bad, the first two have
// already been switched when the error is returned. An empty array answers status 0 without any
// adapter call.
Json::Value setPciFnStatus(const Json::Value &request)
{
    return agtGuardedEntry("setPciFnStatus", [&] {
        Json::Value result;
        const Json::Value &functions = jsonMember(request, "pciFunctions");
        if (!functions.isArray()) {
            AGT_LOG(AGT_LOG_ERROR, "Bad or Null input: pciFunctions");
            updateErrorDetails(ErrorBadJsonArray(), result);
            return result;
        }
        for (const Json::Value &element : functions) {
            const Json::Value &fn = jsonMember(element, "pciFunction");
            if (!isText(fn)) {
                AGT_LOG(AGT_LOG_ERROR, "No or bad input: pciFunction");
                updateErrorDetails(ErrorBadValue(), result);
                return result;
            }
            const Json::Value &enable = jsonMember(element, "pciFunctionEnable");
            // Accepts a real JSON boolean and nothing else, because asBool would otherwise take a
            // number such as 1 as true.
            if (!enable.isBool()) {
                AGT_LOG(AGT_LOG_ERROR, "No or bad input: pciFunctionEnable");
                updateErrorDetails(ErrorBadValue(), result);
                return result;
            }
            std::string failure;
            if (cna_setPciFunctionStatus(fn.asString(), enable.asBool(), failure) != 0) {
                // The function's own text heads the line, so the client can see at which element
                // the list stopped.
                writeModifyFailure(fn.asString(), failure, result);
                return result;
            }
        }
        result["status"] = 0;
        return result;
    });
}
