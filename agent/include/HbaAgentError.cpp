/*
 * Turns the agent's errors into the forms that leave it: a JSON error member written into a
 * result, and a bracketed text list built from strings.
 */
#include "HbaAgentError.h"

#include <json/value.h>

// Reads only the code and the message, so an error of a subclass and a plain HbaAgentError are
// reported alike. A text changed by setErrorString or appendErrorString is the one that goes out.
void updateErrorDetails(const HbaAgentError &error, Json::Value &result)
{
    // Null is let through because jsoncpp's operator[] turns a null value into an object by
    // itself. On an array, a text or a number the same operator fails, so such a result is swapped
    // for an empty object first.
    if (!result.isNull() && !result.isObject())
        result = Json::Value(Json::objectValue);

    // Built apart and assigned whole, so an error member already in result is replaced, with
    // nothing of the older one left behind.
    Json::Value details(Json::objectValue);
    // The name is the same for every error; a reader tells errors apart by the code.
    details["name"] = "USERDEFINEDError";
    details["code"] = error.getErrorCode();
    details["message"] = error.getErrorString();
    result["error"] = details;
}

// Items are joined as they stand, without quotes or escapes: "a" and "b" give [a,b]. An item that
// holds a comma can't be told from two items afterwards.
std::string getFormatedErrorString(std::list<std::string> items)
{
    std::string out = "[";
    // A flag marks the first item, not the length of the text, so an empty item keeps its place:
    // "" and "x" give [,x].
    bool first = true;
    for (const std::string &item : items) {
        if (!first)
            out += ",";
        out += item;
        first = false;
    }
    out += "]";
    return out;
}
